#pragma once

// What the canteen tests share: bookings, plans and diary rows of the shared school, and the sheets and
// dialogs of the canteen pages once open.

#include "admin_fixture.h"
#include "models/iso_date_time.h"
#include "widgets/app_ui.h"

#include <QJsonArray>
#include <QTest>

namespace canteentest {

using namespace Qt::StringLiterals;

// Monday 10 March 2025: the day the canteen tests start on.
inline const QDate monday(2025, 3, 10);

class CanteenScreenTest : public admintest::AdminScreenTest {
protected:
    QJsonObject bookingRow(const QString& id, const QString& child, QDate day, const QString& notes = {}) {
        QJsonObject row{{u"id"_s, id},
                        {u"school_id"_s, schoolId()},
                        {u"child_id"_s, child},
                        {u"date"_s, day.toString(Qt::ISODate)},
                        {u"booked_at"_s, models::toIsoLocalText(QDateTime(day.addDays(-1), QTime(18, 0)))}};
        if (!notes.isEmpty()) row.insert(u"notes"_s, notes);
        return row;
    }
    QJsonObject planRow(const QString& id, QDate from, QDate until, const QJsonObject& week = {}) {
        return {{u"id"_s, id},
                {u"school_id"_s, schoolId()},
                {u"valid_from"_s, from.toString(Qt::ISODate)},
                {u"valid_until"_s, until.toString(Qt::ISODate)},
                {u"weekly_schedule"_s, week}};
    }
    void clear(const QString& table) {
        const QByteArray key = m_server->serviceKey().toUtf8();
        m_server->send("DELETE", u"/rest/v1/%1?school_id=eq.%2"_s.arg(table, schoolId()),
                       {{"apikey", key}, {"authorization", "Bearer " + key}});
    }
    QJsonArray rowsOf(const QString& table, const QString& filter) {
        return m_server->rows(table, u"school_id=eq."_s + schoolId() + u'&' + filter);
    }

    // The widget of type W in the overlay on top, once there.
    template <typename W> W* onTop(testsupport::ScreenHarness& desk) {
        W* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                auto* overlay = AppUI::topmostOverlay(desk.window());
                found = overlay ? overlay->findChild<W*>() : nullptr;
                return found != nullptr;
            },
            5000);
        return found;
    }
};

} // namespace canteentest
