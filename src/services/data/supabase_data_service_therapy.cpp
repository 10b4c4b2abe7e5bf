// Therapy sessions and meeting requests.

#include "models/iso_date_time.h"
#include "services/data/guarded_write.h"
#include "services/data/insert_once_kept.h"
#include "services/data/older_spans.h"
#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

// Braced lists are built before a co_await, never inside one (GCC 12 miscompiles them there).
// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

namespace {

// A session nobody has marked yet stays from the start of the previous school year on, whatever its day;
// any other only on the window's days. Older unmarked ones are history, read a month at a time there.
QString sessionsTerm(const DateWindow& window) {
    const DateWindow open = DateWindow::from(DateWindow::schoolYear(Clock::today()).first.addYears(-1));
    return u"and(or(status.eq.scheduled,status.is.null),"_s +
           services::daysTerm(u"scheduled_date_time"_s, open) + u"),"_s +
           services::daysTerm(u"scheduled_date_time"_s, window);
}

// The children the user heads or guards. A second parent is listed among the guardians only, and sees
// the child's sessions as well. Profile ids are UUIDs, so the value needs no quoting inside the
// or-expression.
QCoro::Task<QStringList> childrenOfParent(supabase::SupabaseClient& client, QString parentId) {
    const QString headOrGuardian = u"parent_id.eq.%1,guardian_ids.cs.{%1}"_s.arg(parentId);
    const QJsonValue children =
        co_await client.from(u"children"_s).select(u"id"_s).orFilter(headOrGuardian).execute();
    QStringList childIds;
    for (const auto& child : children.toArray())
        childIds.append(child.toObject().value(u"id"_s).toString());
    co_return childIds;
}

// The sessions the query names on the days, whatever their status, latest first.
QCoro::Task<QList<TherapyAppointment>> sessionsOnDays(supabase::QueryBuilder query, DateWindow days) {
    services::filterDays(query, u"scheduled_date_time"_s, days);
    query.order(u"scheduled_date_time"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &TherapyAppointment::fromJson);
}

} // namespace

QCoro::Task<QList<TherapyAppointment>> services::sessionsOn(SupabaseDataService service, QString schoolId,
                                                            DateWindow days) {
    supabase::SupabaseClient& client = service.client();
    supabase::QueryBuilder query =
        client.from(u"therapy_appointments"_s).select().eq(u"school_id"_s, schoolId);
    co_return co_await sessionsOnDays(std::move(query), days);
}

QCoro::Task<QList<TherapyAppointment>> services::parentSessionsOn(SupabaseDataService service,
                                                                  QString parentId, DateWindow days) {
    supabase::SupabaseClient& client = service.client();
    const QStringList childIds = co_await childrenOfParent(client, parentId);
    if (childIds.isEmpty()) co_return {};
    supabase::QueryBuilder query =
        client.from(u"therapy_appointments"_s).select().in(u"child_id"_s, childIds);
    co_return co_await sessionsOnDays(std::move(query), days);
}

QCoro::Task<bool> services::parentHasSessionsBefore(SupabaseDataService service, QString parentId, QDate day,
                                                    std::optional<QString> childId) {
    supabase::SupabaseClient& client = service.client();
    QStringList childIds = co_await childrenOfParent(client, parentId);
    if (childId) childIds = childIds.contains(*childId) ? QStringList{*childId} : QStringList();
    if (childIds.isEmpty()) co_return false;
    const QJsonValue rows = co_await client.from(u"therapy_appointments"_s)
                                .select(u"id"_s)
                                .in(u"child_id"_s, childIds)
                                .lt(u"scheduled_date_time"_s, day.toString(Qt::ISODate))
                                .limit(1)
                                .execute();
    co_return !rows.toArray().isEmpty();
}

QCoro::Task<QList<TherapyAppointment>>
SupabaseDataService::getTherapyAppointments(QString schoolId, DateWindow window,
                                            std::optional<QString> childId) const {
    supabase::SupabaseClient& client = *m_client;
    supabase::QueryBuilder query =
        client.from(u"therapy_appointments"_s).select().eq(u"school_id"_s, schoolId);
    if (childId && !childId->isEmpty()) query.eq(u"child_id"_s, *childId);
    query.orFilter(sessionsTerm(window));
    query.order(u"scheduled_date_time"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &TherapyAppointment::fromJson);
}

QCoro::Task<QList<TherapyAppointment>>
SupabaseDataService::getParentTherapyAppointments(QString parentId, DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    const QStringList childIds = co_await childrenOfParent(client, parentId);
    if (childIds.isEmpty()) co_return {};

    const QJsonValue rows = co_await client.from(u"therapy_appointments"_s)
                                .select()
                                .in(u"child_id"_s, childIds)
                                .orFilter(sessionsTerm(window))
                                .order(u"scheduled_date_time"_s, false)
                                .execute();
    co_return services::readRows(rows, &TherapyAppointment::fromJson);
}

QCoro::Task<> SupabaseDataService::addTherapyAppointment(TherapyAppointment appointment) const {
    supabase::SupabaseClient& client = *m_client;
    co_await insertOnceKept(client.from(u"therapy_appointments"_s), appointment.toInsertJson(),
                            appointment.id,
                            u"La terapia era già stata programmata con i dati di prima, che restano: "
                            u"premi di nuovo per programmarne un'altra con questi."_s);
}

QCoro::Task<> SupabaseDataService::updateTherapyStatus(QString appointmentId, QString status) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject values{{u"status"_s, status}};
    // Only while nobody has answered it, as the card offered: the other parent's answer stays.
    co_await guardedWrite(client.from(u"therapy_appointments"_s)
                              .update(values)
                              .eq(u"id"_s, appointmentId)
                              .orFilter(u"status.is.null,status.eq.scheduled"_s));
}

QCoro::Task<> SupabaseDataService::deleteTherapyAppointment(QString appointmentId) const {
    supabase::SupabaseClient& client = *m_client;
    // Only while still scheduled, as the page decided: a session answered meanwhile is kept.
    co_await guardedWrite(client.from(u"therapy_appointments"_s)
                              .remove()
                              .eq(u"id"_s, appointmentId)
                              .orFilter(u"status.is.null,status.eq.scheduled"_s));
}

QCoro::Task<QList<AppointmentRequest>>
SupabaseDataService::getAppointmentRequests(QString schoolId, DateWindow window,
                                            std::optional<QString> parentId) const {
    supabase::SupabaseClient& client = *m_client;
    supabase::QueryBuilder query =
        client.from(u"appointment_requests"_s).select().eq(u"school_id"_s, schoolId);
    if (parentId && !parentId->isEmpty()) query.eq(u"parent_id"_s, *parentId);
    // Still awaiting the educator's answer, of any age; otherwise made or met on the window's days.
    query.orFilter(u"status.eq.pending,status.is.null,%1,%2"_s.arg(
        services::daysTerm(u"created_at"_s, window), services::daysTerm(u"scheduled_date_time"_s, window)));
    query.order(u"created_at"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &AppointmentRequest::fromJson);
}

QCoro::Task<> SupabaseDataService::addAppointmentRequest(AppointmentRequest request) const {
    supabase::SupabaseClient& client = *m_client;
    co_await insertOnceKept(client.from(u"appointment_requests"_s), request.toInsertJson(), request.id,
                            u"La richiesta era già arrivata con il testo di prima, che resta: premi di "
                            u"nuovo per inviarne un'altra con questo."_s);
}

QCoro::Task<> SupabaseDataService::updateAppointmentStatus(QString requestId, AppointmentStatus from,
                                                           AppointmentStatus status,
                                                           std::optional<QDateTime> meetingTime,
                                                           std::optional<QString> cancellationReason) const {
    // Only what the step changes: confirming keeps an earlier reason, cancelling keeps the meeting time.
    QJsonObject values{{u"status"_s, storedName(status)}};
    if (meetingTime) values.insert(u"scheduled_date_time"_s, models::toIsoLocalText(*meetingTime));
    if (cancellationReason) values.insert(u"cancellation_reason"_s, *cancellationReason);
    supabase::SupabaseClient& client = *m_client;
    auto write = client.from(u"appointment_requests"_s).update(values).eq(u"id"_s, requestId);
    // Only from the status the answer was decided on: a request cancelled meanwhile is not confirmed.
    if (from == AppointmentStatus::pending)
        write.orFilter(u"status.is.null,status.eq.pending"_s);
    else
        write.eq(u"status"_s, storedName(from));
    co_await guardedWrite(std::move(write));
}
