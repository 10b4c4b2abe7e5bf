#include "services/data/school_fee_stream.h"

#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/realtime_client.h"
#include "supabase/realtime_stream.h"
#include "supabase/supabase_client.h"

using namespace Qt::StringLiterals;

SchoolFeeStream::SchoolFeeStream(supabase::RealtimeStream* rows, QObject* parent)
    : QObject(parent)
    , m_rows(rows) {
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
        fees = readFees(rows);
    } catch (...) {
        Q_EMIT errorOccurred(std::current_exception());
        return;
    }
    m_fees = fees;
    Q_EMIT feesChanged(m_fees);
}

SchoolFeeStream* SupabaseDataService::streamSchoolFees(QString schoolId, QObject* parent) const {
    supabase::RealtimeStream* rows =
        m_client->realtime().stream(u"school_fees"_s, QStringList{u"id"_s}, u"school_id"_s, schoolId);
    return new SchoolFeeStream(rows, parent);
}
