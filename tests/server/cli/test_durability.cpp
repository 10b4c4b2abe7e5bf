/*
 * Checks that acknowledged writes survive a server killed with SIGKILL and restarted on the same
 * data folder. The first test sends 300 concurrent inserts, kills the server once 120 are
 * acknowledged, and checks that each acknowledged id is listed after restart. The second test
 * overwrites one storage object with self-describing versions and kills the server at shifting
 * moments. After each restart it checks that the served object is one whole version, with the
 * matching content type, and no older than the last acknowledged overwrite.
 */
#include "server_process.h"
#include "test_registry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using serverprocess::apiRequest;
using serverprocess::Served;
using serverprocess::waitFor;

namespace {

// Returns what the command printed; the tests parse the school id and the anon key out of it.
QString run(const QStringList& arguments) {
    return serverprocess::output(arguments);
}

// The tests treat an empty baseUrl in the result as a failed start.
Served serve(const QString& data) {
    return serverprocess::serve(data);
}

} // namespace

// A server killed outright (no shutdown of any kind) keeps every write it acknowledged.
class DurabilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void acknowledgedWritesSurviveAKill() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString data = folder.filePath(u"data"_s);
        const QString created =
            run({u"create-school"_s, u"--data"_s, data, u"--name"_s, u"Scuola"_s, u"--admin-email"_s,
                 u"admin@scuola.it"_s, u"--admin-password"_s, u"secret-password"_s});
        // A failed match captures an empty string, so the check below prints the whole command
        // output.
        const QString schoolId = QRegularExpression(u"created, id (\\S+)"_s).match(created).captured(1);
        QVERIFY2(!schoolId.isEmpty(), qPrintable(created));
        const QByteArray apiKey = QRegularExpression(u"SUPABASE_ANON_KEY=(\\S+)"_s)
                                      .match(run({u"keys"_s, u"--data"_s, data}))
                                      .captured(1)
                                      .toLatin1();
        QVERIFY(!apiKey.isEmpty());

        QNetworkAccessManager manager;
        // Returns an empty QByteArray on any status but 200, so both servers' sign-ins are checked
        // by emptiness alone.
        const auto signIn = [&](const QString& baseUrl) {
            int status = 0;
            const QByteArray body = waitFor(
                manager.post(apiRequest(baseUrl + u"/auth/v1/token?grant_type=password"_s, apiKey, {}),
                             R"({"email":"admin@scuola.it","password":"secret-password"})"),
                &status);
            return status == 200 ? QJsonDocument::fromJson(body)[u"access_token"_s].toString().toLatin1()
                                 : QByteArray();
        };

        Served first = serve(data);
        QVERIFY(!first.baseUrl.isEmpty());
        const QByteArray token = signIn(first.baseUrl);
        QVERIFY(!token.isEmpty());

        // Many writes in flight at once; the server is killed as soon as some of them are acknowledged,
        // so that others are still being committed (or not yet read) when it dies.
        constexpr int kWrites = 300;
        // Killing after 120 of 300 leaves up to 180 writes still in flight at the kill.
        constexpr int kKillAfter = 120;
        QSet<QString> acknowledged;
        QList<QNetworkReply*> replies;
        QEventLoop loop;
        for (int i = 0; i < kWrites; ++i) {
            const QString id = u"child-%1"_s.arg(i);
            QNetworkRequest request = apiRequest(first.baseUrl + u"/rest/v1/children"_s, apiKey, token);
            request.setRawHeader("prefer", "return=minimal");
            const QByteArray row = QJsonDocument(QJsonObject{{u"id"_s, id},
                                                             {u"school_id"_s, schoolId},
                                                             {u"first_name"_s, u"Bimbo %1"_s.arg(i)},
                                                             {u"last_name"_s, u"Rossi"_s},
                                                             {u"date_of_birth"_s, u"2021-05-01"_s}})
                                       .toJson(QJsonDocument::Compact);
            QNetworkReply* reply = manager.post(request, row);
            replies.append(reply);
            // Counts only 201 replies; the callback keeps running for replies that finish after
            // the loop has quit, so acknowledged can still grow.
            connect(reply, &QNetworkReply::finished, this, [&, reply, id] {
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 201)
                    acknowledged.insert(id);
                if (acknowledged.size() >= kKillAfter) loop.quit();
            });
        }
        // Bounds the wait at 60 s if the server stalls; the size check below then fails instead of
        // hanging.
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
        first.process->kill(); // SIGKILL
        QVERIFY(first.process->waitForFinished(10'000));
        // Copied before the aborts, whose finished signals run the callback again; only what was
        // acknowledged before the kill is held to account.
        const QSet<QString> kept = acknowledged; // what the server had acknowledged when it died
        for (QNetworkReply* reply : replies)
            reply->abort();
        // Deleting the replies also drops their connections, so the callback cannot touch the
        // local loop or set after return.
        qDeleteAll(replies);
        QVERIFY2(kept.size() >= kKillAfter, qPrintable(u"only %1 writes acknowledged"_s.arg(kept.size())));

        Served second = serve(data);
        QVERIFY(!second.baseUrl.isEmpty());
        const QByteArray again = signIn(second.baseUrl);
        QVERIFY(!again.isEmpty());
        int status = 0;
        // Lists the stored rows of this school; unacknowledged inserts may or may not be among
        // them, and only the kept ids are required.
        const QByteArray body = waitFor(
            manager.get(apiRequest(second.baseUrl + u"/rest/v1/children?select=id&school_id=eq."_s + schoolId,
                                   apiKey, again)),
            &status);
        QCOMPARE(status, 200);
        QSet<QString> stored;
        for (const auto& row : QJsonDocument::fromJson(body).array())
            stored.insert(row.toObject().value(u"id"_s).toString());
        for (const QString& id : kept)
            QVERIFY2(stored.contains(id), qPrintable(id + u" was acknowledged and lost"_s));
        // A normal stop for the second server, since this test needs nothing from its shutdown.
        second.process->terminate();
        second.process->waitForFinished(10'000);
    }

    // An object overwritten again and again (the school's logo has one fixed name) and the server
    // killed at any moment: after each restart the object is one whole version, as its row describes
    // it, and no older than the last overwrite acknowledged.
    void overwritesSurviveKills() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString data = folder.filePath(u"data"_s);
        const QString created =
            run({u"create-school"_s, u"--data"_s, data, u"--name"_s, u"Scuola"_s, u"--admin-email"_s,
                 u"admin@scuola.it"_s, u"--admin-password"_s, u"secret-password"_s});
        const QString schoolId = QRegularExpression(u"created, id (\\S+)"_s).match(created).captured(1);
        QVERIFY2(!schoolId.isEmpty(), qPrintable(created));
        const QByteArray apiKey = QRegularExpression(u"SUPABASE_ANON_KEY=(\\S+)"_s)
                                      .match(run({u"keys"_s, u"--data"_s, data}))
                                      .captured(1)
                                      .toLatin1();
        // Uploads go to this path; reads use the public path built separately below.
        const QString object = u"/storage/v1/object/avatars/logo_"_s + schoolId + u".png"_s;
        // Version n: its number first, a length and a type of its own.
        const auto bytesOf = [](int n) {
            // Example: n = 3 gives "v3:" followed by 2000 + 37·3 = 2111 bytes of 'd'. Each version
            // has its own length and fill byte, so a truncated or mixed object cannot equal any
            // bytesOf(n).
            return u"v%1:"_s.arg(n).toLatin1() + QByteArray(2000 + 37 * n, char('a' + n % 26));
        };
        const auto typeOf = [](int n) {
            // Odd versions are sent as jpeg and even ones as png, so a row left describing another
            // version shows up as a content-type mismatch.
            return n % 2 ? QByteArrayLiteral("image/jpeg") : QByteArrayLiteral("image/png");
        };

        QNetworkAccessManager manager;
        // -1 means no overwrite has been acknowledged yet, which skips the check on the first
        // start.
        int lastAcknowledged = -1;
        int next = 0;
        constexpr int kKills = 25;
        // Rounds 0 to 25 start the server 26 times; the last round only verifies and then stops
        // it.
        for (int kill = 0; kill <= kKills; ++kill) {
            Served served = serve(data);
            QVERIFY(!served.baseUrl.isEmpty());
            int status = 0;
            const QByteArray session = waitFor(
                manager.post(apiRequest(served.baseUrl + u"/auth/v1/token?grant_type=password"_s, apiKey, {}),
                             R"({"email":"admin@scuola.it","password":"secret-password"})"),
                &status);
            QCOMPARE(status, 200);
            const QByteArray token =
                QJsonDocument::fromJson(session)[u"access_token"_s].toString().toLatin1();

            if (lastAcknowledged >= 0) {
                QNetworkReply* reply = manager.get(apiRequest(
                    served.baseUrl + u"/storage/v1/object/public/avatars/logo_"_s + schoolId + u".png"_s,
                    apiKey, {}));
                // Waits for the reply to finish before reading the header; waitFor then returns
                // the body of an already finished reply.
                const QByteArray type = [&] {
                    QEventLoop loop;
                    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                    if (!reply->isFinished()) loop.exec();
                    return reply->rawHeader("content-type");
                }();
                const QByteArray body = waitFor(reply, &status);
                QCOMPARE(status, 200);
                // A body without the "v<n>:" prefix parses as version 0 and then fails the
                // whole-version comparison.
                const int version = QRegularExpression(u"^v(\\d+):"_s)
                                        .match(QString::fromLatin1(body.left(12)))
                                        .captured(1)
                                        .toInt();
                QVERIFY2(body == bytesOf(version), qPrintable(u"kill %1: a half object"_s.arg(kill)));
                QCOMPARE(type, typeOf(version));
                // A served version above lastAcknowledged is allowed, because a write can be
                // committed before its reply is lost to the kill.
                QVERIFY2(version >= lastAcknowledged,
                         qPrintable(u"kill %1: version %2 acknowledged, %3 served"_s.arg(kill)
                                        .arg(lastAcknowledged)
                                        .arg(version)));
            }
            if (kill == kKills) {
                served.process->terminate();
                served.process->waitForFinished(10'000);
                break;
            }

            // Overwrites one after the other; the kill comes after a few, at a moment of its own.
            QEventLoop loop;
            // Held in std::function so the lambda can start the next overwrite from its own reply,
            // giving one overwrite in flight at a time.
            std::function<void()> overwrite = [&] {
                const int n = next++;
                QNetworkRequest request = apiRequest(served.baseUrl + object, apiKey, token);
                request.setRawHeader("content-type", typeOf(n));
                request.setRawHeader("x-upsert", "true");
                QNetworkReply* reply = manager.post(request, bytesOf(n));
                connect(reply, &QNetworkReply::finished, &loop, [&, reply, n] {
                    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                        lastAcknowledged = std::max(lastAcknowledged, n);
                    reply->deleteLater();
                    // The chain ends once the process has stopped, so no request goes to a dead
                    // server.
                    if (served.process->state() == QProcess::Running) overwrite();
                });
            };
            overwrite();
            // The kill delay moves between 20 and 59 ms: kill 5 gives 20 + 35 = 55 ms, and kill 6
            // gives 20 + 42 % 40 = 22 ms.
            QTimer::singleShot(20 + (kill * 7) % 40, &loop, &QEventLoop::quit);
            loop.exec();
            served.process->kill(); // SIGKILL
            QVERIFY(served.process->waitForFinished(10'000));
            // Delivers the failed reply of the last overwrite; its callback sees the process
            // stopped and ends the chain.
            QCoreApplication::processEvents(); // the last replies fail now, with the server gone
        }
        // Requires an acknowledged version numbered above 25, so the rounds are not passing with
        // almost no overwrites.
        QVERIFY2(lastAcknowledged > kKills,
                 qPrintable(u"only %1 overwrites acknowledged"_s.arg(lastAcknowledged)));
    }
};

PIMBROOK_TEST_CLASS(DurabilityTest)
#include "test_durability.moc"
