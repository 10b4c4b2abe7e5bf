// A caller's access context outlives the request that built it: whatever may change what it
// decides must take effect from the very next request.

#include "school_world.h"
#include "test_registry.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace datatest;

namespace {

// A diary entry body for S1 authored by e1. The caller chooses the id, so repeated posts insert
// new rows.
QByteArray diaryFor(const QString& id, const QString& child) {
    return QJsonDocument(QJsonObject{{u"id"_s, id},
                                     {u"school_id"_s, u"S1"_s},
                                     {u"child_id"_s, child},
                                     {u"title"_s, u"t"_s},
                                     {u"description"_s, u"d"_s},
                                     {u"author_id"_s, u"e1"_s},
                                     {u"date"_s, u"2025-03-02T10:00:00"_s},
                                     {u"type"_s, u"meal"_s}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class AccessBetweenRequestsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The fixture is rebuilt in init() for every test row and dropped in cleanup().
    std::unique_ptr<DataFixture> f;
    // Numbers the probe diary ids w1, w2 and so on, so that each write inserts a fresh row instead
    // of colliding with an earlier one.
    int m_written = 0;

    // What the educator of class k1 (child c1, diary ev1) may do now.
    bool educatorReachesChildOne() {
        // Every call probes both halves: a read that must include ev1, and a new write for c1 that
        // must answer 201.
        const bool reads = f->get(user(u"e1"_s), u"daily_events"_s, "select=id").ids().contains(u"ev1"_s);
        const int status = f->request(user(u"e1"_s), "POST", u"daily_events"_s, {},
                                      diaryFor(u"w%1"_s.arg(++m_written), u"c1"_s))
                               .status;
        // A mismatch is only logged. The result is true only when the read sees ev1 and the write
        // succeeds.
        if (reads != (status == 201)) qWarning("read and write disagree: %d %d", reads, status);
        return reads && status == 201;
    }

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        // The database lives in a file rather than in memory, so the "other" case can open a
        // second connection onto the same data.
        f = std::make_unique<DataFixture>(server::DataSettings{}, m_dir.filePath(u"school.db"_s));
        seedSchoolWorld(*f);
    }
    void cleanup() {
        f.reset();
        // Removing the file makes the next test row start from a freshly created and seeded
        // database.
        QFile::remove(m_dir.filePath(u"school.db"_s));
    }

    void aChangeTakesEffectAtTheNextRequest_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("approval withdrawn through the data API") << u"approval"_s;
        QTest::newRow("class link removed through the data API") << u"link"_s;
        QTest::newRow("child moved to another class") << u"move"_s;
        QTest::newRow("class link removed by plain SQL on the same connection") << u"sql"_s;
        QTest::newRow("class link removed by another connection") << u"other"_s;
    }
    // Each row first proves that e1 reaches c1, then removes that reach by one route, and the
    // final probe must already see the loss.
    void aChangeTakesEffectAtTheNextRequest() {
        QFETCH(QString, change);
        QVERIFY(educatorReachesChildOne());
        QVERIFY(educatorReachesChildOne()); // the second time from the kept context

        // Approval withdrawn through the API; a PATCH without a representation header answers 204.
        if (change == u"approval"_s) {
            QCOMPARE(f->patch(service(), u"profiles"_s, "id=eq.e1", {{u"is_approved"_s, false}}).status, 204);
        } else if (change == u"link"_s) {
            QCOMPARE(f->del(service(), u"educator_classes"_s, "educator_id=eq.e1&class_id=eq.k1").status,
                     204);
        } else if (change == u"move"_s) {
            QCOMPARE(
                f->patch(service(), u"children"_s, "id=eq.c1", {{u"assigned_class_id"_s, u"k2"_s}}).status,
                204);
        } else if (change == u"sql"_s) {
            // Deletes through the fixture's own connection without going through handle().
            QSqlQuery q(f->db.connection());
            QVERIFY(q.exec(u"DELETE FROM educator_classes WHERE educator_id = 'e1' AND class_id = 'k1'"_s));
        } else {
            // A separate Database on the same file. It goes out of scope before the final probe.
            server::Database other;
            other.open(m_dir.filePath(u"school.db"_s));
            other.exec(u"DELETE FROM educator_classes WHERE educator_id = 'e1' AND class_id = 'k1'"_s);
        }
        QVERIFY(!educatorReachesChildOne());
    }

    // Inside the transaction the uncommitted move hides ev1 from e1. The throw then abandons the
    // transaction. Afterwards e1 must reach c1 again, so access judged while the move was visible
    // must not persist.
    void rowsSeenBeforeARollbackAreNotKept() {
        QVERIFY(educatorReachesChildOne());
        try {
            f->db.transaction([&] {
                QCOMPARE(f->patch(service(), u"children"_s, "id=eq.c1", {{u"assigned_class_id"_s, u"k2"_s}})
                             .status,
                         204);
                // Judged, and kept, while the move is visible but not committed.
                QVERIFY(!f->get(user(u"e1"_s), u"daily_events"_s, "select=id").ids().contains(u"ev1"_s));
                throw std::runtime_error("abandoned");
            });
        } catch (const std::runtime_error&) {
        }
        QVERIFY(educatorReachesChildOne());
    }
};

PIMBROOK_TEST_CLASS(AccessBetweenRequestsTest)
#include "test_access_between_requests.moc"
