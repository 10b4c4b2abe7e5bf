#pragma once

// A day switcher (the parents' canteen and diary sheets, the administrator's canteen page): a left
// chevron, the day as "dd MMMM yyyy" in Italian, a right chevron. Each chevron moves one calendar day,
// without bound either way.

#include <QDate>
#include <QWidget>

class QLabel;
class QToolButton;

class DaySwitchRow : public QWidget {
    Q_OBJECT

public:
    explicit DaySwitchRow(QDate day, QWidget* parent = nullptr);

    QDate day() const { return m_day; }
    void setDay(QDate day);
    QString dayText() const;
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }

Q_SIGNALS:
    void dayChanged(QDate day);

private:
    void step(int days);

    QDate m_day;
    QToolButton* m_previous;
    QToolButton* m_next;
    QLabel* m_label;
};
