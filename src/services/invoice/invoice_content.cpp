#include "services/invoice/invoice_content.h"

#include "models/json_reader.h"
#include "utils/euro_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A school value counts when it is there and its text is not empty.
std::optional<QString> present(const QJsonObject& row, const QString& key) {
    const QJsonValue value = row.value(key);
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    const QString text = models::jsonValueText(value);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The text of a value, empty when it is absent or null.
QString textOf(const QJsonObject& row, const QString& key) {
    const QJsonValue value = row.value(key);
    if (value.isUndefined() || value.isNull()) return {};
    return models::jsonValueText(value);
}

bool given(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

QString straightApostrophes(QString text) {
    return text.replace(u'\u2019', u'\'');
}

} // namespace

namespace invoice {

QString issuerName(const QJsonObject& school) {
    QString name = u"Scuola"_s;
    if (const auto billing = present(school, u"billing_name"_s))
        name = *billing;
    else if (const auto denomination = present(school, u"denomination"_s))
        name = *denomination;
    else if (school.contains(u"name"_s) && !school.value(u"name"_s).isNull())
        name = textOf(school, u"name"_s);
    return straightApostrophes(name).toUpper();
}

QString issuerAddress(const QJsonObject& school) {
    const QString billing = textOf(school, u"billing_address"_s);
    if (!billing.isEmpty()) return straightApostrophes(billing);

    QStringList locality;
    for (const QString& piece : {textOf(school, u"zip_code"_s), textOf(school, u"city"_s)})
        if (!piece.isEmpty()) locality.append(piece);
    const QString province = textOf(school, u"province"_s);
    if (!province.isEmpty()) locality.append(u'(' + province + u')');
    const QString place = locality.join(u' ');
    const QString street = textOf(school, u"address"_s);
    if (!street.isEmpty() && !place.isEmpty()) return straightApostrophes(street + u", "_s + place);
    return straightApostrophes(street.isEmpty() ? place : street);
}

QString issuerTaxLine(const QJsonObject& school) {
    QString line;
    if (const auto fiscalCode = present(school, u"fiscal_code"_s)) line = u"CF: "_s + *fiscalCode;
    if (const auto vat = present(school, u"vat_number"_s)) {
        if (!line.isEmpty()) line += u'\n';
        line += u"P.IVA: "_s + *vat;
    }
    return line;
}

QString issuerDecreeLine(const QJsonObject& school) {
    const auto number = present(school, u"determina_number"_s);
    if (!number) return {};
    QString line = u"Determina N. "_s + *number;
    if (const auto date = present(school, u"determina_date"_s)) line += u" del "_s + *date;
    if (const auto issuer = present(school, u"determina_issuer"_s)) line += u" ("_s + *issuer + u')';
    return line;
}

QString sanitizedDescription(const QString& description) {
    QString text = description;
    for (const QChar quote : {QChar(u'\u2019'), QChar(u'\u2018'), QChar(u'`')})
        text.replace(quote, u'\'');
    return text;
}

QString euroAmount(double amount) {
    return u"€ "_s + EuroFormat::plain(amount);
}

InvoiceContent contentOf(const InvoiceRows& rows, const QDateTime& now) {
    InvoiceContent c;
    const QJsonObject& school = rows.school;
    c.issuerName = issuerName(school);
    c.issuerAddress = issuerAddress(school);
    c.issuerTaxLine = issuerTaxLine(school);
    if (const auto phone = present(school, u"phone"_s)) c.issuerContacts.append(u"Tel: "_s + *phone);
    if (const auto email = present(school, u"email"_s)) c.issuerContacts.append(u"Email: "_s + *email);
    if (const auto pec = present(school, u"pec"_s)) c.issuerContacts.append(u"PEC: "_s + *pec);
    c.issuerDecreeLine = issuerDecreeLine(school);

    c.title =
        u"FATTURA N. %1-%2"_s.arg(rows.number).arg(rows.year.value_or(now.date().year()), 4, 10, QChar(u'0'));
    c.dateLine = u"Data: "_s + now.toString(u"dd/MM/yyyy"_s);
    c.feeIdLine = u"ID: "_s + rows.fee.id.left(8).toUpper();

    const AppUser& payer = rows.payer;
    c.recipientName = (given(payer.billingName) ? *payer.billingName : payer.fullName()).toUpper();
    c.recipientAddress = payer.address.value_or(u"Indirizzo non fornito"_s);
    c.recipientTax = u"CF: "_s + payer.fiscalCode.value_or(u"Non fornito"_s);
    if (given(payer.vatNumber)) c.recipientTax += u"\nP.IVA: "_s + *payer.vatNumber;
    if (given(payer.sdiCode)) c.recipientContacts.append(u"SDI: "_s + *payer.sdiCode);
    if (given(payer.pec)) c.recipientContacts.append(u"PEC: "_s + *payer.pec);

    const QJsonObject& pupil = rows.pupil;
    c.pupilName = (textOf(pupil, u"first_name"_s) + u' ' + textOf(pupil, u"last_name"_s)).toUpper();
    c.pupilAddress = textOf(pupil, u"address"_s);
    const QString pupilCode = textOf(pupil, u"fiscal_code"_s);
    c.pupilTaxLine = u"CF: "_s + (pupilCode.isEmpty() ? u"Non fornito"_s : pupilCode);

    c.description = sanitizedDescription(rows.fee.description);
    c.amount = euroAmount(rows.fee.amount);
    return c;
}

} // namespace invoice
