/*
 * Wraps a realtime stream of one school's school_fees rows: each rowsChanged delivery is read into
 * SchoolFee records, stored and republished as feesChanged, while stream errors and closing are
 * passed on. streamSchoolFees builds the stream spec, narrowing the first select and every
 * incoming change by the same rule, and hands the stream to a new SchoolFeeStream that owns it.
 */
#include "services/data/school_fee_stream.h"

#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/query_builder.h"
#include "supabase/realtime_client.h"
#include "supabase/realtime_stream.h"
#include "supabase/supabase_client.h"

using namespace Qt::StringLiterals;

SchoolFeeStream::SchoolFeeStream(supabase::RealtimeStream* rows, QObject* parent)
    : QObject(parent)
    , m_rows(rows) {
    // As a child of this object the stream is deleted with it, which ends the subscription.
    m_rows->setParent(this);
    connect(m_rows, &supabase::RealtimeStream::rowsChanged, this, &SchoolFeeStream::deliver);
    connect(m_rows, &supabase::RealtimeStream::errorOccurred, this, [this](const supabase::Error& error) {
        // lastError() keeps the error's own type, which the error messages tell apart.
        std::exception_ptr typed = m_rows->lastError();
        Q_EMIT errorOccurred(typed ? typed : std::make_exception_ptr(error));
    });
    connect(m_rows, &supabase::RealtimeStream::closed, this, &SchoolFeeStream::closed);
}

SchoolFeeStream::~SchoolFeeStream() = default;

QList<SchoolFee> SchoolFeeStream::readFees(const QJsonArray& rows) {
    return services::readRows(QJsonValue(rows), &SchoolFee::fromJson);
}

void SchoolFeeStream::deliver(const QJsonArray& rows) {
    QList<SchoolFee> fees;
    try {
        // Read into a local first, so an unreadable row leaves the last delivered list in m_fees
        // untouched.
        fees = readFees(rows);
    } catch (...) {
        Q_EMIT errorOccurred(std::current_exception());
        return;
    }
    m_fees = fees;
    Q_EMIT feesChanged(m_fees);
}

bool SchoolFeeStream::keeps(const QJsonObject& row, const DateWindow& window) {
    // Unconfirmed rows stay whatever their due date; a confirmed row needs a parsable ISO due_date
    // inside the window, so a confirmed row with a missing or malformed date is dropped.
    if (!row.value(u"is_confirmed_by_admin"_s).toBool()) return true;
    const QDateTime due = QDateTime::fromString(row.value(u"due_date"_s).toString(), Qt::ISODate);
    return due.isValid() && window.contains(due.date());
}

SchoolFeeStream* SupabaseDataService::streamSchoolFees(QString schoolId, DateWindow window,
                                                       QObject* parent) const {
    supabase::StreamSpec spec;
    spec.table = u"school_fees"_s;
    spec.primaryKey = QStringList{u"id"_s};
    spec.eqColumn = u"school_id"_s;
    spec.eqValue = schoolId;
    // The same rule twice: once for the select, once for each change that arrives.
    spec.narrow = [window](supabase::QueryBuilder& query) {
        // The filter mirrors keeps: "not.is.true" also matches a null flag, which keeps reads as
        // false through toBool.
        query.orFilter(u"is_confirmed_by_admin.not.is.true,"_s + services::daysTerm(u"due_date"_s, window));
    };
    spec.keeps = [window](const QJsonObject& row) { return SchoolFeeStream::keeps(row, window); };
    auto* rows = new supabase::RealtimeStream(m_client->realtime(), std::move(spec));
    return new SchoolFeeStream(rows, parent);
}
