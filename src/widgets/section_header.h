#pragma once

// The title over a group of rows, small, bold and grey in capitals, with optional controls at its right
// (a count, a "Vedi tutti" button). The title label keeps the object name the caller gives it.

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

class SectionHeader : public QWidget {
    Q_OBJECT

public:
    explicit SectionHeader(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    QLabel* titleLabel() const { return m_title; }
    // A control at the right end, after any added before; the header takes ownership.
    void addTrailing(QWidget* control);

private:
    QHBoxLayout* m_row;
    QLabel* m_title;
};
