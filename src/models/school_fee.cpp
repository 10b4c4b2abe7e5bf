/*
 * Reads and writes `school_fees` rows and builds fee ids. fromJson defaults both state flags to
 * false, so a row that lacks them reads as unpaid.
 */
#include "models/school_fee.h"

#include "models/iso_date_time.h"
#include "models/json_reader.h"

using namespace Qt::StringLiterals;

SchoolFee SchoolFee::fromJson(const QJsonObject& row) {
    const models::JsonReader r(row, u"school_fees"_s);
    SchoolFee fee;
    fee.id = r.requiredText(u"id"_s);
    fee.childId = r.requiredText(u"child_id"_s);
    fee.description = r.requiredText(u"description"_s);
    fee.amount = r.requiredNumber(u"amount"_s);
    fee.dueDate = r.requiredDateTime(u"due_date"_s);
    fee.iban = r.requiredText(u"iban"_s);
    fee.isPaidByParent = r.flag(u"is_paid_by_parent"_s, false);
    fee.isConfirmedByAdmin = r.flag(u"is_confirmed_by_admin"_s, false);
    fee.receiptPath = r.optionalText(u"receipt_path"_s);
    fee.invoiceNumber = r.optionalInt(u"invoice_number"_s);
    return fee;
}

QJsonObject SchoolFee::toInsertJson(const QString& schoolId) const {
    return QJsonObject{
        {u"id"_s, id},
        {u"school_id"_s, schoolId},
        {u"child_id"_s, childId},
        {u"description"_s, description},
        {u"amount"_s, amount},
        {u"due_date"_s, models::toIsoLocalText(dueDate)},
        {u"iban"_s, iban},
        {u"is_paid_by_parent"_s, isPaidByParent},
        {u"is_confirmed_by_admin"_s, isConfirmedByAdmin},
        {u"receipt_path"_s, receiptPath ? QJsonValue(*receiptPath) : QJsonValue(QJsonValue::Null)},
    };
}

QString SchoolFee::newId(qint64 msecsSinceEpoch, const QString& childId,
                         const std::optional<QString>& automationId) {
    QString id = models::timestampId(u"fee"_s, msecsSinceEpoch) + u'_' + childId;
    // For example, newId(1000, "c1", "abcdefgh") gives "fee_1000_c1_abcde". An automation id
    // shorter than five characters is taken whole, and an empty one still adds the trailing "_".
    if (automationId) id += u'_' + automationId->left(5);
    return id;
}
