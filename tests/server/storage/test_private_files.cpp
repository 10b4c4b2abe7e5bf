#include "test_registry.h"
#include "test_server.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;

// Qt reports the owner's bits twice (as owner and as user); only the owner ones are compared.
QFileDevice::Permissions permissionsOf(const QString& path) {
    return QFile::permissions(path) &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

// Everything the server keeps in its data folder is readable by its own user alone: the
// database with its journal files, the secret, the stored objects and their folders.
class PrivateFilesTest : public QObject {
    Q_OBJECT

    // Every file and folder below the data folder whose permissions are not owner-only.
    static QStringList loose(const QString& dataDir) {
        QStringList found;
        QDirIterator it(dataDir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileDevice::Permissions wanted = it.fileInfo().isDir() ? kOwnerFolder : kOwnerFile;
            if (permissionsOf(path) != wanted) found.append(QDir(dataDir).relativeFilePath(path));
        }
        return found;
    }

private Q_SLOTS:
    void everythingIsOwnerOnly() {
        testsupport::TestServer server;
        const QString school = server.createSchool(u"Scuola Riservata"_s);
        const auto admin = server.createUser(school, u"ADMIN"_s, u"admin@riservata.it"_s);
        auto headers = server.headersFor(server.signIn(admin));
        headers.removeIf([](const auto& h) { return h.first == "content-type"; });
        headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("image/jpeg")});
        const QString path = u"/storage/v1/object/daily_events_media/activities/%1/ev_1740990000000.jpg"_s;
        const auto upload = server.send("POST", path.arg(school), headers,
                                        QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(100, 'x'));
        QCOMPARE(upload.status, 200);

        const QString dataDir = server.dataDir();
        for (const QString& name : {u"pimbrook.db"_s, u"pimbrook.db-wal"_s, u"pimbrook.db-shm"_s})
            QVERIFY2(QFile::exists(dataDir + u'/' + name), qPrintable(name));
        QVERIFY2(QDir(dataDir + u"/storage/daily_events_media/activities/"_s + school).exists(),
                 "no object folder");
        const QStringList found = loose(dataDir);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u", "_s)));
    }

    // A data folder left with looser permissions by an earlier version is narrowed at start.
    void looseDatabaseIsNarrowedAtStart() {
        testsupport::TestServer server;
        const QString database = server.dataDir() + u"/pimbrook.db"_s;
        const auto loosened = kOwnerFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        for (const QString& path : {database, database + u"-wal"_s, database + u"-shm"_s})
            QVERIFY(QFile::setPermissions(path, loosened));
        server.restart();
        for (const QString& path : {database, database + u"-wal"_s, database + u"-shm"_s})
            QCOMPARE(permissionsOf(path), kOwnerFile);
    }
};

PIMBROOK_TEST_CLASS(PrivateFilesTest)
#include "test_private_files.moc"
