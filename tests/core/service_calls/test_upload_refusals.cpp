// Why a picked file was not stored, said with its name: the app's own checks before anything is read,
// the server's refusals for want of space, and large files sent in pieces while the event loop turns.

#include "server_test.h"
#include "services/data/upload_refusal.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace testsupport;

namespace {

// Takes the second field of /proc/self/statm, the resident page count, assumes 4096-byte pages and
// converts to MiB. It returns -1 when the file can't be opened.
double residentMb() {
    QFile status(u"/proc/self/statm"_s);
    if (!status.open(QIODevice::ReadOnly)) return -1;
    return status.readAll().split(' ').value(1).toDouble() * 4096 / (1 << 20);
}

// The longest pause between the ticks of a 10 ms timer while it runs.
class LoopWatch {
public:
    // Each tick records the gap since the previous one and restarts the clock. Ticks arrive only
    // while the event loop runs, so a blocked loop shows up as one long gap.
    LoopWatch() {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
            ++m_ticks;
        });
        m_timer.start(10);
    }
    // Also counts the time since the last tick, so a loop blocked right up to the check is
    // measured too: ticks every 10 ms, then 600 ms blocked, gives 600.
    qint64 longestPauseMs() const { return std::max(m_longest, m_clock.elapsed()); }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

} // namespace

// Most tests use the educator client that init signs in on the shared server; the two that need
// special limits build their own TestServer and client for that row only.
class UploadRefusalsTest : public ServerTest {
    Q_OBJECT

    QTemporaryDir m_files;

    // Sparse: its size without its bytes on disk.
    QString sizedFile(const QString& name, qint64 bytes, const QByteArray& start = "%PDF-1.4\n") {
        const QString path = m_files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(name));
        file.write(start);
        if (!file.resize(bytes)) qFatal("cannot size %s", qPrintable(name));
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_files.isValid());
        startServer();
    }
    void init() {
        newClient();
        signInAs(m_school->educator);
    }
    void cleanup() { dropClient(); }

    // For the quota and free-space columns, zero means the check is off. Rows whose three server
    // settings are all zero are refused by the app before anything is sent.
    void refusalsNameTheFile_data() {
        QTest::addColumn<qint64>("maxObjectBytes"); // 0: the server's default
        QTest::addColumn<qint64>("schoolQuotaBytes");
        QTest::addColumn<qint64>("minFreeBytes");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bytes"); // -1: no such file
        QTest::addColumn<bool>("asPhoto");
        QTest::addColumn<QString>("expected");
        const qint64 mib = 1024 * 1024;
        QTest::newRow("over the bucket's limit: refused before sending")
            << 0LL << 0LL << 0LL << u"school_documents"_s << u"circolare.pdf"_s << 21 * mib << false
            << u"circolare.pdf è troppo grande per essere caricato: il limite è 20 MB."_s;
        QTest::newRow("past the server's body limit too")
            << 0LL << 0LL << 0LL << u"daily_events_media"_s << u"grande.mp4"_s << 60 * mib << false
            << u"grande.mp4 è troppo grande per essere caricato: il limite è 50 MB."_s;
        // The file is 4096 bytes against a server limit of 1024, so the refusal comes from the
        // server, and the message carries no limit figure.
        QTest::newRow("the server's own smaller limit")
            << 1024LL << 0LL << 0LL << u"school_documents"_s << u"menu.pdf"_s << 4096LL << false
            << u"menu.pdf è troppo grande per essere caricato."_s;
        QTest::newRow("the school's space spent")
            << 0LL << 1000LL << 0LL << u"documents"_s << u"gita.pdf"_s << 4096LL << false
            << u"gita.pdf non è stato caricato: la scuola ha esaurito lo spazio per i file. Elimina quelli "
               u"che "
               u"non servono più o avvisa la segreteria."_s;
        // 1 << 60 bytes of required free space is more than any disk has, so the server always
        // judges its disk nearly full.
        QTest::newRow("the server's disk nearly full")
            << 0LL << 0LL << (1LL << 60) << u"documents"_s << u"gita.pdf"_s << 4096LL << false
            << u"gita.pdf non è stato caricato: il server della scuola ha quasi esaurito lo spazio su disco. "
               u"Avvisa la segreteria."_s;
        // With bytes at -1, no file is created, and the upload is given a path that isn't there.
        QTest::newRow("no longer on disk")
            << 0LL << 0LL << 0LL << u"documents"_s << u"sparito.pdf"_s << -1LL << false
            << u"Impossibile leggere il file sparito.pdf: non si trova più sul disco o non si può aprire. "
               u"Sceglilo di nuovo."_s;
        // It holds 200 bytes starting with a PDF header but is named .jpg and sent as a photo, so
        // image decoding fails.
        QTest::newRow("a text file named as a photo")
            << 0LL << 0LL << 0LL << u"avatars"_s << u"foto_bambina.jpg"_s << 200LL << true
            << u"foto_bambina.jpg non è un'immagine leggibile: scegli una foto."_s;
    }
    void refusalsNameTheFile() {
        QFETCH(qint64, maxObjectBytes);
        QFETCH(qint64, schoolQuotaBytes);
        QFETCH(qint64, minFreeBytes);
        QFETCH(QString, bucket);
        QFETCH(QString, name);
        QFETCH(qint64, bytes);
        QFETCH(bool, asPhoto);
        QFETCH(QString, expected);
        server::ServerSettings settings;
        if (maxObjectBytes > 0) settings.maxObjectBytes = maxObjectBytes;
        settings.schoolQuotaBytes = schoolQuotaBytes;
        settings.minFreeBytes = minFreeBytes;
        QStringList uploads;
        // A fresh server per row keeps these settings from reaching the shared server the other
        // tests use.
        TestServer server(settings);
        FixtureSchool school(server);
        // Collects every storage object request in the log, so that refusals made by the app can
        // be shown to have sent nothing.
        server.setLogSink([&uploads](const QString& line) {
            if (line.contains(u"/storage/v1/object/"_s)) uploads.append(line);
        });
        const auto client = clientFor(server, school.admin);
        const QString file = bytes < 0 ? m_files.filePath(name) : sizedFile(name, bytes);
        const QString path = bucket == u"avatars"_s ? u"child_1_x.jpg"_s : school.schoolId + u"/1.bin"_s;
        const SupabaseDataService data(*client);
        try {
            if (asPhoto)
                await(data.uploadCompressedImage(bucket, path, file));
            else
                await(data.uploadDocument(bucket, path, file));
            QFAIL("the file was taken");
        } catch (const UploadRefusal& refusal) {
            QCOMPARE(refusal.message(), expected);
            QCOMPARE(refusal.fileName(), name);
        }
        // Nothing may be stored, whoever refused.
        QCOMPARE(server.storedPaths(bucket), QStringList());
        // The app's own checks send nothing.
        if (maxObjectBytes == 0 && schoolQuotaBytes == 0 && minFreeBytes == 0)
            QCOMPARE(uploads, QStringList());
        // The file is removed so that large sparse files don't accumulate in m_files across rows.
        QFile::remove(file);
    }

    // A parent past the family's share is told so by name, not that the file is too large (the server
    // answers with a 413 status inside the body).
    void familyShareIsNamed() {
        server::ServerSettings settings;
        // The share is 1000 bytes against a 4096-byte file, which makes the server answer with its
        // 413; the reason must still be familyShareSpent, not tooLarge.
        settings.familyShareBytes = 1000;
        TestServer server(settings);
        FixtureSchool school(server);
        const auto client = clientFor(server, school.parent);
        const QString file = sizedFile(u"pagella.pdf"_s, 4096);
        try {
            await(SupabaseDataService(*client).uploadDocument(u"document_submissions"_s,
                                                              school.schoolId + u"/1.pdf"_s, file));
            QFAIL("the file was taken");
        } catch (const UploadRefusal& refusal) {
            QCOMPARE(refusal.reason(), UploadRefusal::Reason::familyShareSpent);
            QCOMPARE(refusal.message(),
                     u"pagella.pdf non è stato caricato: la tua famiglia ha esaurito lo spazio per i file. "
                     u"Elimina quelli che non servono più o chiedi alla segreteria."_s);
        }
        QCOMPARE(server.storedPaths(u"document_submissions"_s), QStringList());
        QFile::remove(file);
    }

    // A 3 GB video: refused by its size alone, at once, the loop turning and nothing of it read.
    void threeGigabytesAreNeverRead() {
        // 3LL << 30 is 3 GiB, created sparse, so the disk holds only the header.
        const QString file = sizedFile(u"lungo.mp4"_s, 3LL << 30, "....ftypmp42");
        const double before = residentMb();
        LoopWatch loop;
        try {
            await(service().uploadDailyEventVideo(file, u"ev"_s, m_school->schoolId));
            QFAIL("the file was taken");
        } catch (const UploadRefusal& refusal) {
            QCOMPARE(refusal.reason(), UploadRefusal::Reason::tooLarge);
        }
        // A pause under 500 ms and resident growth under 100 MiB together show that the refusal
        // came from the size alone, without reading the file.
        QVERIFY2(loop.longestPauseMs() < 500, qPrintable(QString::number(loop.longestPauseMs())));
        QVERIFY2(residentMb() - before < 100, qPrintable(QString::number(residentMb() - before)));
        QFile::remove(file);
    }

    // Within the limit, a large video goes in pieces: it arrives whole while the timer keeps ticking.
    void largeVideoIsSentInPieces() {
        // 40 MiB, small enough to be accepted but large enough that sending it in one blocking
        // piece would stall the timer.
        const qint64 size = 40LL * 1024 * 1024;
        const QString file = sizedFile(u"recita.mp4"_s, size, "....ftypmp42");
        LoopWatch loop;
        const QString address = await(service().uploadDailyEventVideo(file, u"ev"_s, m_school->schoolId));
        // At least one tick proves that the loop turned during the upload; the 2000 ms bound
        // allows for single slow pieces.
        QVERIFY(loop.ticks() > 0);
        QVERIFY2(loop.longestPauseMs() < 2000, qPrintable(QString::number(loop.longestPauseMs())));
        // Fetched back through its public address, the full size and the leading bytes show that
        // every piece arrived in order.
        const HttpReply served = fetchPublic(address);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body.size(), size);
        QVERIFY(served.body.startsWith("....ftypmp42"));
        QFile::remove(file);
    }
};

PIMBROOK_TEST_CLASS(UploadRefusalsTest)
#include "test_upload_refusals.moc"
