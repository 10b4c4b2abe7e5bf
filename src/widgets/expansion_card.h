#pragma once

// A card whose header opens and closes its body (families list, grouped details).

#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;
class PremiumCard;

class ExpansionCard : public QWidget {
    Q_OBJECT

public:
    ExpansionCard(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    // The body shown when open (the card takes ownership).
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }
    // Extra widget at the header's left (an avatar or icon).
    void setLeading(QWidget* leading);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QToolButton* headerButton() const { return m_header; }
    // The header's title, for a card that colours it (a class's colour).
    QLabel* titleLabel() const { return m_title; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    PremiumCard* m_card;
    QToolButton* m_header;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_chevron;
    QWidget* m_leadingHolder;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    bool m_expanded = false;
};
