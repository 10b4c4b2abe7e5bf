// A new row sent while the office PC hangs, given up on, stored when the server wakes, and sent again: once
// as it was, once after the form was changed, once after another person changed the stored row, and an id
// nobody's lost send holds.

#include "frozen_front.h"
#include "models/school_calendar_event.h"
#include "services/data/changed_columns_write.h"
#include "services/data/insert_once.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"
#include "two_clients.h"

#include <QJsonArray>

using namespace testsupport;

// Each case gets a fresh client signed in as the school's administrator, plus a second client,
// m_other, signed in as the same administrator; that second client plays the other person who
// edits the stored row.
class InsertOnceTest : public TwoClientsTest {
    Q_OBJECT

    QJsonObject closure(const QString& id, const QString& description) const {
        // Builds a closure on 24 December 2026 at midnight for the fixture school, in the JSON
        // form that insertOnce sends.
        SchoolCalendarEvent event;
        event.id = id;
        event.schoolId = m_school->schoolId;
        event.date = QDateTime(QDate(2026, 12, 24), QTime(0, 0));
        event.type = CalendarEventType::closure;
        event.description = description;
        return event.toJson();
    }
    // Reads the rows straight from the server with a PostgREST "id=eq." filter, so the check does
    // not depend on the client under test.
    QJsonArray stored(const QString& id) { return m_server->rows(u"school_calendar"_s, u"id=eq."_s + id); }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        newClient();
        signInAs(m_school->admin);
        otherSignsInAs(m_school->admin);
    }
    void cleanup() { dropClients(); }

    // In the third row the other edit differs from what the second press sends, so a conflict is
    // expected and their text stays. In the fourth row both write "Chiusura", so the row changed
    // but no conflict is raised.
    void sentAgainAfterAHang_data() {
        QTest::addColumn<QString>("again");     // what the second press sends
        QTest::addColumn<QString>("meanwhile"); // another administrator's edit before it, if any
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<QString>("kept");
        QTest::newRow("as it was") << u"Vigilia"_s << QString() << false << u"Vigilia"_s;
        QTest::newRow("form changed since")
            << u"Vigilia di Natale"_s << QString() << false << u"Vigilia di Natale"_s;
        QTest::newRow("row changed by another")
            << u"Vigilia di Natale"_s << u"Chiusura natalizia"_s << true << u"Chiusura natalizia"_s;
        QTest::newRow("another changed it alike") << u"Chiusura"_s << u"Chiusura"_s << false << u"Chiusura"_s;
    }
    void sentAgainAfterAHang() {
        QFETCH(QString, again);
        QFETCH(QString, meanwhile);
        QFETCH(bool, conflict);
        QFETCH(QString, kept);
        // The id comes from the data tag, e.g. "row changed by another" gives
        // "cal_once_row_changed_by_another", so each row works on its own id and never meets a row
        // left by another case.
        const QString id = u"cal_once_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        FrozenFront front(*m_server);
        auto client = front.client(m_school->admin);
        // With the front frozen, the short timeout makes the first send give up after 400 ms
        // instead of waiting.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        const QJsonObject first = closure(id, u"Vigilia"_s);
        front.freeze();
        const std::exception_ptr lost = errorOf(insertOnce(client->from(u"school_calendar"_s), first));
        // The first send must fail as unanswered, not as a refusal from the server.
        QVERIFY(lost && isUnanswered(lost));
        front.wake();
        // Polls until the held insert lands after the wake, so the second send always finds the
        // row already stored.
        QTRY_COMPARE(stored(id).size(), 1);
        if (!meanwhile.isEmpty())
            await(m_other->from(u"school_calendar"_s)
                      .update(QJsonObject{{u"description"_s, meanwhile}})
                      .eq(u"id"_s, id)
                      .execute());

        QJsonObject second = first;
        second.insert(u"description"_s, again);
        const std::exception_ptr answer = errorOf(insertOnce(client->from(u"school_calendar"_s), second));
        // An error is expected only when the other edit left a description different from the one
        // sent again. In the other rows, the stored row under this id counts as the earlier send.
        QCOMPARE(bool(answer), conflict);
        if (conflict) {
            QVERIFY_THROWS_EXCEPTION(EditConflictError, std::rethrow_exception(answer));
        }
        // Exactly one row remains, so the second send never added a duplicate.
        const QJsonArray rows = stored(id);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value(u"description"_s).toString(), kept);
        QCOMPARE(rows.first().toObject().value(u"date"_s).toString(), u"2026-12-24"_s);
    }

    // No lost send of this side holds the id: another row under it is a duplicate, and stays as it is.
    void idTakenByAnotherRowIsADuplicate() {
        // The other client stores the row first, so this client has no lost send under
        // "cal_taken".
        const QJsonObject theirs = closure(u"cal_taken"_s, u"Gita"_s);
        await(insertOnce(m_other->from(u"school_calendar"_s), theirs));
        QJsonObject mine = theirs;
        mine.insert(u"description"_s, u"Riunione"_s);
        const std::exception_ptr answer = errorOf(insertOnce(m_client->from(u"school_calendar"_s), mine));
        QVERIFY(answer);
        try {
            std::rethrow_exception(answer);
        } catch (const supabase::PostgrestError& error) {
            // 23505 is PostgreSQL's unique-violation code.
            QCOMPARE(error.code(), u"23505"_s);
        }
        // The refused send left the other person's description in place.
        QCOMPARE(stored(u"cal_taken"_s).first().toObject().value(u"description"_s).toString(), u"Gita"_s);
    }
};

// Registers the class with the project's test runner.
PIMBROOK_TEST_CLASS(InsertOnceTest)
#include "test_insert_once.moc"
