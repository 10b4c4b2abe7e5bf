#pragma once

// A card whose header opens and closes its body (families list, grouped details). The body can be given
// made (setBody) or as a maker run on the first opening (setBodyMaker), so that a long list of closed
// cards holds no widget for what nobody opened.

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QAbstractButton;
class QVBoxLayout;
class PremiumCard;

class ExpansionCard : public QWidget {
    Q_OBJECT

public:
    ExpansionCard(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    // The body shown when open (the card takes ownership).
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }
    // The body made when the card opens: an open card makes it again now, a closed one drops the old one.
    void setBodyMaker(std::function<QWidget*()> maker);
    // Extra widget at the header's left (an avatar or icon).
    void setLeading(QWidget* leading);
    // A widget under the header's subtitle, seen open or closed (a row of badges); the card takes ownership.
    void setBelowSubtitle(QWidget* below);
    // A control at the header's end, before the chevron, which takes its own clicks (a tick box); the card
    // takes ownership.
    void setHeaderTrailing(QWidget* trailing);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // The header is one button named by the title and described by the subtitle and the badges.
    QAbstractButton* headerButton() const { return m_header; }
    // The header's title, for a card that colours it (a class's colour).
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    void describe();

    PremiumCard* m_card;
    QAbstractButton* m_header;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_chevron;
    QVBoxLayout* m_texts;
    QHBoxLayout* m_row;
    QWidget* m_below = nullptr;
    QWidget* m_leadingHolder;
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
    std::function<QWidget*()> m_maker;
    bool m_expanded = false;
};
