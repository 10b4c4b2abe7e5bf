#pragma once

// A day switcher (the parents' canteen and diary sheets, the administrator's canteen page and register, the
// diary timeline): a left chevron, the day in Italian ("dd MMMM yyyy" unless the page gives its format), a
// right chevron. Each chevron moves one calendar day, without bound either way.
//
//   m_dayRow = new DaySwitchRow(Clock::today(), content);
//   connect(m_dayRow, &DaySwitchRow::dayChanged, this, &CanteenPage::showDay);

#include "widgets/step_switch_row.h"

#include <QDate>

class DaySwitchRow : public StepSwitchRow {
    Q_OBJECT

public:
    explicit DaySwitchRow(QDate day, QWidget* parent = nullptr, const SwitchLook& look = {},
                          const QString& format = QStringLiteral("dd MMMM yyyy"));

    QDate day() const { return m_day; }
    // Shows `day`; says nothing (the page set it).
    void setDay(QDate day);
    QString dayText() const { return text(); }

Q_SIGNALS:
    void dayChanged(QDate day);

private:
    QDate m_day;
    QString m_format;
};
