#include "core/checkpointer.h"
#include "core/database.h"
#include "core/statement_cache.h"
#include "test_registry.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

// What a connection keeps between requests: statements by text, and a log copied back by another thread.
class ConnectionUpkeepTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    server::Database m_db;

    QString path() const { return m_dir.filePath(u"upkeep.db"_s); }

    void insertOneByOne(int rows) {
        for (int i = 0; i < rows; ++i)
            m_db.transaction([&] {
                m_db.exec(
                    u"INSERT INTO notes (body) VALUES ('%1')"_s.arg(QString(200, QChar(u'a' + i % 26))));
            });
    }

private Q_SLOTS:
    void init() {
        m_db.open(path());
        m_db.exec(u"CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, body TEXT)"_s);
        m_db.exec(u"DELETE FROM notes"_s);
    }
    void cleanup() { m_db.close(); }

    // A text in use further up (a look-up made while its own rows are read) gets a statement of its
    // own; both read their rows, and the kept one serves again afterwards.
    void statementInUseIsNotSharedAgain() {
        insertOneByOne(3);
        const QString sql = u"SELECT id FROM notes WHERE id >= ? ORDER BY id"_s;
        server::StatementCache& cache = m_db.statements();
        sqlite3_stmt* kept = nullptr;
        {
            const auto outer = cache.acquire(sql);
            kept = outer.get();
            sqlite3_bind_int(outer.get(), 1, 2);
            QCOMPARE(sqlite3_step(outer.get()), SQLITE_ROW);
            QCOMPARE(sqlite3_column_int(outer.get(), 0), 2);
            {
                const auto inner = cache.acquire(sql);
                QVERIFY(inner.get() != outer.get());
                sqlite3_bind_int(inner.get(), 1, 1);
                QCOMPARE(sqlite3_step(inner.get()), SQLITE_ROW);
                QCOMPARE(sqlite3_column_int(inner.get(), 0), 1);
            }
            QCOMPARE(sqlite3_step(outer.get()), SQLITE_ROW);
            QCOMPARE(sqlite3_column_int(outer.get(), 0), 3);
        }
        const auto again = cache.acquire(sql);
        QCOMPARE(again.get(), kept);
        // Reset and cleared when the last lease went: no value and no open read left behind.
        QVERIFY(!sqlite3_stmt_busy(again.get()));
        QCOMPARE(sqlite3_bind_parameter_count(again.get()), 1);
        QCOMPARE(sqlite3_step(again.get()), SQLITE_DONE); // NULL bound: no row
    }

    void badTextIsRefusedWithSqliteWords() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_db.statements().acquire(u"SELECT nothing FROM"_s));
        // The connection serves on.
        QCOMPARE(sqlite3_step(m_db.statements().acquire(u"SELECT 1"_s).get()), SQLITE_ROW);
    }

    // Commits never wait for a checkpoint, and the log still stays short: another thread copies it
    // back once it has grown past its length.
    void logIsCopiedBackOffTheWritersThread() {
        const qint64 pageSize = 4096;
        {
            server::Checkpointer checkpointer(m_db, 20);
            insertOneByOne(600);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path() + u"-wal"_s).size() < 200 * pageSize, 10000);
            // The log is reused from its start once copied back, instead of growing with every commit.
            insertOneByOne(600);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path() + u"-wal"_s).size() < 200 * pageSize, 10000);
        }
        // Without it, the writer's own checkpoints are back.
        int pagesInLog = -1;
        sqlite3_wal_checkpoint_v2(m_db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &pagesInLog, nullptr);
        insertOneByOne(1500);
        QVERIFY(QFileInfo(path() + u"-wal"_s).size() < 1200 * pageSize);
        const auto count = m_db.statements().acquire(u"SELECT COUNT(*) FROM notes"_s);
        QCOMPARE(sqlite3_step(count.get()), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(count.get(), 0), 2700);
    }
};

PIMBROOK_TEST_CLASS(ConnectionUpkeepTest)
#include "test_connection_upkeep.moc"
