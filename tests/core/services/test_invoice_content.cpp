// The invoice's texts from its rows: the issuer's name, address, tax and decree lines from whichever school
// columns are present, the payer's defaults, the description's quotes, the amount in cents, the date taken
// from the moment the invoice is made, and the title's year: the number's own, else that moment's.

#include "services/invoice/invoice_content.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Parses a JSON literal into an object; text that is not a JSON object gives an empty object.
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// One complete set of rows, a fee of 270 numbered 7 for Anna Rossi and paid by Maria Bianchi,
// which each check changes in one place.
InvoiceRows someRows() {
    InvoiceRows rows;
    rows.fee.id = u"fee_1741165200000_child_anna"_s;
    rows.fee.description = u"Retta Marzo"_s;
    rows.fee.amount = 270;
    rows.pupil = ChildProfile::fromJson(
        object(R"({"first_name":"Anna","last_name":"Rossi","fiscal_code":"RSSNNA20A41F205X"})"));
    rows.school = SchoolTenant::fromJson(object(R"({"name":"Girasoli"})"));
    rows.payer.firstName = u"Maria"_s;
    rows.payer.lastName = u"Bianchi"_s;
    rows.number = 7;
    return rows;
}

} // namespace

class InvoiceContentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void issuer_data() {
        QTest::addColumn<QByteArray>("school");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("taxLine");
        QTest::addColumn<QString>("decree");

        // The name prefers billing_name, then denomination, then name, and is upper-cased with the
        // curly apostrophe made straight; the address likewise prefers billing_address over
        // address.
        QTest::newRow("billing name with a curly apostrophe")
            << QByteArray(R"({"billing_name":"Asilo dell’Orso","denomination":"D","name":"N",
                              "billing_address":"Piazza dell’Olmo 2","address":"Via Roma 1"})")
            << u"ASILO DELL'ORSO"_s << u"Piazza dell'Olmo 2"_s << QString() << QString();
        QTest::newRow("empty billing name: the denomination")
            << QByteArray(R"({"billing_name":"","denomination":"Nido Sole","name":"N"})") << u"NIDO SOLE"_s
            << QString() << QString() << QString();
        // A null billing_name is passed over just like an empty one, but an empty name is kept and
        // prints empty; "SCUOLA" appears only when there is no name key at all.
        QTest::newRow("only the name") << QByteArray(R"({"billing_name":null,"name":"Girasoli"})")
                                       << u"GIRASOLI"_s << QString() << QString() << QString();
        QTest::newRow("an empty name is still the name")
            << QByteArray(R"({"name":""})") << QString() << QString() << QString() << QString();
        QTest::newRow("no name at all")
            << QByteArray(R"({})") << u"SCUOLA"_s << QString() << QString() << QString();
        // Address parts are joined as "street, zip city (province)", and a missing or empty part
        // is dropped together with its separator, as the rows with only a city or only a street
        // show.
        QTest::newRow("street, zip, city and province")
            << QByteArray(
                   R"({"name":"S","address":"Via Roma 1","zip_code":"00100","city":"Roma","province":"RM"})")
            << u"S"_s << u"Via Roma 1, 00100 Roma (RM)"_s << QString() << QString();
        QTest::newRow("only a city") << QByteArray(R"({"name":"S","city":"Roma","address":null})") << u"S"_s
                                     << u"Roma"_s << QString() << QString();
        QTest::newRow("only a street") << QByteArray(R"({"name":"S","address":"Via Po 3","zip_code":""})")
                                       << u"S"_s << u"Via Po 3"_s << QString() << QString();
        // Fiscal code and VAT go on separate lines after "CF: " and "P.IVA: "; an empty one is
        // left out instead of leaving a blank line.
        QTest::newRow("fiscal code and VAT on two lines")
            << QByteArray(R"({"name":"S","fiscal_code":"80012345678","vat_number":"01234567890"})") << u"S"_s
            << QString() << u"CF: 80012345678\nP.IVA: 01234567890"_s << QString();
        QTest::newRow("only the VAT: no empty first line")
            << QByteArray(R"({"name":"S","fiscal_code":"","vat_number":"01234567890"})") << u"S"_s
            << QString() << u"P.IVA: 01234567890"_s << QString();
        QTest::newRow("whole decree")
            << QByteArray(R"({"name":"S","determina_number":"12","determina_date":"01/09/2024",
                              "determina_issuer":"Comune di Roma"})")
            << u"S"_s << QString() << QString() << u"Determina N. 12 del 01/09/2024 (Comune di Roma)"_s;
        // Without a decree number, the decree line is empty even when the date and the issuer are
        // given.
        QTest::newRow("decree date and issuer without a number")
            << QByteArray(R"({"name":"S","determina_date":"01/09/2024","determina_issuer":"Comune"})")
            << u"S"_s << QString() << QString() << QString();
    }
    void issuer() {
        QFETCH(QByteArray, school);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, taxLine);
        QFETCH(QString, decree);
        // constData gives the byte array's text with its terminating zero, which the helper reads
        // as a C string.
        const SchoolTenant row = SchoolTenant::fromJson(object(school.constData()));
        QCOMPARE(invoice::issuerName(row), name);
        QCOMPARE(invoice::issuerAddress(row), address);
        QCOMPARE(invoice::issuerTaxLine(row), taxLine);
        QCOMPARE(invoice::issuerDecreeLine(row), decree);
    }

    void payerAndPupil() {
        InvoiceRows rows = someRows();
        InvoiceContent c = invoice::contentOf(rows, QDateTime(QDate(2026, 1, 8), QTime(9, 0)));
        // A payer with no billing name prints first and last name in capitals; a missing address
        // and fiscal code print fixed defaults, and a payer with no contact fields gets an empty
        // contact list.
        QCOMPARE(c.recipientName, u"MARIA BIANCHI"_s);
        QCOMPARE(c.recipientAddress, u"Indirizzo non fornito"_s);
        QCOMPARE(c.recipientTax, u"CF: Non fornito"_s);
        QVERIFY(c.recipientContacts.isEmpty());
        QCOMPARE(c.pupilName, u"ANNA ROSSI"_s);
        QCOMPARE(c.pupilAddress, QString());
        QCOMPARE(c.pupilTaxLine, u"CF: RSSNNA20A41F205X"_s);

        // A billing name replaces the person's name, and the empty PEC is left out of the
        // contacts, so only the SDI code is listed.
        rows.payer.billingName = u"Studio Bianchi srl"_s;
        rows.payer.address = QString();
        rows.payer.fiscalCode = u"BNCMRA80A41H501Z"_s;
        rows.payer.vatNumber = u"01234567890"_s;
        rows.payer.sdiCode = u"M5UXCR1"_s;
        rows.payer.pec = u""_s;
        rows.pupil = ChildProfile::fromJson(
            object(R"({"first_name":"Anna","last_name":"Rossi","address":"Via Po 3","fiscal_code":""})"));
        c = invoice::contentOf(rows, QDateTime(QDate(2026, 1, 8), QTime(9, 0)));
        QCOMPARE(c.recipientName, u"STUDIO BIANCHI SRL"_s);
        QCOMPARE(c.recipientAddress, QString()); // given empty: an empty line, not the default
        QCOMPARE(c.recipientTax, u"CF: BNCMRA80A41H501Z\nP.IVA: 01234567890"_s);
        QCOMPARE(c.recipientContacts, QStringList{u"SDI: M5UXCR1"_s});
        QCOMPARE(c.pupilAddress, u"Via Po 3"_s);
        // An empty pupil fiscal code falls back to the same "Non fornito" default as the payer's,
        // while a given pupil address prints as it is.
        QCOMPARE(c.pupilTaxLine, u"CF: Non fornito"_s);
    }

    void titleDateAndId_data() {
        QTest::addColumn<QString>("feeId");
        QTest::addColumn<QString>("idLine");
        // The ID line shows the first eight characters of the fee id in capitals, so
        // "fee_1741165200000_child_anna" gives "FEE_1741"; a shorter id is shown whole.
        QTest::newRow("made by the generation sheet")
            << u"fee_1741165200000_child_anna"_s << u"ID: FEE_1741"_s;
        QTest::newRow("shorter than eight") << u"f-9a"_s << u"ID: F-9A"_s;
    }
    void titleDateAndId() {
        QFETCH(QString, feeId);
        QFETCH(QString, idLine);
        InvoiceRows rows = someRows();
        rows.fee.id = feeId;
        rows.fee.dueDate = QDateTime(QDate(2025, 12, 5), QTime(0, 0));
        // A December fee confirmed in January: the title and the date are those of the confirmation.
        const InvoiceContent c = invoice::contentOf(rows, QDateTime(QDate(2026, 1, 8), QTime(9, 0)));
        // The title reads "FATTURA N. ", then the number, a hyphen and the year, and the date line
        // prints the moment as dd/MM/yyyy.
        QCOMPARE(c.title, u"FATTURA N. 7-2026"_s);
        QCOMPARE(c.dateLine, u"Data: 08/01/2026"_s);
        QCOMPARE(c.feeIdLine, idLine);
        // A number the server gave with its year prints that year; the date stays the moment's.
        rows.year = 2025;
        const InvoiceContent numbered = invoice::contentOf(rows, QDateTime(QDate(2026, 1, 8), QTime(9, 0)));
        QCOMPARE(numbered.title, u"FATTURA N. 7-2025"_s);
        QCOMPARE(numbered.dateLine, u"Data: 08/01/2026"_s);
    }

    void descriptionAndAmount_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("printedDescription");
        QTest::addColumn<QString>("printedAmount");
        // Curly single quotes and the grave accent become straight apostrophes, while curly double
        // quotes, the dash and accented letters pass through unchanged.
        QTest::newRow("curly quotes and a grave accent")
            << u"Retta dell‘anno l’ultimo `saldo`"_s << 270.0 << u"Retta dell'anno l'ultimo 'saldo'"_s
            << u"€ 270.00"_s;
        QTest::newRow("other characters stay")
            << u"Mensa “già” – è"_s << 85.5 << u"Mensa “già” – è"_s << u"€ 85.50"_s;
        // The amount is "€ " followed by two decimals rounded half up: 12.345678 gives 12.35 and
        // 0.125 gives 0.13.
        QTest::newRow("rounded to cents") << u"R"_s << 12.345678 << u"R"_s << u"€ 12.35"_s;
        QTest::newRow("half a cent up") << u"R"_s << 0.125 << u"R"_s << u"€ 0.13"_s;
        // 2.675 is stored in binary just below 2.675, yet the expected text is 2.68, the exact
        // half rounded up.
        QTest::newRow("half a cent stored below") << u"R"_s << 2.675 << u"R"_s << u"€ 2.68"_s;
        // No thousands separator is used, so 1234.5 prints as 1234.50.
        QTest::newRow("no grouping") << u"R"_s << 1234.5 << u"R"_s << u"€ 1234.50"_s;
        QTest::newRow("nothing") << u"R"_s << 0.0 << u"R"_s << u"€ 0.00"_s;
    }
    void descriptionAndAmount() {
        QFETCH(QString, description);
        QFETCH(double, amount);
        QFETCH(QString, printedDescription);
        QFETCH(QString, printedAmount);
        InvoiceRows rows = someRows();
        rows.fee.description = description;
        rows.fee.amount = amount;
        const InvoiceContent c = invoice::contentOf(rows, QDateTime(QDate(2026, 1, 8), QTime(9, 0)));
        QCOMPARE(c.description, printedDescription);
        QCOMPARE(c.amount, printedAmount);
    }

    void issuerContacts() {
        InvoiceRows rows = someRows();
        rows.school =
            SchoolTenant::fromJson(object(R"({"name":"S","phone":"06 123","email":"","pec":"s@pec.it"})"));
        const InvoiceContent c = invoice::contentOf(rows, QDateTime(QDate(2026, 1, 8), QTime(9, 0)));
        // Contacts keep the order phone, then PEC, each with its label, and the empty email is
        // left out.
        QCOMPARE(c.issuerContacts, (QStringList{u"Tel: 06 123"_s, u"PEC: s@pec.it"_s}));
    }
};

PIMBROOK_TEST_CLASS(InvoiceContentTest)
#include "test_invoice_content.moc"
