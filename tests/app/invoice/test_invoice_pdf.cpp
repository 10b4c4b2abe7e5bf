// The invoice as drawn: pdftotext finds every block's texts in order, the footer counts the pages, a
// description too long for one page flows onto a second one with the footer on both, and the logo is
// the one picture of the file.

#include "pdf_text.h"
#include "services/invoice/invoice_pdf.h"
#include "test_registry.h"

#include <QImage>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

InvoiceContent content() {
    InvoiceContent c;
    c.issuerName = u"ASILO DELL'ORSO"_s;
    c.issuerAddress = u"Via Roma 1, 00100 Roma (RM)"_s;
    c.issuerTaxLine = u"CF: 80012345678\nP.IVA: 01234567890"_s;
    c.issuerContacts = {u"Tel: 06 123456"_s, u"PEC: orso@pec.it"_s};
    c.issuerDecreeLine = u"Determina N. 12 del 01/09/2024 (Comune di Roma)"_s;
    c.title = u"FATTURA N. 7-2026"_s;
    c.dateLine = u"Data: 08/01/2026"_s;
    c.feeIdLine = u"ID: FEE_1741"_s;
    c.recipientName = u"MARIA BIANCHI"_s;
    c.recipientAddress = u"Indirizzo non fornito"_s;
    c.recipientTax = u"CF: Non fornito"_s;
    c.recipientContacts = {u"SDI: M5UXCR1"_s};
    c.pupilName = u"ANNA ROSSI"_s;
    c.pupilTaxLine = u"CF: RSSNNA20A41F205X"_s;
    c.description = u"Retta Mensile"_s;
    c.amount = u"€ 270.00"_s;
    return c;
}

// Blanks folded, so that a check does not depend on the layout's column spacing.
QString folded(const QString& text) {
    return QString(text).replace(QRegularExpression(u"\\s+"_s), u" "_s);
}

} // namespace

class InvoicePdfTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyBlockInOrder() {
        const QByteArray pdf = invoice::renderPdf(content());
        QVERIFY(pdf.startsWith("%PDF"));
        const QStringList pages = pdftest::pages(pdf);
        QCOMPARE(pages.size(), 1);
        const QString text = pages.constFirst();
        // Top to bottom: header, parties, table, total, note, footer.
        const QStringList inOrder{u"ASILO DELL'ORSO"_s,
                                  u"FATTURA N. 7-2026"_s,
                                  u"Data: 08/01/2026"_s,
                                  u"ID: FEE_1741"_s,
                                  u"Intestato a:"_s,
                                  u"MARIA BIANCHI"_s,
                                  u"Indirizzo non fornito"_s,
                                  u"SDI: M5UXCR1"_s,
                                  u"DESCRIZIONE"_s,
                                  u"Retta Mensile"_s,
                                  u"TOTALE PAGATO:"_s,
                                  u"La presente ha validità di quietanza di pagamento."_s,
                                  u"Documento generato automaticamente da Pimbrook"_s,
                                  u"Pagina 1 di 1"_s};
        qsizetype at = 0;
        const QString flat = folded(text);
        for (const QString& expected : inOrder) {
            const qsizetype found = flat.indexOf(expected, at);
            QVERIFY2(found >= 0, qPrintable(u"missing or out of order: "_s + expected + u"\n"_s + text));
            at = found + expected.size();
        }
        for (const QString& expected :
             {u"Riferimento Alunno:"_s, u"ANNA ROSSI"_s, u"CF: RSSNNA20A41F205X"_s, u"IMPORTO"_s,
              u"€ 270.00"_s, u"P.IVA: 01234567890"_s, u"PEC: orso@pec.it"_s,
              u"Determina N. 12 del 01/09/2024 (Comune di Roma)"_s})
            QVERIFY2(flat.contains(expected), qPrintable(u"missing: "_s + expected + u"\n"_s + text));
        // The amount stands in the table's row and in the total.
        QCOMPARE(flat.count(u"€ 270.00"_s), 2);
        QCOMPARE(pdftest::imageCount(pdf), 0);
    }

    void longDescriptionFlowsOntoASecondPage() {
        InvoiceContent c = content();
        QStringList words;
        for (int i = 1; i <= 300; ++i)
            words.append(u"voce%1"_s.arg(i));
        c.description = words.join(u' ');
        const QStringList pages = pdftest::pages(invoice::renderPdf(c));
        QCOMPARE(pages.size(), 2);
        QVERIFY(folded(pages.at(0)).contains(u"Pagina 1 di 2"_s));
        QVERIFY(folded(pages.at(1)).contains(u"Pagina 2 di 2"_s));
        QVERIFY(folded(pages.at(1)).contains(u"Documento generato automaticamente da Pimbrook"_s));
        // No word lost at the break, none printed twice; the total and the note follow the description.
        const QString all = folded(pages.join(u' '));
        for (const QString& word : {u"voce1 "_s, u"voce150 "_s, u"voce300 "_s})
            QCOMPARE(all.count(word), 1);
        QVERIFY(all.indexOf(u"voce300"_s) < all.indexOf(u"TOTALE PAGATO:"_s));
        QVERIFY(folded(pages.at(1)).contains(u"quietanza di pagamento"_s));
    }

    void logoIsThePicture() {
        QImage logo(120, 60, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        const QByteArray pdf = invoice::renderPdf(content(), logo);
        QVERIFY(pdftest::imageCount(pdf) >= 1);
        QVERIFY(folded(pdftest::text(pdf)).contains(u"ASILO DELL'ORSO"_s));
    }
};

PIMBROOK_TEST_CLASS(InvoicePdfTest)
#include "test_invoice_pdf.moc"
