#include "core/database.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A reader of its own that goes to the files through SQLite's plain layer: what it sees is on disk.
class PlainReader {
public:
    explicit PlainReader(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, "unix") != SQLITE_OK)
            throw std::runtime_error("cannot open the plain reader");
    }
    ~PlainReader() { sqlite3_close(m_db); }

    // Rows and the sum of their bodies' lengths, in one read.
    std::pair<qint64, qint64> rowsAndBytes() {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT COUNT(*), COALESCE(SUM(LENGTH(body)), 0) FROM notes", -1, &statement,
                           nullptr);
        std::pair<qint64, qint64> result{-1, -1};
        if (sqlite3_step(statement) == SQLITE_ROW)
            result = {sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1)};
        sqlite3_finalize(statement);
        return result;
    }

    QString integrity() {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, "PRAGMA integrity_check", -1, &statement, nullptr);
        QString verdict;
        if (sqlite3_step(statement) == SQLITE_ROW)
            verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return verdict;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

// The log's writes of a commit are gathered into one: whatever a commit holds, it is in the file
// once the commit returns, and what a transaction wrote before it was undone never shows.
class GatheredLogWritesTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    server::Database m_db;

    QString path() const { return m_dir.filePath(u"gathered.db"_s); }

    void insert(int rows, int bodyBytes) {
        for (int i = 0; i < rows; ++i)
            m_db.exec(u"INSERT INTO notes (body) VALUES (randomblob(%1))"_s.arg(bodyBytes));
    }

private Q_SLOTS:
    void init() {
        m_db.open(path());
        m_db.exec(u"CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, body BLOB)"_s);
        m_db.exec(u"CREATE INDEX IF NOT EXISTS notes_body ON notes (body)"_s);
        m_db.exec(u"DELETE FROM notes"_s);
    }
    void cleanup() { m_db.close(); }

    void theLayerIsInPlace() { QCOMPARE(sqlite3_vfs_find(nullptr)->zName, "pimbrook-wal-gather"); }

    void eachCommitIsInTheFileWhenItReturns_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("bodyBytes");
        QTest::newRow("one small row") << 1 << 40;
        QTest::newRow("a few pages") << 12 << 1500;
        // Past what is held at once: written in pieces before the commit's own.
        QTest::newRow("a bulk transaction") << 400 << 3000;
    }
    void eachCommitIsInTheFileWhenItReturns() {
        QFETCH(int, rows);
        QFETCH(int, bodyBytes);
        PlainReader reader(path());
        for (int round = 1; round <= 3; ++round) {
            m_db.transaction([&] { insert(rows, bodyBytes); });
            const auto [count, bytes] = reader.rowsAndBytes();
            QCOMPARE(count, qint64(round) * rows);
            QCOMPARE(bytes, qint64(round) * rows * bodyBytes);
        }
        QCOMPARE(reader.integrity(), u"ok"_s);
    }

    // Commits written together (a batch of savepoints) are seen together.
    void aBatchIsInTheFileWhenItEnds() {
        PlainReader reader(path());
        m_db.beginBatch();
        for (int i = 0; i < 8; ++i)
            m_db.transaction([&] { insert(3, 500); });
        m_db.endBatch();
        QCOMPARE(reader.rowsAndBytes(), std::make_pair(qint64(24), qint64(24 * 500)));
    }

    // A transaction that had to write some of its pages before it was rolled back leaves nothing,
    // and the next commit writes over them.
    void anUndoneTransactionLeavesNothing() {
        PlainReader reader(path());
        m_db.exec(u"PRAGMA cache_size=10"_s); // pages spill to the log long before the end
        m_db.transaction([&] { insert(2, 100); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_db.transaction([&] {
            insert(300, 4000);
            throw std::runtime_error("undone");
        }));
        QCOMPARE(reader.rowsAndBytes(), std::make_pair(qint64(2), qint64(200)));
        m_db.transaction([&] { insert(5, 100); });
        QCOMPARE(reader.rowsAndBytes(), std::make_pair(qint64(7), qint64(700)));
        QCOMPARE(reader.integrity(), u"ok"_s);
    }
};

PIMBROOK_TEST_CLASS(GatheredLogWritesTest)
#include "test_gathered_log_writes.moc"
