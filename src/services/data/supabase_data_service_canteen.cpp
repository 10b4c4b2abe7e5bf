// Lunch bookings, menu plans and dated menus.

#include "models/iso_date_time.h"
#include "services/data/guarded_write.h"
#include "services/data/insert_once.h"
#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_error.h"

using namespace Qt::StringLiterals;

// Braced lists are built before a co_await, never inside one (GCC 12 miscompiles them there).
// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

QCoro::Task<QList<LunchBooking>> SupabaseDataService::getLunchBookings(QString schoolId,
                                                                       DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    auto query = client.from(u"lunch_bookings"_s).select().eq(u"school_id"_s, schoolId);
    services::filterDays(query, u"date"_s, window);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &LunchBooking::fromJson);
}

QCoro::Task<> SupabaseDataService::upsertLunchBooking(QString schoolId, LunchBooking booking) const {
    supabase::SupabaseClient& client = *m_client;
    // The id goes as the caller made it; a second booking of the same child and day takes the row over.
    // Without a note of its own it leaves the stored note as it is: never blanked by an empty one.
    QJsonObject row = booking.toUpsertJson(schoolId);
    if (!booking.notes) row.remove(u"notes"_s);
    // No rows asked back: the backend refuses an upsert its rules or the deadline do not allow with an
    // error (row security, P0001) instead of skipping it, so an answer without one wrote the row.
    co_await client.from(u"lunch_bookings"_s).upsert(row, u"child_id, date"_s).execute();
}

QCoro::Task<> SupabaseDataService::cancelLunchBooking(QString childId, QDate day) const {
    supabase::SupabaseClient& client = *m_client;
    // By child and day, not by a booking id the other parent's re-booking may have replaced.
    co_await guardedWrite(client.from(u"lunch_bookings"_s)
                              .remove()
                              .eq(u"child_id"_s, childId)
                              .eq(u"date"_s, models::toDateText(day)),
                          NoRow::Fine);
}

QCoro::Task<bool> SupabaseDataService::insertLunchBookingIfFree(QString schoolId,
                                                                LunchBooking booking) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = booking.toUpsertJson(schoolId);
    try {
        // Under the same id as a send given up on that was stored: that booking, booked.
        co_await insertOnce(client.from(u"lunch_bookings"_s), row);
    } catch (const supabase::Error& error) {
        // The (child, day) rule: a booking made meanwhile stays as its author left it.
        if (error.code() == u"23505"_s) co_return false;
        throw;
    }
    co_return true;
}

QCoro::Task<QList<MenuPlan>> SupabaseDataService::getMenuPlans(QString schoolId, DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    supabase::QueryBuilder query = client.from(u"canteen_menu_plans"_s).select().eq(u"school_id"_s, schoolId);
    // A plan valid on any day of the window: it ends on the window's first day or later.
    query.gte(u"valid_until"_s, window.first.toString(Qt::ISODate));
    if (!window.isOpen()) query.lt(u"valid_from"_s, window.last.addDays(1).toString(Qt::ISODate));
    query.order(u"valid_from"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &MenuPlan::fromJson);
}

QCoro::Task<> SupabaseDataService::createMenuPlan(MenuPlan plan) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = plan.toJson();
    co_await insertOnce(client.from(u"canteen_menu_plans"_s), row);
}

QCoro::Task<> SupabaseDataService::updateMenuPlan(MenuPlan plan, OpenedColumns opened) const {
    supabase::SupabaseClient& client = *m_client;
    // A changed weekly map is replaced as a whole rather than merged.
    co_await writeChangedColumns(client.from(u"canteen_menu_plans"_s), u"id"_s, plan.id, opened,
                                 plan.toJson());
}

QCoro::Task<> SupabaseDataService::deleteMenuPlan(QString planId) const {
    supabase::SupabaseClient& client = *m_client;
    co_await guardedWrite(client.from(u"canteen_menu_plans"_s).remove().eq(u"id"_s, planId), NoRow::Fine);
}

QCoro::Task<QList<LunchMenu>> SupabaseDataService::getCanteenMenus(QString schoolId,
                                                                   DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    supabase::QueryBuilder query = client.from(u"canteen_menus"_s).select().eq(u"school_id"_s, schoolId);
    services::filterDays(query, u"date"_s, window);
    query.order(u"date"_s, true);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &LunchMenu::fromJson);
}
