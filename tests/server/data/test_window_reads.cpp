/*
 * Tests reads with an or-filter that joins a flag term and a date term. They must return the
 * expected rows, order, paging and exact count, and SQLite's plan for them must use one index per
 * term instead of scanning the table. init seeds seven fees, six of school S1 and one of S2. The
 * row and count tests go through the service, while planOf builds the WHERE clause with ReadWhere
 * and asks SQLite for EXPLAIN QUERY PLAN. The plan tests cover four tables and also check that the
 * plain or-filter is kept when a term has no suitable index.
 */
#include "data_fixture.h"
#include "rest/query_parser.h"
#include "rest/read_where.h"
#include "rest/row_store.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace datatest;

// The windowed lists ("unpaid of any age, or due this year") are read term by term through an index
// per term: the same rows as the plain or-filter, and no walk through the school's whole history.
class WindowReadsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> f;

    // Builds one fee for seeding in which only id, school, due date and the confirmation flag
    // vary. The flag may be true, false or JSON null, and the filters below treat these three
    // differently.
    static QJsonObject fee(const QString& id, const QString& school, const QString& due,
                           const QJsonValue& confirmed) {
        return {{u"id"_s, id},
                {u"school_id"_s, school},
                {u"child_id"_s, u"c1"_s},
                {u"description"_s, u"Retta "_s + id},
                {u"iban"_s, u"IT00"_s},
                {u"amount"_s, 100},
                {u"due_date"_s, due},
                {u"is_confirmed_by_admin"_s, confirmed}};
    }

    // SQLite's plan of the read, one line per step.
    QStringList planOf(const QString& table, const QByteArray& query) {
        // The definition is dereferenced directly, so the table name must be one the schema knows.
        const server::TableDef* def = server::Schema::instance().table(table);
        // Only the filters of the parsed query reach ReadWhere. Order, limit and paging in the
        // query string play no part in the plan read here.
        const server::SqlFragment where =
            server::ReadWhere::of(*def, server::QueryParser::parse(query).filters);
        server::RowStore store(f->db);
        QStringList plan;
        // Each row of EXPLAIN QUERY PLAN ends with the step's text, such as a SCAN or a SEARCH ...
        // USING INDEX line. Only that last column is kept.
        for (const auto& row : store.query(u"EXPLAIN QUERY PLAN SELECT * FROM "_s +
                                               server::quoteIdentifier(table) + u" WHERE "_s + where.sql,
                                           where.binds))
            plan.append(row.last().toString());
        return plan;
    }

private Q_SLOTS:
    void init() {
        // QtTest runs init before every test function and every data row, so each row starts from
        // the same seven fees.
        f = std::make_unique<DataFixture>();
        const QJsonValue null(QJsonValue::Null);
        // With 2026-09-01 as the window start, old-open and old-null are unconfirmed and old-done
        // is confirmed and old. edge-done falls on the start date itself, new-open and new-done
        // are inside the window, and other-school is not in S1. The basic window filter therefore
        // matches five rows.
        f->seed(u"school_fees"_s, {fee(u"old-open"_s, u"S1"_s, u"2023-10-05T00:00:00"_s, false),
                                   fee(u"old-null"_s, u"S1"_s, u"2023-11-05T00:00:00"_s, null),
                                   fee(u"old-done"_s, u"S1"_s, u"2024-01-05T00:00:00"_s, true),
                                   fee(u"new-open"_s, u"S1"_s, u"2026-10-05T00:00:00"_s, false),
                                   fee(u"new-done"_s, u"S1"_s, u"2026-11-05T00:00:00"_s, true),
                                   fee(u"edge-done"_s, u"S1"_s, u"2026-09-01T00:00:00"_s, true),
                                   fee(u"other-school"_s, u"S2"_s, u"2026-10-05T00:00:00"_s, false)});
    }
    void cleanup() { f.reset(); }

    void sameRowsAsTheOrFilter_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("ids");
        const QByteArray school = "school_id=eq.S1&order=due_date.asc&";

        // new-open matches both terms: it is unconfirmed and due on 2026-10-05. It must still
        // appear only once.
        QTest::newRow("unconfirmed of any age or due this year, a row in both once")
            << school + "or=(is_confirmed_by_admin.not.is.true,due_date.gte.2026-09-01)"
            << QStringList{u"old-open"_s, u"old-null"_s, u"edge-done"_s, u"new-open"_s, u"new-done"_s};
        // The upper bound 2026-11-01 drops new-done, due on 2026-11-05. It keeps edge-done, which
        // is confirmed and due exactly on the lower bound.
        QTest::newRow("a bounded window is an and-term")
            << school + "or=(is_confirmed_by_admin.not.is.true,and(due_date.gte.2026-09-01,due_date.lt.2026-"
                        "11-01))"
            << QStringList{u"old-open"_s, u"old-null"_s, u"edge-done"_s, u"new-open"_s};
        // not.is.false keeps old-null, with its null flag, and every confirmed fee. The later date
        // adds no other fee, so new-open, unconfirmed and due before 2026-11-01, stays out.
        QTest::newRow("not false is null or true")
            << school + "or=(is_confirmed_by_admin.not.is.false,due_date.gte.2026-11-01)"
            << QStringList{u"old-null"_s, u"old-done"_s, u"edge-done"_s, u"new-done"_s};
        // Every seeded fee has amount 100, so amount=gt.50 removes none. The list is exactly the
        // or-filter's, which shows the extra filter is joined to each term without losing rows.
        QTest::newRow("other filters narrow every term")
            << school + "amount=gt.50&or=(is_confirmed_by_admin.not.is.true,due_date.gte.2026-11-01)"
            << QStringList{u"old-open"_s, u"old-null"_s, u"new-open"_s, u"new-done"_s};
        // is_confirmed_by_admin.eq.false alone would match old-open and new-open, but no id is
        // like none*. The and-ed filter empties every term.
        QTest::newRow("no term matches")
            << school + "or=(is_confirmed_by_admin.eq.false,due_date.gte.2030-01-01)"
                        "&id=like.none*"
            << QStringList();
        // In descending order the five matches are new-done, new-open, edge-done, old-null and
        // old-open. Offset 1 with limit 2 leaves the second and third.
        QTest::newRow("newest first, paged")
            << "school_id=eq.S1&order=due_date.desc&limit=2&offset=1&"
               "or=(is_confirmed_by_admin.not.is.true,due_date.gte.2026-09-01)"_ba
            << QStringList{u"new-open"_s, u"edge-done"_s};
    }
    void sameRowsAsTheOrFilter() {
        QFETCH(QByteArray, query);
        QFETCH(QStringList, ids);
        const Reply r = f->get(service(), u"school_fees"_s, query);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.ids(), ids);
    }

    // Only one row is returned, but the exact count covers the whole window: Content-Range 0-0/5
    // reads as rows 0 to 0 of 5.
    void countsTheWindowNotTheHistory() {
        const Reply r =
            f->get(service(), u"school_fees"_s,
                   "school_id=eq.S1&limit=1&or=(is_confirmed_by_admin.not.is.true,due_date.gte.2026-09-01)",
                   {{"prefer", "count=exact"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.header("content-range"), "0-0/5"_ba);
    }

    // Each expected name is the part after idx_<table>_. For example, school_id_due_date must
    // appear in the plan as INDEX idx_school_fees_school_id_due_date.
    void readsTheIndexThatFitsIt_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("indexes");
        const QString notes = u"locker_notes"_s;
        const QString fees = u"school_fees"_s;
        const QString sessions = u"therapy_appointments"_s;
        const QString requests = u"appointment_requests"_s;

        QTest::newRow("school fees, term by term")
            << fees << "school_id=eq.S1&or=(is_confirmed_by_admin.not.is.true,due_date.gte.2026-09-01)"_ba
            << QStringList{u"school_id_is_confirmed_by_admin"_s, u"school_id_due_date"_s};
        QTest::newRow("school locker notes, term by term")
            << notes
            << "school_id=eq.S1&or=(is_resolved.not.is.true,and(date_added.gte.2026-11-15,date_added.lt.2026-12-16))"_ba
            << QStringList{u"school_id_is_resolved"_s, u"school_id_date_added"_s};
        QTest::newRow("school therapy sessions, term by term")
            << sessions
            << "school_id=eq.S1&or=(status.eq.scheduled,status.is.null,scheduled_date_time.gte.2026-11-15)"_ba
            << QStringList{u"school_id_status"_s, u"school_id_scheduled_date_time"_s};
        QTest::newRow("school appointment requests, term by term")
            << requests
            << "school_id=eq.S1&or=(status.eq.pending,status.is.null,created_at.gte.2026-11-15,"
               "scheduled_date_time.gte.2026-11-15)"_ba
            << QStringList{u"school_id_status"_s, u"school_id_created_at"_s,
                           u"school_id_scheduled_date_time"_s};
        // A school-wide index would spare the sort but walk the school's whole list.
        QTest::newRow("one child's notes, newest first")
            << notes
            << "school_id=eq.S1&child_id=eq.c1&or=(is_resolved.not.is.true,date_added.gte.2026-11-15)"
               "&order=date_added.desc"_ba
            << QStringList{u"child_id"_s};
        // This row has no or-filter: one child's fees, with a sort, are still read through the
        // child_id index alone.
        QTest::newRow("one child's fees by due date")
            << fees << "school_id=eq.S1&child_id=eq.c1&order=due_date.asc"_ba << QStringList{u"child_id"_s};
        QTest::newRow("one child's sessions")
            << sessions
            << "school_id=eq.S1&child_id=eq.c1&or=(status.eq.scheduled,scheduled_date_time.gte.2026-11-15)"
               "&order=scheduled_date_time.desc"_ba
            << QStringList{u"child_id"_s};
        QTest::newRow("one parent's requests")
            << requests
            << "school_id=eq.S1&parent_id=eq.p1&or=(status.eq.pending,created_at.gte.2026-11-15)"
               "&order=created_at.desc"_ba
            << QStringList{u"parent_id"_s};
    }
    void readsTheIndexThatFitsIt() {
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        QFETCH(QStringList, indexes);
        const QStringList plan = planOf(table, query);
        const QString text = plan.join(u"; "_s);
        // Any step that begins with SCAN followed by the table name fails the row. The table may
        // only be reached by searches.
        for (const auto& step : plan)
            QVERIFY2(!step.startsWith(u"SCAN "_s + table), qPrintable(text));
        for (const auto& index : indexes)
            QVERIFY2(text.contains(u"INDEX idx_%1_%2 ("_s.arg(table, index)), qPrintable(text));
        // With one expected index, the plan may name only one index at all, so no second read
        // through a school-wide index can slip in.
        if (indexes.size() == 1) QCOMPARE(text.count(u"INDEX idx_"_s), 1); // and no school-wide one
    }

    // In the first row, a LIKE pattern on description has no index. In the second, the per-term
    // indexes lead with school_id, but the query filters on child_id without a school. Both reads
    // must keep the single plain WHERE.
    void keepsThePlainOrFilterWhenATermHasNoIndex_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("a term no index serves")
            << "school_id=eq.S1&or=(is_confirmed_by_admin.not.is.true,description.like.*x*)"_ba;
        QTest::newRow("the terms' index needs the school")
            << "child_id=in.(c1,c2)&or=(is_confirmed_by_admin.not.is.true,due_date.gte.2026-09-01)"_ba;
    }
    void keepsThePlainOrFilterWhenATermHasNoIndex() {
        QFETCH(QByteArray, query);
        // A plan with no UNION ALL step shows that the or-filter was not split into one read per
        // term.
        QVERIFY(!planOf(u"school_fees"_s, query).join(u' ').contains(u"UNION ALL"_s));
    }
};

PIMBROOK_TEST_CLASS(WindowReadsTest)
#include "test_window_reads.moc"
