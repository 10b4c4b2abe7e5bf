#include "server_process.h"
#include "test_registry.h"
#include "tls/tls_identity.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using serverprocess::apiRequest;
using serverprocess::Served;
using serverprocess::waitFor;

namespace {

struct Answer {
    int status = 0;
    QByteArray body;
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
};

// One signed-in administrator of a served folder, talking to it over HTTP.
class Office {
public:
    Office(const QString& baseUrl, QByteArray apiKey)
        : m_baseUrl(baseUrl)
        , m_apiKey(std::move(apiKey)) {}

    Answer send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                const QByteArray& contentType = "application/json", bool withToken = true) {
        QNetworkRequest request = apiRequest(m_baseUrl + path, m_apiKey, withToken ? m_token : QByteArray());
        request.setRawHeader("content-type", contentType);
        request.setRawHeader("x-upsert", "true");
        Answer answer;
        answer.body = waitFor(m_manager.sendCustomRequest(request, method, body), &answer.status);
        return answer;
    }
    Answer signIn() {
        const Answer answer =
            send("POST", u"/auth/v1/token?grant_type=password"_s,
                 R"({"email":"admin@scuola.it","password":"secret-password"})", "application/json", false);
        if (answer.status == 200) m_token = answer.object().value(u"access_token"_s).toString().toLatin1();
        return answer;
    }
    Answer upload(const QString& bucket, const QString& path, const QByteArray& bytes) {
        return send("POST", u"/storage/v1/object/%1/%2"_s.arg(bucket, path), bytes, "application/pdf");
    }
    Answer remove(const QString& bucket, const QString& path) {
        return send("DELETE", u"/storage/v1/object/"_s + bucket,
                    QJsonDocument(QJsonObject{{u"prefixes"_s, QJsonArray{path}}}).toJson());
    }
    Answer read(const QString& bucket, const QString& path) {
        return send("GET", u"/storage/v1/object/public/%1/%2"_s.arg(bucket, path));
    }
    QString schoolId() {
        return QJsonDocument::fromJson(send("GET", u"/rest/v1/profiles?select=school_id"_s).body)
            .array()
            .at(0)[u"school_id"_s]
            .toString();
    }
    QNetworkAccessManager& manager() { return m_manager; }
    QByteArray token() const { return m_token; }

private:
    QString m_baseUrl;
    QByteArray m_apiKey;
    QByteArray m_token;
    QNetworkAccessManager m_manager;
};

QString storageCode(const Answer& answer) {
    return answer.object().value(u"statusCode"_s).toString() + u' ' +
           answer.object().value(u"code"_s).toString();
}

QByteArray classRow(const QString& id, const QString& schoolId, qsizetype nameLength) {
    return QJsonDocument(QJsonObject{{u"id"_s, id},
                                     {u"school_id"_s, schoolId},
                                     {u"name"_s, QString(nameLength, u'a')},
                                     {u"color"_s, 1}})
        .toJson(QJsonDocument::Compact);
}

// (bucket, path) of every object row of a copied data folder.
QList<QPair<QString, QString>> objectRows(const QString& data) {
    QList<QPair<QString, QString>> rows;
    const QString name = u"copy-"_s + data;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(QDir(data).filePath(u"pimbrook.db"_s));
        if (db.open()) {
            QSqlQuery q(u"SELECT bucket, path FROM storage_objects"_s, db);
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1).toString()});
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// The server as a school runs it on its office PC, tried the way its network and its disk will try it.
class ServerOperationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { m_folder.reset(); }

    // Sockets opened and left silent are bounded per address and in all, the oldest giving way, so a new
    // client is answered at once whoever keeps them open.
    void silentTlsSocketsHoldUpNoClient_data() {
        QTest::addColumn<int>("sockets");
        QTest::addColumn<int>("addresses");
        QTest::newRow("200 from the client's own address") << 200 << 1;
        QTest::newRow("40 from 40 addresses") << 40 << 40;
        QTest::newRow("1,200 from 100 addresses") << 1200 << 100;
    }
    void silentTlsSocketsHoldUpNoClient() {
        QFETCH(int, sockets);
        QFETCH(int, addresses);
        Served served = serverprocess::serve(data(), {u"--tls"_s});
        QVERIFY(served.baseUrl.startsWith(u"https://"_s));
        const quint16 port = quint16(QUrl(served.baseUrl).port());

        std::vector<std::unique_ptr<QTcpSocket>> silent;
        for (int i = 0; i < sockets; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            const QString from = addresses == 1 ? u"127.0.0.1"_s : u"127.0.1.%1"_s.arg(1 + i % addresses);
            QVERIFY(socket->bind(QHostAddress(from)));
            socket->connectToHost(QHostAddress::LocalHost, port);
            silent.push_back(std::move(socket));
        }
        for (const auto& socket : silent)
            QVERIFY(socket->state() == QAbstractSocket::ConnectedState || socket->waitForConnected(5000));
        QTest::qWait(300); // the server has taken them all in

        QElapsedTimer answered;
        answered.start();
        QSslSocket client;
        client.setPeerVerifyMode(QSslSocket::VerifyNone);
        client.connectToHostEncrypted(u"127.0.0.1"_s, port);
        QVERIFY(client.waitForEncrypted(5000));
        client.write("GET /health HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n\r\n");
        QByteArray answer;
        while (!answer.contains("\r\n\r\n") && client.waitForReadyRead(5000))
            answer += client.readAll();
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        QVERIFY2(answered.elapsed() < 1000, qPrintable(u"answered after %1 ms"_s.arg(answered.elapsed())));

        // What the sockets still hold, well before they time out: at most 128 per address and 1,024 in all
        // (the client's own connection is one of them until it has gone).
        const auto open = [&] {
            return std::count_if(silent.begin(), silent.end(), [](const auto& socket) {
                return socket->state() == QAbstractSocket::ConnectedState;
            });
        };
        const int bound = qMin(qMin(128 * addresses, 1024), sockets);
        QTRY_VERIFY2_WITH_TIMEOUT(open() <= bound, qPrintable(u"%1 still open"_s.arg(open())), 3000);
        QVERIFY2(open() >= bound - 1, qPrintable(u"only %1 still open"_s.arg(open())));
    }

    // Backups taken while objects are overwritten: each copy serves every object its rows name. Backups
    // of one folder get names of their own, however close together, and --keep 2 keeps the newest two.
    void backupsDuringOverwritesServeEveryObject() {
        const QString schoolId = serverprocess::createSchool(data());
        QVERIFY(!schoolId.isEmpty());
        const QByteArray key = serverprocess::anonKey(data());
        Served served = serverprocess::serve(data());
        Office office(served.baseUrl, key);
        QCOMPARE(office.signIn().status, 200);

        // Thirty documents of 300 kB and the school's logo, each version self-describing.
        QStringList paths{u"logo_%1.png"_s.arg(schoolId)};
        for (int i = 0; i < 30; ++i)
            paths.append(u"%1/%2.pdf"_s.arg(schoolId).arg(1000 + i));
        const auto bucketOf = [](const QString& path) {
            return path.startsWith(u"logo_"_s) ? u"avatars"_s : u"documents"_s;
        };
        const auto bytesOf = [](const QString& path, int version) {
            const QByteArray head = (path + u":v%1:"_s.arg(version)).toUtf8();
            return head + QByteArray(300'000, char('a' + version % 26));
        };
        for (const QString& path : paths)
            QCOMPARE(office.upload(bucketOf(path), path, bytesOf(path, 0)).status, 200);

        // Overwrites one after another, round the objects, for as long as the backups run.
        bool overwriting = true;
        int next = 0;
        QEventLoop settled;
        std::function<void()> overwrite = [&] {
            if (!overwriting) {
                settled.quit();
                return;
            }
            const int n = next++;
            const QString path = paths.at(n % paths.size());
            QNetworkRequest request =
                apiRequest(served.baseUrl + u"/storage/v1/object/%1/%2"_s.arg(bucketOf(path), path), key,
                           office.token());
            request.setRawHeader("content-type", "application/pdf");
            request.setRawHeader("x-upsert", "true");
            QNetworkReply* reply = office.manager().post(request, bytesOf(path, 1 + n / paths.size()));
            connect(reply, &QNetworkReply::finished, this, [&, reply] {
                reply->deleteLater();
                overwrite();
            });
        };
        overwrite();

        const QString backups = m_folder->filePath(u"backups"_s);
        QStringList written;
        QString removed;
        // Four backups at least, and more while the overwrites have not yet gone round every object (a busy
        // machine uploads slower than it copies).
        for (int round = 0; round < 4 || (next <= paths.size() && round < 40); ++round) {
            QProcess backup;
            backup.start(serverprocess::program(),
                         {u"backup"_s, u"--data"_s, data(), u"--into"_s, backups, u"--keep"_s, u"2"_s});
            QEventLoop finished;
            connect(&backup, &QProcess::finished, &finished, &QEventLoop::quit);
            finished.exec();
            const QString out = QString::fromUtf8(backup.readAllStandardOutput());
            QVERIFY2(backup.exitCode() == 0, backup.readAllStandardError().constData());
            written.append(QRegularExpression(u"backup written to (\\S+)"_s).match(out).captured(1));
            removed += out.section(u'\n', 1);
        }
        overwriting = false;
        settled.exec();
        QVERIFY2(next > paths.size(), qPrintable(u"only %1 overwrites"_s.arg(next)));

        // A name each; the later backups removed the first two; the newest two and nothing else are left.
        const qsizetype made = written.size();
        QCOMPARE(QSet<QString>(written.begin(), written.end()).size(), made);
        QVERIFY2(removed.contains(u"removed the older backup "_s + written.at(0)), qPrintable(removed));
        QVERIFY2(removed.contains(u"removed the older backup "_s + written.at(1)), qPrintable(removed));
        // As sets: a listing by name puts a same-second "…-10" before "…-9".
        const QStringList left = QDir(backups).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(QSet<QString>(left.begin(), left.end()),
                 (QSet<QString>{QFileInfo(written.at(made - 2)).fileName(),
                                QFileInfo(written.at(made - 1)).fileName()}));
        served.stop();

        for (const QString& copy : written.mid(made - 2)) {
            const auto rows = objectRows(copy);
            QCOMPARE(rows.size(), paths.size());
            Served onCopy = serverprocess::serve(copy);
            QVERIFY(!onCopy.baseUrl.isEmpty());
            Office reader(onCopy.baseUrl, key);
            for (const auto& [bucket, path] : rows) {
                const Answer object = reader.read(bucket, path);
                QVERIFY2(object.status == 200, qPrintable(copy + u": "_s + path + u" not served"_s));
                const int version = QRegularExpression(u":v(\\d+):"_s)
                                        .match(QString::fromUtf8(object.body.left(300)))
                                        .captured(1)
                                        .toInt();
                QVERIFY2(object.body == bytesOf(path, version),
                         qPrintable(path + u": not a whole version"_s));
            }
        }
    }

    // Backups cut off (a power cut during the nightly timer) leave their ".partial" folders: the next
    // --keep removes them, but never the one a backup still running is writing. The object file is made a
    // pipe, so that a backup stops on it for as long as the test wants.
    void interruptedBackupsAreRemovedByKeep() {
        const QString schoolId = serverprocess::createSchool(data());
        const QByteArray key = serverprocess::anonKey(data());
        {
            Served served = serverprocess::serve(data());
            Office office(served.baseUrl, key);
            QCOMPARE(office.signIn().status, 200);
            QCOMPARE(office.upload(u"documents"_s, schoolId + u"/1.pdf"_s, "a document").status, 200);
        }
        QDirIterator files(data() + u"/storage/documents"_s, {u"*.v"_s}, QDir::Files,
                           QDirIterator::Subdirectories);
        QVERIFY(files.hasNext());
        const QString object = files.next();

        const QString backups = m_folder->filePath(u"backups"_s);
        const QStringList into{u"backup"_s, u"--data"_s, data(), u"--into"_s, backups};
        const QStringList keep3 = into + QStringList{u"--keep"_s, u"3"_s};
        QStringList whole;
        const auto written = [](const QString& out) {
            return QRegularExpression(u"backup written to (\\S+)"_s).match(out).captured(1);
        };
        for (int i = 0; i < 3; ++i) {
            const serverprocess::Finished made = serverprocess::run(into);
            QCOMPARE(made.code, 0);
            whole.append(written(made.out));
        }

        QVERIFY(QFile::rename(object, object + u".real"_s));
        QCOMPARE(::mkfifo(QFile::encodeName(object).constData(), 0600), 0);
        const auto partials = [&] {
            return QDir(backups).entryList({u"*.partial"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
        };
        // Started, and stopped on the object's pipe; `partial` is the folder it writes.
        const auto startStopped = [&](const QStringList& arguments, QString* partial) {
            auto backup = std::make_unique<QProcess>();
            const QStringList before = partials();
            backup->start(serverprocess::program(), arguments);
            [&] { QTRY_COMPARE_WITH_TIMEOUT(partials().size(), before.size() + 1, 10'000); }();
            for (const QString& name : partials())
                if (!before.contains(name)) *partial = backups + u'/' + name;
            [&] {
                QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(*partial + u"/storage/documents"_s), 10'000);
            }();
            QTest::qWait(100);
            return backup;
        };
        for (int i = 0; i < 3; ++i) {
            QString partial;
            const auto killed = startStopped(into, &partial);
            killed->kill();
            QVERIFY(killed->waitForFinished(10'000));
        }
        QCOMPARE(partials().size(), 3);
        QString runningPartial;
        const auto running = startStopped(keep3, &runningPartial);
        QVERIFY(running->state() == QProcess::Running);

        // The pipe goes aside, the object comes back: a backup beside the running one finishes.
        QVERIFY(QFile::rename(object, object + u".pipe"_s));
        QVERIFY(QFile::rename(object + u".real"_s, object));
        const serverprocess::Finished beside = serverprocess::run(keep3);
        QCOMPARE(beside.code, 0);
        QCOMPARE(beside.out.count(u"removed the unfinished backup "_s), 3);
        QVERIFY2(!beside.out.contains(runningPartial), qPrintable(beside.out));
        QVERIFY2(beside.out.contains(u"removed the older backup "_s + whole.at(0)), qPrintable(beside.out));
        QCOMPARE(partials(), QStringList{QFileInfo(runningPartial).fileName()});

        // The running one goes on to its end, and keeps the newest three.
        const int pipe = ::open(QFile::encodeName(object + u".pipe"_s).constData(), O_WRONLY | O_NONBLOCK);
        QVERIFY(pipe >= 0);
        QCOMPARE(::write(pipe, "a document", 10), 10);
        ::close(pipe);
        QVERIFY(running->waitForFinished(30'000));
        QCOMPARE(running->exitCode(), 0);
        const QString last = written(QString::fromUtf8(running->readAllStandardOutput()));
        QCOMPARE(last, runningPartial.chopped(8));

        const QStringList left = QDir(backups).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(QSet<QString>(left.begin(), left.end()),
                 (QSet<QString>{QFileInfo(whole.at(2)).fileName(), QFileInfo(last).fileName(),
                                QFileInfo(written(beside.out)).fileName()}));
        for (const QString& copy : left)
            QCOMPARE(objectRows(QDir(backups).filePath(copy)).size(), 1);
    }

    // The school's limits: a size per bucket, a quota for the school's files, names that leave room for
    // the version suffix; then a disk below the minimum free space (more asked than any disk has): uploads
    // and large writes refused in words the app reads, sign-in, sign-out, deletes and small writes go on.
    void storageLimitsAndALowDisk() {
        QVERIFY(!serverprocess::createSchool(data()).isEmpty());
        const QByteArray key = serverprocess::anonKey(data());
        {
            Served served = serverprocess::serve(data(), {u"--school-quota-bytes"_s, u"300000"_s});
            Office office(served.baseUrl, key);
            QCOMPARE(office.signIn().status, 200);
            const QString school = office.schoolId();

            // A child photo over the avatars' 10 MiB, though under the server's 50 MiB.
            const Answer photo =
                office.upload(u"avatars"_s, u"child_1.jpg"_s, QByteArray(10 * 1024 * 1024 + 1, 'p'));
            QCOMPARE(photo.status, 400);
            QCOMPARE(storageCode(photo), u"413 EntityTooLarge"_s);

            // The last segment's bytes: 220 fit beside the suffix, 221 to 256 are refused, none with a 500.
            for (const int length : {220, 221, 255, 256}) {
                const QString name = school + u'/' + QString(length - 4, u'7') + u".pdf"_s;
                const Answer stored = office.upload(u"documents"_s, name, "x");
                if (length == 220) {
                    QCOMPARE(stored.status, 200);
                    QCOMPARE(office.read(u"documents"_s, name).body, "x");
                    continue;
                }
                QVERIFY2(stored.status == 400, qPrintable(u"%1 bytes: %2"_s.arg(length).arg(stored.status)));
                QCOMPARE(stored.object().value(u"code"_s).toString(), u"InvalidKey"_s);
                if (length < 256)
                    QCOMPARE(stored.object().value(u"message"_s).toString(),
                             u"Object name too long: at most 220 bytes after the last '/'"_s);
            }

            // The quota counts the school's objects; an overwrite counts only what it adds.
            const QString first = school + u"/1.pdf"_s;
            QCOMPARE(office.upload(u"documents"_s, first, QByteArray(200'000, 'a')).status, 200);
            const Answer over = office.upload(u"documents"_s, school + u"/2.pdf"_s, QByteArray(100'000, 'b'));
            QCOMPARE(storageCode(over), u"413 QuotaExceeded"_s);
            QCOMPARE(office.upload(u"documents"_s, first, QByteArray(290'000, 'c')).status, 200);
            QCOMPARE(office.remove(u"documents"_s, first).status, 200);
            QCOMPARE(office.upload(u"documents"_s, school + u"/2.pdf"_s, QByteArray(100'000, 'b')).status,
                     200);
        }

        Served low = serverprocess::serve(data(), {u"--min-free-bytes"_s, u"1125899906842624"_s});
        Office office(low.baseUrl, key);
        QCOMPARE(office.signIn().status, 200);
        const QString school = office.schoolId();
        const Answer upload = office.upload(u"documents"_s, school + u"/3.pdf"_s, "x");
        QCOMPARE(upload.status, 400);
        QCOMPARE(storageCode(upload), u"507 InsufficientStorage"_s);
        QVERIFY(office.upload(u"documents"_s, school + u"/3.pdf"_s, "x")
                    .object()
                    .value(u"message"_s)
                    .toString()
                    .contains(u"nearly full"_s));
        const Answer large =
            office.send("POST", u"/rest/v1/school_classes"_s, classRow(u"K-large"_s, school, 70'000));
        QCOMPARE(large.status, 507);
        QCOMPARE(large.object().value(u"code"_s).toString(), u"53100"_s);
        QCOMPARE(office.send("POST", u"/rest/v1/school_classes"_s, classRow(u"K-small"_s, school, 10)).status,
                 201);
        const Answer removed = office.remove(u"documents"_s, school + u"/2.pdf"_s);
        QCOMPARE(removed.status, 200);
        QCOMPARE(QJsonDocument::fromJson(removed.body).array().size(), 1);
        QCOMPARE(office.read(u"documents"_s, school + u"/2.pdf"_s).status, 400);
        QCOMPARE(office.send("POST", u"/auth/v1/logout"_s).status, 204);
        QCOMPARE(office.signIn().status, 200);
    }

    // A disk really full, on a small file system of its own (a user namespace's tmpfs): the server
    // gives up its reserve, and people still sign in, out and free space; uploads wait until there is
    // room again. So too for a server started on a disk already below its minimum: it says so, and holds
    // its reserve all the same.
    void aFullDiskStillLetsPeopleIn_data() {
        QTest::addColumn<int>("minFreeMiB"); // of a disk of 100 MiB
        QTest::newRow("started with room") << 8;
        QTest::newRow("started below its minimum") << 200;
    }
    void aFullDiskStillLetsPeopleIn() {
        QFETCH(int, minFreeMiB);
        const bool startedLow = minFreeMiB > 100;
        const QString disk = m_folder->filePath(u"disk"_s);
        QVERIFY(QDir().mkpath(disk));
        const QString script = uR"(mount -t tmpfs -o size=100m tmpfs "$1" || exit 3
"$2" create-school --data "$1/data" --name Scuola --admin-email admin@scuola.it \
  --admin-password secret-password >/dev/null && "$2" keys --data "$1/data" &&
exec "$2" serve --data "$1/data" --host 127.0.0.1 --port 0 --min-free-bytes "$3")"_s;
        const QString errors = m_folder->filePath(u"serve.err"_s);
        Served served =
            serverprocess::start(u"unshare"_s,
                                 {u"-rm"_s, u"sh"_s, u"-c"_s, script, u"sh"_s, disk, serverprocess::program(),
                                  QString::number(qint64(minFreeMiB) << 20)},
                                 errors);
        if (served.baseUrl.isEmpty()) QSKIP("no user namespace here to make a small file system in");
        // The server's view of the small disk, from outside its namespace.
        const QString root = u"/proc/%1/root%2"_s.arg(served.process->processId()).arg(disk);
        const QString reserve = root + u"/data/space_reserve"_s;
        QCOMPARE(QFileInfo(reserve).size(), 32LL << 20);
        QFile log(errors);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(
            log.readAll().contains("less than the minimum of 200 MiB: uploads and large writes are refused"),
            startedLow);

        const QByteArray key =
            QRegularExpression(u"SUPABASE_ANON_KEY=(\\S+)"_s).match(served.printed).captured(1).toLatin1();
        Office office(served.baseUrl, key);
        QCOMPARE(office.signIn().status, 200);
        const QString school = office.schoolId();
        QCOMPARE(office.upload(u"documents"_s, school + u"/1.pdf"_s, QByteArray(500'000, 'a')).status,
                 startedLow ? 400 : 200);
        QCOMPARE(office.send("POST", u"/rest/v1/school_classes"_s, classRow(u"K0"_s, school, 10)).status,
                 201);

        // Another program fills the disk.
        QFile filler(root + u"/filler"_s);
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(1 << 20, 'f');
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
        filler.close();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(reserve), 5000);

        for (int i = 0; i < 5; ++i)
            QCOMPARE(office.signIn().status, 200);
        QCOMPARE(office.send("POST", u"/auth/v1/logout"_s).status, 204);
        QCOMPARE(office.signIn().status, 200);
        QCOMPARE(storageCode(office.upload(u"documents"_s, school + u"/2.pdf"_s, "x")),
                 u"507 InsufficientStorage"_s);
        QCOMPARE(office.send("POST", u"/rest/v1/school_classes"_s, classRow(u"K1"_s, school, 10)).status,
                 201);
        QCOMPARE(office.send("DELETE", u"/rest/v1/school_classes?id=eq.K0"_s).status, 204);
        QCOMPARE(QJsonDocument::fromJson(office.send("GET", u"/rest/v1/school_classes?select=id"_s).body)
                     .array()
                     .size(),
                 1);
        if (!startedLow) {
            QCOMPARE(QJsonDocument::fromJson(office.remove(u"documents"_s, school + u"/1.pdf"_s).body)
                         .array()
                         .size(),
                     1);
        }

        // Space freed: the reserve is taken again, and uploads go once over the minimum.
        QVERIFY(QFile::remove(filler.fileName()));
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(reserve).size(), 32LL << 20, 5000);
        QCOMPARE(office.upload(u"documents"_s, school + u"/2.pdf"_s, "x").status, startedLow ? 400 : 200);
    }

    // One server per data folder: a second one says which process holds it. The commands the README
    // runs beside a live server (keys, backup) leave its working files alone; only its next start clears
    // what an interrupted run left.
    void oneServerPerFolderAndCommandsLeaveItsFilesAlone() {
        QVERIFY(!serverprocess::createSchool(data()).isEmpty());
        Served first = serverprocess::serve(data());
        QVERIFY(!first.baseUrl.isEmpty());
        const serverprocess::Finished second =
            serverprocess::run({u"serve"_s, u"--data"_s, data(), u"--port"_s, u"0"_s});
        QCOMPARE(second.code, 1);
        QVERIFY2(second.err.contains(
                     u"another pimbrook-server (process %1) is serving"_s.arg(first.process->processId())),
                 qPrintable(second.err));

        const QString inFlight = data() + u"/storage/.uploads/a1B2c3"_s;
        const QString unnamed = data() + u"/storage/documents/S/1.pdf.0123456789abcdef0123456789abcdef.v"_s;
        writeFile(inFlight, "half an upload");
        QVERIFY(QDir().mkpath(QFileInfo(unnamed).path()));
        writeFile(unnamed, "a version no row names");
        QFile old(unnamed);
        QVERIFY(old.open(QIODevice::ReadWrite));
        QVERIFY(
            old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        old.close();

        QCOMPARE(
            serverprocess::run({u"keys"_s, u"--data"_s, data(), u"--url"_s, u"https://127.0.0.1:54321"_s})
                .code,
            0);
        QCOMPARE(
            serverprocess::run({u"backup"_s, u"--data"_s, data(), u"--into"_s, m_folder->filePath(u"b"_s)})
                .code,
            0);
        QVERIFY(QFile::exists(inFlight));
        QVERIFY(QFile::exists(unnamed));

        first.stop();
        Served again = serverprocess::serve(data());
        QVERIFY(!again.baseUrl.isEmpty());
        QVERIFY(!QFile::exists(inFlight));
        QVERIFY(!QFile::exists(unnamed));
    }

    // A certificate expired or ending within 30 days: `serve` and `keys` say so, and how to renew it.
    void certificatesNearTheirEndAreWarnedAbout_data() {
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<bool>("own"); // --tls-cert/--tls-key, else the data folder's own
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("renewal");
        QTest::newRow("own, expired")
            << -3 << true << u"warning: the TLS certificate expired on "_s << u"renew it"_s;
        QTest::newRow("own, 10 days left")
            << 10 << true << u"warning: the TLS certificate expires on "_s << u"renew it"_s;
        QTest::newRow("the folder's, 10 days left")
            << 10 << false << u"warning: the TLS certificate expires on "_s
            << u"tls away and start it again"_s;
        QTest::newRow("own, a year left") << 365 << true << QString() << QString();
    }
    void certificatesNearTheirEndAreWarnedAbout() {
        QFETCH(int, daysLeft);
        QFETCH(bool, own);
        QFETCH(QString, warning);
        QFETCH(QString, renewal);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto [certificate, privateKey] =
            server::makeSelfSigned(u"scuola"_s, now.addDays(-400), now.addDays(daysLeft));
        const QString folder = own ? m_folder->path() : data() + u"/tls"_s;
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + u"/certificate.pem"_s, certificate);
        writeFile(folder + u"/key.pem"_s, privateKey);
        const QStringList files = own ? QStringList{u"--tls-cert"_s, folder + u"/certificate.pem"_s,
                                                    u"--tls-key"_s, folder + u"/key.pem"_s}
                                      : QStringList();

        const serverprocess::Finished keys = serverprocess::run(
            QStringList{u"keys"_s, u"--data"_s, data(), u"--url"_s, u"https://127.0.0.1:54321"_s} + files);
        QCOMPARE(keys.code, 0);
        const QString errors = m_folder->filePath(u"serve.err"_s);
        Served served = serverprocess::serve(data(), QStringList{u"--tls"_s} + files, errors);
        QVERIFY(served.baseUrl.startsWith(u"https://"_s));
        served.stop();
        QFile serveErrors(errors);
        QVERIFY(serveErrors.open(QIODevice::ReadOnly));
        const QString serveErr = QString::fromUtf8(serveErrors.readAll());
        for (const QString& err : {keys.err, serveErr}) {
            if (warning.isEmpty()) {
                QVERIFY2(!err.contains(u"warning"_s), qPrintable(err));
                continue;
            }
            QVERIFY2(err.contains(warning + now.addDays(daysLeft).toString(u"yyyy-MM-dd"_s)),
                     qPrintable(err));
            QVERIFY2(err.contains(renewal), qPrintable(err));
        }
    }

private:
    QString data() const { return m_folder->filePath(u"data"_s); }
    std::unique_ptr<QTemporaryDir> m_folder;
};

PIMBROOK_TEST_CLASS(ServerOperationsTest)
#include "test_server_operations.moc"
