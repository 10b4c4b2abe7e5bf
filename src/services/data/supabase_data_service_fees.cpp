// Fees, fee templates and fee automations. The live fee list is school_fee_stream.cpp.

#include "services/data/fee_numbering.h"
#include "services/data/guarded_write.h"
#include "services/data/insert_once.h"
#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "services/rules/changed_columns.h"
#include "supabase/query_builder.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_error.h"

#include <QJsonArray>
#include <stdexcept>

using namespace Qt::StringLiterals;

// Braced lists are built before a co_await, never inside one (GCC 12 miscompiles them there).
// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

QCoro::Task<SchoolFee> SupabaseDataService::getSchoolFee(QString feeId) const {
    const QJsonObject row = co_await rowById(*m_client, u"school_fees"_s, feeId);
    co_return SchoolFee::fromJson(row);
}

QCoro::Task<> SupabaseDataService::insertSchoolFee(QString schoolId, SchoolFee fee) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = fee.toInsertJson(schoolId);
    co_await client.from(u"school_fees"_s).insert(row).execute();
}

QCoro::Task<> SupabaseDataService::insertSchoolFees(QString schoolId, QList<SchoolFee> fees) const {
    if (fees.isEmpty()) co_return;
    supabase::SupabaseClient& client = *m_client;
    co_await client.from(u"school_fees"_s).insert(services::insertRows(fees, schoolId)).execute();
}

namespace {

// One fee of a batch that met a fee held already: issued now, or found under its id. Found as sent, it
// is this call's own (an earlier send given up on); found with other values, it is that send's while the
// form changed since, and an administrator may not change a fee's amount, reason, due day or IBAN: it is
// taken back while nobody paid, confirmed or numbered it, and issued again as sent now.
QCoro::Task<bool> issueOne(supabase::SupabaseClient& client, QJsonObject row, QJsonObject stored) {
    if (!stored.isEmpty() && changedColumns::since(u"school_fees"_s, stored, row).isEmpty()) co_return true;
    if (!stored.isEmpty()) {
        supabase::QueryBuilder untouched = client.from(u"school_fees"_s);
        untouched.remove()
            .eq(u"id"_s, row.value(u"id"_s).toString())
            .eq(u"is_paid_by_parent"_s, false)
            .eq(u"is_confirmed_by_admin"_s, false)
            .is(u"invoice_number"_s, QVariant());
        co_await guardedWrite(untouched);
    }
    try {
        co_await insertOnce(client.from(u"school_fees"_s), row);
    } catch (const supabase::Error& error) {
        // Made already: by an earlier run, or by another run at the same moment.
        if (error.code() != u"23505"_s) throw;
        co_return false;
    }
    co_return true;
}

} // namespace

QCoro::Task<int> SupabaseDataService::insertSchoolFeesOnce(QString schoolId, QList<SchoolFee> fees) const {
    if (fees.isEmpty()) co_return 0;
    supabase::SupabaseClient& client = *m_client;
    const QJsonArray rows = services::insertRows(fees, schoolId);
    try {
        // The batch is one transaction on the server: it lands whole or not at all.
        supabase::QueryBuilder batch = client.from(u"school_fees"_s);
        batch.insert(rows);
        co_await batch.execute();
        co_return int(fees.size());
    } catch (const supabase::Error& error) {
        if (error.code() != u"23505"_s) throw;
    }
    QStringList ids;
    for (const SchoolFee& fee : std::as_const(fees))
        ids.append(fee.id);
    supabase::QueryBuilder read = client.from(u"school_fees"_s);
    read.select().in(u"id"_s, ids);
    const QJsonArray stored = (co_await read.execute()).toArray();
    int issued = 0;
    for (const QJsonValue& row : rows) {
        QJsonObject held;
        for (const QJsonValue& candidate : stored)
            if (candidate[u"id"_s] == row[u"id"_s]) held = candidate.toObject();
        auto issuing = issueOne(client, row.toObject(), held);
        if (co_await std::move(issuing)) ++issued;
    }
    co_return issued;
}

QCoro::Task<QList<SchoolFee>> SupabaseDataService::getSchoolFees(QString schoolId, DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    supabase::QueryBuilder query = client.from(u"school_fees"_s);
    query.select().eq(u"school_id"_s, schoolId);
    services::filterDays(query, u"due_date"_s, window);
    query.order(u"due_date"_s, true);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &SchoolFee::fromJson);
}

QCoro::Task<> SupabaseDataService::updateSchoolFeePayment(QString feeId, SchoolFeePayment payment) const {
    QJsonObject values;
    if (payment.isPaidByParent) values.insert(u"is_paid_by_parent"_s, *payment.isPaidByParent);
    if (payment.isConfirmedByAdmin) values.insert(u"is_confirmed_by_admin"_s, *payment.isConfirmedByAdmin);
    if (payment.receiptPath) values.insert(u"receipt_path"_s, *payment.receiptPath);
    if (values.isEmpty()) co_return;

    supabase::SupabaseClient& client = *m_client;
    co_await guardedWrite(client.from(u"school_fees"_s).update(values).eq(u"id"_s, feeId));
}

QCoro::Task<FeeNumber> SupabaseDataService::numberSchoolFee(QString feeId) const {
    return numberFee(*m_client, std::move(feeId));
}

QCoro::Task<bool> SupabaseDataService::confirmSchoolFee(QString feeId, FeeNumber number,
                                                        QString receiptPath) const {
    return confirmNumberedFee(*m_client, std::move(feeId), number, std::move(receiptPath));
}

QCoro::Task<> SupabaseDataService::deleteSchoolFee(QString feeId) const {
    supabase::SupabaseClient& client = *m_client;
    co_await guardedWrite(client.from(u"school_fees"_s).remove().eq(u"id"_s, feeId), NoRow::Fine);
}

QCoro::Task<QList<FeeTemplate>> SupabaseDataService::getFeeTemplates(QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonValue rows =
        co_await client.from(u"school_fee_templates"_s).select().eq(u"school_id"_s, schoolId).execute();
    co_return services::readRows(rows, &FeeTemplate::fromJson);
}

QCoro::Task<> SupabaseDataService::addFeeTemplate(FeeTemplate feeTemplate) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = feeTemplate.toJson();
    co_await insertOnce(client.from(u"school_fee_templates"_s), row);
}

QCoro::Task<> SupabaseDataService::updateFeeTemplate(FeeTemplate feeTemplate, OpenedColumns opened) const {
    supabase::SupabaseClient& client = *m_client;
    co_await writeChangedColumns(client.from(u"school_fee_templates"_s), u"id"_s, feeTemplate.id, opened,
                                 feeTemplate.toJson());
}

QCoro::Task<> SupabaseDataService::deleteFeeTemplate(QString templateId) const {
    supabase::SupabaseClient& client = *m_client;
    co_await guardedWrite(client.from(u"school_fee_templates"_s).remove().eq(u"id"_s, templateId),
                          NoRow::Fine);
}

QCoro::Task<QList<FeeAutomation>> SupabaseDataService::getFeeAutomations(QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonValue rows =
        co_await client.from(u"school_fee_automations"_s).select().eq(u"school_id"_s, schoolId).execute();
    co_return services::readRows(rows, &FeeAutomation::fromJson);
}

QCoro::Task<> SupabaseDataService::upsertFeeAutomation(FeeAutomation automation, OpenedColumns opened) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = automation.toJson();
    // Decided by the id alone: an empty one is new and gets its id from the backend.
    if (automation.id.isEmpty())
        co_await client.from(u"school_fee_automations"_s).insert(row).execute();
    else
        co_await writeChangedColumns(client.from(u"school_fee_automations"_s), u"id"_s, automation.id, opened,
                                     row);
}

QCoro::Task<> SupabaseDataService::addFeeAutomation(FeeAutomation automation) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = automation.toJson();
    co_await insertOnce(client.from(u"school_fee_automations"_s), row);
}

QCoro::Task<> SupabaseDataService::deleteFeeAutomation(QString automationId) const {
    supabase::SupabaseClient& client = *m_client;
    co_await guardedWrite(client.from(u"school_fee_automations"_s).remove().eq(u"id"_s, automationId),
                          NoRow::Fine);
}
