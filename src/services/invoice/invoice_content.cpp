/*
 * Turns the rows an invoice is made of (fee, pupil, school, payer and the server's number, year
 * and date) into the final printed texts, with no network or drawing. Each issuer rule chooses
 * among the school's fields with fallbacks. contentOf calls them, formats the title, date and ids,
 * and fills in the payer's and pupil's boxes.
 */
#include "services/invoice/invoice_content.h"

#include "utils/euro_format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// An absent optional and an empty text count alike as not given.
bool given(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// Only the right single quote is replaced here; sanitizedDescription also handles the left quote
// and the grave accent.
QString straightApostrophes(QString text) {
    return text.replace(u'\u2019', u'\'');
}

} // namespace

namespace invoice {

QString issuerName(const SchoolTenant& school) {
    // Precedence: a non-empty billing name, then the denomination, then the name even when empty,
    // and "Scuola" only when no name is set; the result is upper-cased.
    QString name = u"Scuola"_s;
    if (given(school.billingName))
        name = *school.billingName;
    else if (!school.denomination.isEmpty())
        name = school.denomination;
    else if (school.name) // an empty name is still the school's name
        name = *school.name;
    return straightApostrophes(name).toUpper();
}

QString issuerAddress(const SchoolTenant& school) {
    const QString billing = school.billingAddress.value_or(QString());
    if (!billing.isEmpty()) return straightApostrophes(billing);

    // Zip, city and "(province)" are joined by blanks, skipping empty parts: "00100", "Roma", "RM"
    // gives "00100 Roma (RM)".
    QStringList locality;
    for (const QString& piece : {school.zipCode, school.city})
        if (!piece.isEmpty()) locality.append(piece);
    if (!school.province.isEmpty()) locality.append(u'(' + school.province + u')');
    const QString place = locality.join(u' ');
    const QString street = school.address.value_or(QString());
    if (!street.isEmpty() && !place.isEmpty()) return straightApostrophes(street + u", "_s + place);
    // With only one of street and place that one is returned; with neither the address is empty.
    return straightApostrophes(street.isEmpty() ? place : street);
}

QString issuerTaxLine(const SchoolTenant& school) {
    QString line;
    if (!school.fiscalCode.isEmpty()) line = u"CF: "_s + school.fiscalCode;
    if (given(school.vatNumber)) {
        // The line break goes in only when both codes are present.
        if (!line.isEmpty()) line += u'\n';
        line += u"P.IVA: "_s + *school.vatNumber;
    }
    return line;
}

QString issuerDecreeLine(const SchoolTenant& school) {
    // Without a number no line is printed, even when a date or issuer is given.
    if (!given(school.determinaNumber)) return {};
    QString line = u"Determina N. "_s + *school.determinaNumber;
    if (given(school.determinaDate)) line += u" del "_s + *school.determinaDate;
    if (given(school.determinaIssuer)) line += u" ("_s + *school.determinaIssuer + u')';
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
    const SchoolTenant& school = rows.school;
    c.issuerName = issuerName(school);
    c.issuerAddress = issuerAddress(school);
    c.issuerTaxLine = issuerTaxLine(school);
    if (given(school.phone)) c.issuerContacts.append(u"Tel: "_s + *school.phone);
    if (given(school.email)) c.issuerContacts.append(u"Email: "_s + *school.email);
    if (given(school.pec)) c.issuerContacts.append(u"PEC: "_s + *school.pec);
    c.issuerDecreeLine = issuerDecreeLine(school);

    const QDate day = rows.date.isValid() ? rows.date : now.date();
    // The year is zero-padded to four digits: number 7 and year 26 give "FATTURA N. 7-0026".
    c.title = u"FATTURA N. %1-%2"_s.arg(rows.number).arg(rows.year.value_or(day.year()), 4, 10, QChar(u'0'));
    c.dateLine = u"Data: "_s + day.toString(u"dd/MM/yyyy"_s);
    // Only the first eight characters of the fee id are printed, upper-cased.
    c.feeIdLine = u"ID: "_s + rows.fee.id.left(8).toUpper();

    const AppUser& payer = rows.payer;
    c.recipientName = (given(payer.billingName) ? *payer.billingName : payer.fullName()).toUpper();
    // A present but empty address stays empty; only an absent one gets the placeholder.
    c.recipientAddress = payer.address.value_or(u"Indirizzo non fornito"_s);
    c.recipientTax = u"CF: "_s + payer.fiscalCode.value_or(u"Non fornito"_s);
    if (given(payer.vatNumber)) c.recipientTax += u"\nP.IVA: "_s + *payer.vatNumber;
    if (given(payer.sdiCode)) c.recipientContacts.append(u"SDI: "_s + *payer.sdiCode);
    if (given(payer.pec)) c.recipientContacts.append(u"PEC: "_s + *payer.pec);

    const ChildInfo& pupil = rows.pupil.childInfo;
    c.pupilName = pupil.fullName().toUpper();
    c.pupilAddress = pupil.address.value_or(QString());
    const QString pupilCode = pupil.fiscalCode.value_or(QString());
    // Unlike the payer's code, an empty pupil code also falls back to "Non fornito".
    c.pupilTaxLine = u"CF: "_s + (pupilCode.isEmpty() ? u"Non fornito"_s : pupilCode);

    c.description = sanitizedDescription(rows.fee.description);
    c.amount = euroAmount(rows.fee.amount);
    return c;
}

} // namespace invoice
