/*
 * Builds the JSON rows that the educator screen tests seed into the in-process server, and answers
 * the time picker those screens open. Each row builder returns a plain QJsonObject that callers
 * may still change before seeding; for example, a presence row can become an activity once its
 * type and description are overwritten. Calendar days are written as ISO dates, and moments as
 * local ISO text through models::toIsoLocalText. answerPicker expects the picker to be the
 * window's topmost overlay when it is called.
 */
#pragma once

// Rows and look-ups shared by the educator workspace's screen tests.

#include "models/iso_date_time.h"
#include "screen_harness.h"
#include "screen_lookup.h"
#include "widgets/app_ui.h"
#include "widgets/modal_overlay.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWidget>
#include <optional>

namespace educatortest {

using namespace Qt::StringLiterals;
using testsupport::named;
using testsupport::shownButton;
using testsupport::texts;

inline QJsonObject childRow(const QString& id, const QString& school, const QString& parent,
                            const QString& classId, const QString& first, const QString& last,
                            const QString& gender = u"F"_s, const QDate& born = QDate(2021, 3, 5)) {
    QJsonObject row{{u"id"_s, id},
                    {u"school_id"_s, school},
                    {u"parent_id"_s, parent},
                    {u"first_name"_s, first},
                    {u"last_name"_s, last},
                    {u"gender"_s, gender},
                    {u"date_of_birth"_s, born.toString(Qt::ISODate)}};
    // An empty class id leaves assigned_class_id out of the row, so the child starts with no class
    // and reads back as an empty string.
    if (!classId.isEmpty()) row.insert(u"assigned_class_id"_s, classId);
    return row;
}

inline QJsonObject presenceRow(const QString& id, const QString& school, const QString& child,
                               const QDateTime& at, const QString& title, const QString& author) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"child_id"_s, child},
            {u"date"_s, models::toIsoLocalText(at)},
            {u"type"_s, u"presence"_s},
            {u"title"_s, title},
            {u"description"_s, QString()},
            {u"author_id"_s, author}};
}

inline QJsonObject bookingRow(const QString& id, const QString& school, const QString& child,
                              const QDate& day) {
    // booked_at is 09:00 on the day before `day`: a booking for 5 March 2025 was made at 09:00 on
    // 4 March.
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"child_id"_s, child},
            {u"date"_s, day.toString(Qt::ISODate)},
            {u"booked_at"_s, models::toIsoLocalText(QDateTime(day.addDays(-1), QTime(9, 0)))}};
}

// Answers the open time picker with `time`, after checking the time it offered when `offered` is given.
inline void answerPicker(QWidget* window, QTime time, std::optional<QTime> offered = std::nullopt) {
    ModalOverlay* picker = AppUI::topmostOverlay(window);
    // On failure, QVERIFY returns from this helper only and sets neither spin box; the calling
    // test keeps running.
    QVERIFY(picker && picker->findChild<QWidget*>(u"timePickerDialog"_s));
    auto* hours = picker->findChild<QSpinBox*>(u"hourSpinBox"_s);
    auto* minutes = picker->findChild<QSpinBox*>(u"minuteSpinBox"_s);
    if (offered) QCOMPARE(QTime(hours->value(), minutes->value()), *offered);
    hours->setValue(time.hour());
    minutes->setValue(time.minute());
    QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
}

} // namespace educatortest
