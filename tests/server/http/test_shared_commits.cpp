#include "test_registry.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using testsupport::TestServer;

namespace {

const QString kCommitsSchool = u"school-commits"_s;

QByteArray chat(const QString& id) {
    return QJsonDocument(QJsonObject{{u"id"_s, id},
                                     {u"school_id"_s, kCommitsSchool},
                                     {u"sender_id"_s, u"someone"_s},
                                     {u"content"_s, u"Ciao"_s},
                                     {u"scope"_s, u"GLOBAL"_s}})
        .toJson(QJsonDocument::Compact);
}

// Rows of the table as another connection sees them: only what is committed.
int committedRows(const QString& databaseFile) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM chat_messages", -1, &count, nullptr);
    const int rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

} // namespace

// Writes that arrive together share one commit: none is answered before it, each sees the ones
// before it, and one that fails takes none of the others with it.
class SharedCommitsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    QString m_databaseFile;

    void write(const QString& id, std::vector<int>& statuses) {
        m_server->backend().serve(
            m_server->exchange("POST", u"/rest/v1/chat_messages"_s, {}, m_server->serviceKey(), chat(id)),
            [&statuses](server::ApiResponse response) { statuses.push_back(response.status); });
    }

private Q_SLOTS:
    void init() {
        server::ServerSettings settings;
        settings.logRequests = false;
        m_server = std::make_unique<TestServer>(settings);
        m_server->createSchool(u"Scuola Commit"_s, kCommitsSchool);
        m_databaseFile = m_server->backend().database().connection().databaseName();
    }
    void cleanup() { m_server.reset(); }

    void writesTogetherShareTheirCommit() {
        std::vector<int> statuses;
        write(u"m-1"_s, statuses);
        write(u"m-2"_s, statuses);
        write(u"m-1"_s, statuses); // taken by the first of the batch
        write(u"m-3"_s, statuses);
        QVERIFY2(statuses.empty(), "a write was answered before its commit");
        QCOMPARE(committedRows(m_databaseFile), 0);

        QTRY_COMPARE(statuses.size(), size_t(4));
        QCOMPARE(statuses, (std::vector<int>{201, 201, 409, 201}));
        QCOMPARE(committedRows(m_databaseFile), 3);
    }

    // Anything else settles the writes before it: a read sees them, after they are answered.
    void readAfterWritesSeesThem() {
        std::vector<QString> events;
        std::vector<int> statuses;
        write(u"m-1"_s, statuses);
        write(u"m-2"_s, statuses);
        m_server->backend().serve(m_server->exchange("GET", u"/rest/v1/chat_messages"_s,
                                                     "select=id&order=id.asc", m_server->serviceKey()),
                                  [&](server::ApiResponse response) {
                                      events.push_back(u"read after %1 answers"_s.arg(statuses.size()));
                                      QCOMPARE(QJsonDocument::fromJson(response.body).array().size(), 2);
                                  });
        QTRY_COMPARE(events.size(), size_t(1));
        QCOMPARE(events.front(), u"read after 2 answers"_s);
        QCOMPARE(statuses, (std::vector<int>{201, 201}));
    }

    // A server stopping answers what it has taken in.
    void stoppingCommitsWhatIsPending() {
        std::vector<int> statuses;
        write(u"m-1"_s, statuses);
        m_server->backend().stop();
        QCOMPARE(statuses, (std::vector<int>{201}));
        QCOMPARE(committedRows(m_databaseFile), 1);
    }
};

PIMBROOK_TEST_CLASS(SharedCommitsTest)
#include "test_shared_commits.moc"
