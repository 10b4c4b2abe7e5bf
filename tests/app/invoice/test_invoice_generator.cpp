// The invoice of a fee against the in-process server: the whole path (number, number written on the fee,
// PDF in school_documents at the fee's path, its public address), a failed upload that keeps the number
// for the retry, the number's year across New Year and clocks that disagree, a failed payer read that takes
// no number, a fee confirmed meanwhile, and logos that cannot be read, or arrive too slowly or too large,
// leaving the invoice without one.

#include "pdf_text.h"
#include "refusing_front.h"
#include "server_test.h"
#include "services/invoice/invoice_generator_service.h"
#include "supabase/storage_client.h"
#include "test_registry.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;
using testsupport::await;

namespace {

const QDateTime confirmedAt(QDate(2026, 1, 8), QTime(9, 30));

// A web host on loopback that answers every request with `head` and then sends `chunk` every `every`
// milliseconds, `chunks` times: a slow or an endless logo.
class TricklingHost : public QObject {
public:
    TricklingHost(QByteArray head, QByteArray chunk, int chunks, int every)
        : m_head(std::move(head))
        , m_chunk(std::move(chunk))
        , m_chunks(chunks) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this, every] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            socket->write(m_head);
            auto* timer = new QTimer(socket);
            auto sent = std::make_shared<int>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
                if ((*sent)++ >= m_chunks) return timer->stop();
                socket->write(m_chunk);
            });
            timer->start(every);
        });
    }
    QString url() const { return u"http://127.0.0.1:%1/logo.png"_s.arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QByteArray m_head;
    QByteArray m_chunk;
    int m_chunks;
};

} // namespace

class InvoiceGeneratorTest : public testsupport::ServerTest {
    Q_OBJECT

    int m_nextFee = 0;

    // A fee of Anna that her parent reported as paid.
    SchoolFee seedFee(const QJsonObject& columns = {}) {
        QJsonObject row{{u"id"_s, u"fee_%1_child_anna"_s.arg(1741165200000 + ++m_nextFee)},
                        {u"school_id"_s, m_school->schoolId},
                        {u"child_id"_s, m_school->anna},
                        {u"description"_s, u"Retta Dicembre %1"_s.arg(m_nextFee)}, // one a month per child
                        {u"amount"_s, 270},
                        {u"due_date"_s, u"2025-12-05T00:00:00"_s},
                        {u"iban"_s, u"IT60X0542811101000000123456"_s},
                        {u"is_paid_by_parent"_s, true},
                        {u"is_confirmed_by_admin"_s, false},
                        {u"invoice_number"_s, QJsonValue::Null}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row.insert(it.key(), it.value());
        m_server->seed(u"school_fees"_s, QJsonArray{row});
        return SchoolFee::fromJson(row);
    }
    QJsonObject storedFee(const QString& id) {
        return m_server->rows(u"school_fees"_s, u"id=eq."_s + id).first().toObject();
    }
    void setLogo(const QJsonValue& logoUrl) {
        m_server->seed(u"school_tenants"_s, QJsonArray{QJsonObject{{u"id"_s, m_school->schoolId},
                                                                   {u"name"_s, u"Girasoli"_s},
                                                                   {u"billing_name"_s, u"Asilo dell’Orso"_s},
                                                                   {u"logo_url"_s, logoUrl}}});
    }
    QStringList invoicesStored() const {
        return QDir(QDir(m_server->dataDir())
                        .filePath(u"storage/school_documents/"_s + m_school->schoolId + u"/invoices"_s))
            .entryList(QDir::Files);
    }
    // The object paths the server holds for a fee's invoices.
    QStringList storedInvoicesOf(const QString& feeId) const {
        QSqlQuery query(m_server->backend().database().connection());
        query.prepare(
            u"SELECT path FROM storage_objects WHERE bucket = 'school_documents' AND path LIKE ?"_s);
        query.addBindValue(m_school->schoolId + u"/invoices/inv_"_s + feeId + u"_%"_s);
        QStringList paths;
        if (!query.exec()) qFatal("storage_objects unreadable");
        while (query.next())
            paths << query.value(0).toString();
        return paths;
    }
    QString make(supabase::SupabaseClient& client, const SchoolFee& fee) {
        return await(InvoiceGeneratorService(SupabaseDataService(client)).generateAndUploadInvoice(fee))
            .address;
    }
    std::shared_ptr<supabase::SupabaseClient> adminThrough(testsupport::RefusingFront& front) {
        return front.client(m_school->admin);
    }
    QByteArray pdfAt(const QString& address) {
        const auto reply = fetchPublic(address);
        if (reply.status != 200) qFatal("the invoice is not served: %d", reply.status);
        return reply.body;
    }
    // The number in the title "FATTURA N. n-yyyy" of the PDF.
    QString titleOf(const QByteArray& pdf) {
        const auto match = QRegularExpression(u"FATTURA N\\. \\d+-\\d{4}"_s).match(pdftest::text(pdf));
        return match.captured(0);
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        newClient();
        signInAs(m_school->admin);
        setLogo(QJsonValue::Null);
        Clock::setNow(confirmedAt);
    }
    void cleanup() { dropClient(); }

    void wholePath() {
        const SchoolFee fee = seedFee();
        clearLog();
        const MadeInvoice made =
            await(InvoiceGeneratorService(SupabaseDataService(*m_client)).generateAndUploadInvoice(fee));
        const QString address = made.address;

        const QJsonObject row = storedFee(fee.id);
        const qint64 number = row.value(u"invoice_number"_s).toInteger();
        QVERIFY(number >= 1);
        QCOMPARE(requests(u"POST"_s, u"rpc/number_school_fee"_s), 1);
        // The confirmation is the caller's write, after the upload.
        QCOMPARE(row.value(u"is_confirmed_by_admin"_s).toBool(), false);
        QVERIFY(row.value(u"receipt_path"_s).isNull());

        // The name's random part is the one really stored: the fee's one object, at the path given back.
        const QString path = made.path;
        QCOMPARE(storedInvoicesOf(fee.id), QStringList{path});
        QVERIFY(
            QRegularExpression(u"^school_girasoli/invoices/inv_%1_%2_[0-9a-f]{32}\\.pdf$"_s.arg(fee.id).arg(
                                   confirmedAt.toMSecsSinceEpoch()))
                .match(path)
                .hasMatch());
        QCOMPARE(address, m_client->storage().getPublicUrl(u"school_documents"_s, path).toString());
        const auto served = fetchPublic(address);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.header("content-type"), QByteArray("application/pdf"));
        const QString text = pdftest::text(served.body);
        // The title's year is the confirmation's, not the December due date's.
        QCOMPARE(titleOf(served.body), u"FATTURA N. %1-2026"_s.arg(number));
        for (const QString& expected : {u"ASILO DELL'ORSO"_s, u"ANNA ROSSI"_s, u"Retta Dicembre"_s,
                                        u"€ 270.00"_s, u"Data: 08/01/2026"_s, u"Pagina 1 di 1"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected));

        // The next fee takes the next number.
        const SchoolFee second = seedFee();
        Clock::advance(1000);
        make(*m_client, second);
        QCOMPARE(storedFee(second.id).value(u"invoice_number"_s).toInteger(), number + 1);
    }

    void failedUploadKeepsTheNumberForTheRetry() {
        const SchoolFee fee = seedFee();
        const QStringList before = invoicesStored();
        {
            testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
                return e.method == "POST" && e.path.startsWith(u"/storage/v1/object/school_documents/"_s);
            });
            auto client = adminThrough(front);
            try {
                make(*client, fee);
                QFAIL("the refused upload was not reported");
            } catch (const InvoiceError& error) {
                QVERIFY(QString::fromUtf8(error.what()).startsWith(u"Errore generazione PDF: "_s));
                QVERIFY(error.cause());
            }
        }
        const qint64 number = storedFee(fee.id).value(u"invoice_number"_s).toInteger();
        QVERIFY(number >= 1);
        QCOMPARE(invoicesStored(), before);

        // The retry reuses the number: the procedure keeps the one the fee holds, no gap.
        Clock::advance(60000);
        const QString address = make(*m_client, fee);
        QCOMPARE(storedFee(fee.id).value(u"invoice_number"_s).toInteger(), number);
        QCOMPARE(titleOf(pdfAt(address)), u"FATTURA N. %1-2026"_s.arg(number));
    }

    // The number's year is the server's when it numbers the fee, whatever the app's clock says; a number
    // kept from a failed attempt is reused only within its own year. A step is "<fee> make|fail <server
    // moment> [<app moment>]" (the app's clock is the server's unless given); each row has years of its
    // own, so every counter starts at 1. A made invoice is confirmed as the fees page does.
    void numberAndYear_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<qint64>("legacyNumber"); // kept by fee A from before fees held their year; 0: none
        QTest::addColumn<QStringList>("titles");  // of the invoices made, in order
        QTest::addColumn<QStringList>("stored");  // "<fee>=<number>-<year>" at the end
        QTest::newRow("numbered on 31 December, then on 1 January")
            << QStringList{u"A make 2030-12-31T10:00"_s, u"B make 2030-12-31T23:59:59"_s,
                           u"C make 2031-01-01T00:00"_s}
            << qint64(0) << QStringList{u"1-2030"_s, u"2-2030"_s, u"1-2031"_s}
            << QStringList{u"A=1-2030"_s, u"B=2-2030"_s, u"C=1-2031"_s};
        QTest::newRow("kept on 31 December, retried on 1 January: a new number")
            << QStringList{u"A fail 2032-12-31T23:58"_s, u"B make 2032-12-31T23:59"_s,
                           u"A make 2033-01-01T00:01"_s}
            << qint64(0) << QStringList{u"2-2032"_s, u"1-2033"_s}
            << QStringList{u"A=1-2033"_s, u"B=2-2032"_s};
        QTest::newRow("kept and retried the same day: the same number")
            << QStringList{u"A fail 2034-12-31T10:00"_s, u"B make 2034-12-31T10:30"_s,
                           u"A make 2034-12-31T11:00"_s}
            << qint64(0) << QStringList{u"2-2034"_s, u"1-2034"_s}
            << QStringList{u"A=1-2034"_s, u"B=2-2034"_s};
        QTest::newRow("app clock in the next year")
            << QStringList{u"A make 2036-12-31T23:59 2037-01-01T00:05"_s} << qint64(0)
            << QStringList{u"1-2036"_s} << QStringList{u"A=1-2036"_s};
        QTest::newRow("app clock in the year before")
            << QStringList{u"A make 2039-01-01T00:05 2038-12-31T23:59"_s} << qint64(0)
            << QStringList{u"1-2039"_s} << QStringList{u"A=1-2039"_s};
        QTest::newRow("numbered before years were kept: printed as before")
            << QStringList{u"A make 2041-03-02T10:00"_s} << qint64(41) << QStringList{u"41-2041"_s}
            << QStringList{u"A=41-"_s};
    }
    void numberAndYear() {
        QFETCH(QStringList, steps);
        QFETCH(qint64, legacyNumber);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, stored);
        QMap<QString, SchoolFee> fees;
        QStringList made;
        for (const QString& step : steps) {
            const QStringList parts = step.split(u' ');
            const QString& name = parts.at(0);
            if (!fees.contains(name))
                fees.insert(name, seedFee(name == u"A"_s && legacyNumber
                                              ? QJsonObject{{u"invoice_number"_s, legacyNumber}}
                                              : QJsonObject{}));
            const QDateTime serverAt = QDateTime::fromString(parts.at(2), Qt::ISODate);
            setServerNow(serverAt);
            Clock::setNow(parts.size() > 3 ? QDateTime::fromString(parts.at(3), Qt::ISODate) : serverAt);
            if (parts.at(1) == u"fail"_s) {
                testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
                    return e.method == "POST" && e.path.startsWith(u"/storage/v1/object/school_documents/"_s);
                });
                auto client = adminThrough(front);
                QVERIFY_THROWS_EXCEPTION(InvoiceError, make(*client, fees.value(name)));
                continue;
            }
            const MadeInvoice invoice = await(InvoiceGeneratorService(SupabaseDataService(*m_client))
                                                  .generateAndUploadInvoice(fees.value(name)));
            const QByteArray pdf = pdfAt(invoice.address);
            made.append(titleOf(pdf).mid(QStringLiteral("FATTURA N. ").size()));
            // The issue date is the server's day, the one its number's year comes from, whatever the app's.
            QVERIFY(pdftest::text(pdf).contains(u"Data: "_s + serverAt.date().toString(u"dd/MM/yyyy"_s)));
            QVERIFY(
                await(confirmNumberedFee(*m_client, fees.value(name).id, invoice.number, invoice.address)));
        }
        QCOMPARE(made, titles);

        QStringList held;
        for (auto it = fees.cbegin(); it != fees.cend(); ++it) {
            const QJsonObject row = storedFee(it.value().id);
            const QJsonValue year = row.value(u"invoice_year"_s);
            held.append(u"%1=%2-%3"_s.arg(it.key())
                            .arg(row.value(u"invoice_number"_s).toInteger())
                            .arg(year.isNull() ? QString() : QString::number(year.toInteger())));
            QVERIFY(row.value(u"is_confirmed_by_admin"_s).toBool());
        }
        QCOMPARE(held, stored);

        // Across every fee of the school, every test so far: no number of a year is held twice.
        QSet<QString> taken;
        const QString numbered = u"school_id=eq.%1&invoice_year=not.is.null"_s.arg(m_school->schoolId);
        for (const auto& value : m_server->rows(u"school_fees"_s, numbered)) {
            const QJsonObject row = value.toObject();
            const QString key = u"%1-%2"_s.arg(row.value(u"invoice_number"_s).toInteger())
                                    .arg(row.value(u"invoice_year"_s).toInteger());
            QVERIFY2(!taken.contains(key), qPrintable(key));
            taken.insert(key);
        }
    }

    void failedPayerReadTakesNoNumber() {
        const SchoolFee fee = seedFee();
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "GET" && e.path == u"/rest/v1/profiles"_s;
        });
        auto client = adminThrough(front);
        clearLog();
        QVERIFY_THROWS_EXCEPTION(InvoiceError, make(*client, fee));
        QVERIFY(storedFee(fee.id).value(u"invoice_number"_s).isNull());
        QCOMPARE(requests(u"POST"_s, u"rpc/number_school_fee"_s), 0);
    }

    // A row the invoice is made from is gone or lacks what it needs: the reason, and no number taken.
    void incompleteRowsTakeNoNumber_data() {
        QTest::addColumn<QString>("childId");
        QTest::addColumn<QString>("reason"); // empty: the backend's own
        QTest::newRow("child without a parent") << u"child_orphan"_s << u"children: parent_id mancante"_s;
        QTest::newRow("child gone") << u"child_gone"_s << QString();
    }
    void incompleteRowsTakeNoNumber() {
        QFETCH(QString, childId);
        QFETCH(QString, reason);
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, u"child_orphan"_s},
                                                             {u"school_id"_s, m_school->schoolId},
                                                             {u"first_name"_s, u"Orfeo"_s},
                                                             {u"parent_id"_s, QJsonValue::Null}}});
        const SchoolFee fee = seedFee({{u"child_id"_s, childId}});
        clearLog();
        try {
            make(*m_client, fee);
            QFAIL("the invoice was made");
        } catch (const InvoiceError& error) {
            const QString text = QString::fromUtf8(error.what());
            QVERIFY2(text.startsWith(u"Errore generazione PDF: "_s), qPrintable(text));
            if (!reason.isEmpty()) QCOMPARE(text, u"Errore generazione PDF: "_s + reason);
        }
        QVERIFY(storedFee(fee.id).value(u"invoice_number"_s).isNull());
        QCOMPARE(requests(u"POST"_s, u"rpc/number_school_fee"_s), 0);
    }

    void confirmedMeanwhileGetsNoSecondInvoice() {
        const SchoolFee fee = seedFee();
        // The page still holds the fee as reported; the row was confirmed elsewhere.
        seedFee({{u"id"_s, fee.id}, {u"is_confirmed_by_admin"_s, true}, {u"invoice_number"_s, 41}});
        const QStringList before = invoicesStored();
        clearLog();
        QVERIFY_THROWS_EXCEPTION(InvoiceAlreadyConfirmed, make(*m_client, fee));
        QCOMPARE(requests(u"POST"_s, u"rpc/number_school_fee"_s), 0);
        QCOMPARE(storedFee(fee.id).value(u"invoice_number"_s).toInteger(), 41);
        QCOMPARE(invoicesStored(), before);
    }

    void unreadableLogoDoesNotBlock_data() {
        QTest::addColumn<QString>("logoUrl");
        QTest::addColumn<int>("pictures");
        QTest::newRow("answers 404") << u"%server%/storage/v1/object/public/avatars/logo_nessuno.png"_s << 0;
        QTest::newRow("unreachable host") << u"http://127.0.0.1:1/logo.png"_s << 0;
        QTest::newRow("not a picture") << u"%server%/rest/v1/"_s << 0;
        QTest::newRow("not a web address") << u"file:///etc/hostname"_s << 0;
        QTest::newRow("does not parse") << u"http://[::1"_s << 0;
        QTest::newRow("a readable logo") << u"%logo%"_s << 1;
    }
    void unreadableLogoDoesNotBlock() {
        QFETCH(QString, logoUrl);
        QFETCH(int, pictures);
        if (logoUrl == u"%logo%"_s) {
            QImage picture(64, 64, QImage::Format_RGB32);
            picture.fill(Qt::darkBlue);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            const QString path = u"logo_%1.png"_s.arg(m_school->schoolId);
            await(m_client->storage().upload(u"avatars"_s, path, png, u"image/png"_s, true));
            logoUrl = m_client->storage().getPublicUrl(u"avatars"_s, path).toString();
        }
        logoUrl.replace(u"%server%"_s, m_server->url().toString());
        setLogo(logoUrl);
        const SchoolFee fee = seedFee();
        const QByteArray pdf = pdfAt(make(*m_client, fee));
        QCOMPARE(pdftest::imageCount(pdf) > 0 ? 1 : 0, pictures);
        QVERIFY(pdftest::text(pdf).contains(u"ASILO DELL'ORSO"_s));
    }

    // The silence timeout never fires on a host sending a byte every few hundred milliseconds, nor the
    // size on a body with no length: the fetch's own deadline and cap end both, in their time.
    void slowOrLargeLogoIsDropped_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<int>("chunks");
        QTest::addColumn<int>("every");
        const QByteArray announced =
            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000\r\n\r\n";
        QTest::newRow("a byte at a time") << announced << QByteArray("x") << 1000 << 300;
        QTest::newRow("announced too large")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n") << QByteArray(16, 'x')
            << 1000 << 50;
        QTest::newRow("endless without a length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n")
            << QByteArray(64 * 1024, 'x') << 1000 << 5;
    }
    void slowOrLargeLogoIsDropped() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, chunk);
        QFETCH(int, chunks);
        QFETCH(int, every);
        TricklingHost host(head, chunk, chunks, every);
        QElapsedTimer elapsed;
        elapsed.start();
        const QImage logo = await(
            InvoiceGeneratorService::fetchLogo(host.url(), std::chrono::milliseconds(1500), 256 * 1024));
        QVERIFY(logo.isNull());
        QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
    }

    // The whole invoice is made, without the logo, when the school's logo host trickles.
    void invoiceWithTricklingLogo() {
        TricklingHost host("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "x", 100000, 1000);
        setLogo(host.url());
        const SchoolFee fee = seedFee();
        QElapsedTimer elapsed;
        elapsed.start();
        const QByteArray pdf = pdfAt(make(*m_client, fee));
        QVERIFY(elapsed.elapsed() < InvoiceGeneratorService::logoDeadline.count() + 5000);
        QCOMPARE(pdftest::imageCount(pdf), 0);
        QVERIFY(storedFee(fee.id).value(u"invoice_number"_s).isDouble());
    }
};

PIMBROOK_TEST_CLASS(InvoiceGeneratorTest)
#include "test_invoice_generator.moc"
