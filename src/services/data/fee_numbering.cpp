/*
 * Gets a fee's invoice number, year and date from the number_school_fee RPC. It then confirms the
 * fee with an update whose filters repeat that exact number and year, so the confirmation only
 * lands on the fee as it was numbered. The update goes through guardedWrite, which tells a lost
 * race from a row the rules skipped.
 */
#include "services/data/fee_numbering.h"

#include "services/data/guarded_write.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_error.h"

#include <QJsonArray>
#include <stdexcept>

using namespace Qt::StringLiterals;

FeeAlreadyConfirmed::FeeAlreadyConfirmed()
    : std::runtime_error(message().toStdString()) {}

FeeNumber FeeNumber::fromJson(const QJsonObject& answer) {
    const QJsonValue number = answer.value(u"invoice_number"_s);
    // A missing or non-numeric invoice_number throws. A missing year becomes none, and a missing
    // or malformed date gives an invalid QDate.
    if (!number.isDouble()) throw std::runtime_error("number_school_fee: nessun numero");
    const QJsonValue year = answer.value(u"invoice_year"_s);
    return {qint64(number.toDouble()), year.isDouble() ? std::optional<int>(year.toInt()) : std::nullopt,
            QDate::fromString(answer.value(u"invoice_date"_s).toString(), Qt::ISODate)};
}

QCoro::Task<FeeNumber> numberFee(supabase::SupabaseClient& client, QString feeId) {
    const QJsonObject arguments{{u"p_fee_id"_s, feeId}};
    try {
        const QJsonValue answer = co_await client.rpc(u"number_school_fee"_s, arguments);
        co_return FeeNumber::fromJson(answer.toObject());
    } catch (const supabase::Error& error) {
        // Code P0001 from the RPC becomes FeeAlreadyConfirmed; every other error passes through as
        // it was.
        if (error.code() == u"P0001"_s) throw FeeAlreadyConfirmed();
        throw;
    }
}

QCoro::Task<bool> confirmNumberedFee(supabase::SupabaseClient& client, QString feeId, FeeNumber number,
                                     QString receiptPath) {
    const QJsonObject values{{u"is_confirmed_by_admin"_s, true}, {u"receipt_path"_s, receiptPath}};
    // Decided on "not confirmed, this number of this year": all are conditions of the write itself, whose
    // rows come back, so that a confirmation another one beat changes nothing and says so.
    supabase::QueryBuilder write = client.from(u"school_fees"_s);
    write.update(values)
        .eq(u"id"_s, feeId)
        .eq(u"is_confirmed_by_admin"_s, false)
        .eq(u"invoice_number"_s, number.number);
    // A number without a year is matched with an is-null filter on invoice_year, so such a fee can
    // still be confirmed.
    if (number.year)
        write.eq(u"invoice_year"_s, *number.year);
    else
        write.is(u"invoice_year"_s, QVariant());
    // With NoRow::Fine, no row back means another confirmation won, and the function answers
    // false. A row still read by these filters makes guardedWrite throw RefusedWriteError instead.
    const QJsonArray rows = co_await guardedWrite(std::move(write), NoRow::Fine);
    co_return !rows.isEmpty();
}
