/*
 * Checks that data API queries beyond the configured QueryLimits are refused with 400 and code
 * PGRST100, that queries within them still answer 200 with the right rows, and that both parsing
 * and long lists take time in proportion to their size. The helpers build long query strings, and
 * worldWith builds a fresh seeded fixture for each case, so the limits of one row never carry into
 * the next. Each data-driven case pairs a _data table with a function that reads its row through
 * QFETCH and sends the query through the fixture as a real request.
 */
#include "rest/api_error.h"
#include "rest/query_parser.h"
#include "school_world.h"
#include "test_registry.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace datatest;

namespace {

// `count` copies of `item` joined by `glue`.
QByteArray repeated(const QByteArray& item, int count, const QByteArray& glue = ",") {
    // Count 3 with item "a" gives "a,a,a", and a count of zero or less gives an empty array; an
    // empty glue joins the pieces directly, which is how runs of brackets are built.
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += glue;
        out += item;
    }
    return out;
}

// `count` numbered values: prefix0,prefix1,…
QByteArray numbered(const QByteArray& prefix, int count) {
    // Prefix "v" with count 3 gives "v0,v1,v2", so every value in the list is distinct.
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) out += ',';
        out += prefix + QByteArray::number(i);
    }
    return out;
}

// `or=` with `condition` inside `levels` brackets in all (the tree's own included).
QByteArray deepOr(int levels, const QByteArray& condition = "id.eq.c1") {
    // For levels 3 this gives "or=(or(or(id.eq.c1)))", which is three bracket levels; levels 1
    // gives "or=(id.eq.c1)", and levels 0 gives the same, since repeated returns nothing for a
    // count of -1.
    return "or=(" + repeated("or(", levels - 1, {}) + condition + repeated(")", levels - 1, {}) + ")";
}

// `select=` with `levels` nested embeddings.
QByteArray deepSelect(int levels) {
    // For levels 2 this gives "select=children(children(id))", with id inside the innermost
    // bracket.
    return "select=" + repeated("children(", levels, {}) + "id" + repeated(")", levels, {});
}

// Raises every setting far above any row's needs, so that only the parser's own ceilings and the
// engine's limits can refuse a query.
server::QueryLimits unlimited() {
    server::QueryLimits limits;
    limits.maxQueryBytes = 64 * 1024 * 1024;
    limits.maxNestingDepth = 1'000'000;
    limits.maxConditions = 1'000'000;
    limits.maxListValues = 10'000'000;
    limits.maxOrderTerms = 1'000'000;
    limits.maxSelectColumns = 1'000'000;
    limits.maxEmbeds = 1'000'000;
    return limits;
}

// The school world is seeded after the fixture exists, so the seed data goes through a fixture
// that already holds the given limits.
std::unique_ptr<DataFixture> worldWith(const server::QueryLimits& limits) {
    server::DataSettings settings;
    settings.queryLimits = limits;
    auto f = std::make_unique<DataFixture>(settings);
    seedSchoolWorld(*f);
    return f;
}

} // namespace

// The bounds of issue 22 on data API queries: length and nesting before parsing, a linear parser,
// SQLite's own limits never reached (400 PGRST100 instead of a 500), linear capped `in.(…)` lists and
// a capped select. Each case runs with the limits given in its row.
class QueryLimitsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- finding 3: length and nesting ----

    void lengthAndNesting_data() {
        QTest::addColumn<int>("maxQueryBytes");
        QTest::addColumn<int>("maxNestingDepth");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const server::QueryLimits defaults;
        // Every nesting row keeps the default length, so that only the nesting cap decides the
        // outcome.
        const int bytes = int(defaults.maxQueryBytes);
        QTest::newRow("or= 32 deep, cap 8") << bytes << 8 << deepOr(32) << 400 << u"PGRST100"_s;
        QTest::newRow("or= 8 deep, cap 8") << bytes << 8 << deepOr(8) << 200 << QString();
        // Nine bracket levels against a cap of 8, one level over; the row above, with exactly 8,
        // passes.
        QTest::newRow("or= 9 deep, cap 8") << bytes << 8 << deepOr(9) << 400 << u"PGRST100"_s;
        QTest::newRow("not.and= 32 deep, cap 8")
            << bytes << 8
            << "not.and=(" + repeated("not.or(", 31, {}) + "id.eq.c1" + repeated(")", 31, {}) + ")" << 400
            << u"PGRST100"_s;
        // deepOr(8) alone passes, but the in.( ) bracket adds a ninth level.
        QTest::newRow("an in list counts as a level")
            << bytes << 8 << deepOr(8, "id.in.(c1,c2)") << 400 << u"PGRST100"_s;
        // %22 is an encoded double quote, so the 30 brackets sit inside a quoted value and add no
        // levels.
        QTest::newRow("brackets inside quotes do not count")
            << bytes << 8 << "or=(first_name.eq.%22" + repeated("(", 30, {}) + "%22,id.eq.c1)" << 200
            << QString();
        QTest::newRow("brackets in a plain filter value do not count")
            << bytes << 8 << "first_name=eq." + repeated("(", 30, {}) << 200 << QString();
        QTest::newRow("select 32 deep, cap 8") << bytes << 8 << deepSelect(32) << 400 << u"PGRST100"_s;
        // At the default cap, 32 levels are refused and 16 are accepted, so the default lies
        // between 16 and 31.
        QTest::newRow("or= 32 deep at the default cap")
            << bytes << defaults.maxNestingDepth << deepOr(32) << 400 << u"PGRST100"_s;
        QTest::newRow("or= 16 deep at the default cap")
            << bytes << defaults.maxNestingDepth << deepOr(16) << 200 << QString();
        // The levels are the outer not.or bracket, the 14 not.and brackets and the in list, which
        // makes 16, the same depth as the row above that passes.
        QTest::newRow("every level negated at the default cap")
            << bytes << defaults.maxNestingDepth
            << "not.or=(" + repeated("not.and(", 14, {}) + "id.in.(c1,c2)" + repeated(",id.neq.z)", 14, {}) +
                   ")"
            << 200 << QString();
        // "first_name=eq." is 14 bytes, so 51 more bytes make 65, one over the cap of 64; the next
        // row's 50 make exactly 64 and pass.
        QTest::newRow("query one byte over the length")
            << 64 << 16 << "first_name=eq." + QByteArray(51, 'x') << 400 << u"PGRST100"_s;
        QTest::newRow("query at the length")
            << 64 << 16 << "first_name=eq." + QByteArray(50, 'x') << 200 << QString();
        // Raw, the query is 14 + 17 × 3 = 65 bytes, over the cap; decoded it would be only 31, so
        // refusing it shows the length is measured first.
        QTest::newRow("the length is counted before decoding")
            << 64 << 16 << "first_name=eq." + repeated("%41", 17, {}) << 400 << u"PGRST100"_s;
    }
    void lengthAndNesting() {
        QFETCH(int, maxQueryBytes);
        QFETCH(int, maxNestingDepth);
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Only the length and the nesting are set from the row; every other limit keeps its
        // default.
        server::QueryLimits limits;
        limits.maxQueryBytes = maxQueryBytes;
        limits.maxNestingDepth = maxNestingDepth;
        const auto f = worldWith(limits);
        const Reply r = f->get(anon(), u"children"_s, query);
        QCOMPARE(r.status, status);
        // The error code is checked only for refusals, since a 200 reply carries none.
        if (status >= 400) QCOMPARE(r.code(), code);
    }

    // Writes parse the same query: a refused one changes nothing.
    void writesAreBoundToo() {
        server::QueryLimits limits;
        limits.maxNestingDepth = 8;
        const auto f = worldWith(limits);
        // A PATCH by the service caller parses the same filter, and the nesting cap of 8 still
        // refuses the 32 levels before any row is touched.
        const Reply r =
            f->patch(service(), u"children"_s, deepOr(32), QJsonObject{{u"first_name"_s, u"x"_s}});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.code(), u"PGRST100"_s);
        QVERIFY(f->changes.isEmpty());
    }

    // Hundreds of thousands of brackets are refused at once (they took the old parser minutes), and a
    // parse takes time in proportion to the query. The time bounds are loose: a busy debug build
    // meets them many times over.
    void parsingIsLinear() {
        // The length cap is raised to 2 MiB, so both deep queries below fit within it:
        // deepOr(200'000) is about 800 KB at four bytes a level, and deepSelect(100'000) about 1
        // MB at ten bytes a level. The length check alone therefore does not refuse them.
        const auto f = worldWith([] {
            server::QueryLimits limits;
            limits.maxQueryBytes = 2 * 1024 * 1024;
            return limits;
        }());
        QElapsedTimer timer;
        timer.start();
        Reply r = f->get(service(), u"children"_s, deepOr(200'000));
        QCOMPARE(r.status, 400);
        QCOMPARE(r.code(), u"PGRST100"_s);
        r = f->get(service(), u"children"_s, deepSelect(100'000));
        QCOMPARE(r.status, 400);
        QCOMPARE(r.code(), u"PGRST100"_s);
        // One five-second bound covers both refusals together.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(u"%1 ms"_s.arg(timer.elapsed())));

        // Wide instead of deep, with no limit in the way: 100,000 items.
        timer.restart();
        // 100,000 aliased select items, plus an or= of 20,000 and() groups with two conditions
        // each, an in list among them.
        const QByteArray wide = "select=" + repeated("a:id", 100'000) + "&or=(" +
                                repeated("and(id.eq.1,id.in.(1,2,3))", 20'000) + ")";
        server::QueryLimits generous = unlimited();
        // With maxConditions at the parser's own ceiling, a parse may either succeed or throw;
        // only a throw is checked, and its code must be PGRST100.
        generous.maxConditions = server::QueryLimits::kConditionsCeiling;
        try {
            // The parser is called directly, without the HTTP layer, so the time measured is the
            // parse alone.
            server::QueryParser::parse(wide, generous);
        } catch (const server::ApiError& error) {
            QCOMPARE(error.code(), u"PGRST100"_s); // the condition ceiling, reached at the end
        }
        generous.maxConditions = 1'000'000;
        // 100,000 select items and one in list of 100,000 values both fit under the raised limits
        // and must come back whole.
        const auto parsed = server::QueryParser::parse(
            "select=" + repeated("a:id", 100'000) + "&id=in.(" + numbered("v", 100'000) + ")", generous);
        QCOMPARE(parsed.select.size(), 100'000);
        QCOMPARE(parsed.filters.first().values.size(), 100'000);
        // The second timing covers both direct parses.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(u"%1 ms"_s.arg(timer.elapsed())));
    }

    // ---- finding 4: SQLite's limits ----

    void engineLimits_data() {
        QTest::addColumn<bool>("raised"); // every setting lifted: only the engine ceilings remain
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        // 1,001 separate filters joined with "&", each one an AND-ed condition.
        const QByteArray ands = repeated("id=neq.x", 1001, "&");
        // A contains filter holding 1,200 distinct values, u0 to u1199.
        const QByteArray cs = "guardian_ids=cs.{" + numbered("u", 1200) + "}";
        const QByteArray order = "order=" + repeated("id.asc", 2001);
        // A like pattern of 17,000 '?' characters.
        const QByteArray like = "first_name=like." + QByteArray(17'000, '?');
        QTest::newRow("1,001 AND-ed filters") << false << u"children"_s << ands << 400;
        QTest::newRow("or= 100 deep") << false << u"children"_s << deepOr(100) << 400;
        QTest::newRow("cs with 1,200 values") << false << u"children"_s << cs << 400;
        QTest::newRow("2,001 order terms") << false << u"children"_s << order << 400;
        QTest::newRow("raised: 1,001 AND-ed filters") << true << u"children"_s << ands << 400;
        QTest::newRow("raised: or= 100 deep") << true << u"children"_s << deepOr(100) << 400;
        QTest::newRow("raised: negated or= 30 deep")
            << true << u"children"_s
            << "not.or=(" + repeated("not.or(", 29, {}) + "id.eq.1" + repeated(")", 29, {}) + ")" << 400;
        // With everything raised, the contains list and the 30,000-value in list below are
        // answered with 200, while the deep, long and wide rows still get 400 and never a 500.
        QTest::newRow("raised: cs with 1,200 values") << true << u"children"_s << cs << 200;
        QTest::newRow("raised: 2,001 order terms") << true << u"children"_s << order << 400;
        QTest::newRow("raised: a like pattern over SQLite's length") << true << u"children"_s << like << 400;
        QTest::newRow("raised: 30,000 in values")
            << true << u"children"_s << "id=in.(" + numbered("v", 30'000) + ")" << 200;
    }
    void engineLimits() {
        QFETCH(bool, raised);
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        // A raised row uses unlimited(); the others use the default limits.
        const auto f = worldWith(raised ? unlimited() : server::QueryLimits());
        // Each row is sent by three callers, the service, anon and user p1, and must give the same
        // status for each.
        for (const auto& caller : {service(), anon(), user(u"p1"_s)}) {
            const Reply r = f->get(caller, table, query);
            QCOMPARE(r.status, status);
            if (status == 400) QCOMPARE(r.code(), u"PGRST100"_s);
        }
    }

    // Whatever fails inside, the answer names no table, statement or engine message.
    void serverFailuresTellNothing() {
        // An empty brace list keeps the default limits.
        const auto f = worldWith({});
        // The table is dropped through the fixture's raw connection, so that the statement fails
        // inside the engine.
        QSqlQuery drop(f->db.connection());
        QVERIFY(drop.exec(u"DROP TABLE children"_s));
        const Reply r = f->get(service(), u"children"_s, "select=id");
        QCOMPARE(r.status, 500);
        const QJsonObject body = r.json().toObject();
        QCOMPARE(body.value(u"code"_s).toString(), u"XX000"_s);
        QCOMPARE(body.value(u"message"_s).toString(), u"internal error"_s);
        QVERIFY(body.value(u"details"_s).isNull());
        QVERIFY(body.value(u"hint"_s).isNull());
        // The body is searched raw for the table's name and, lowercased, for the word "table" in
        // any case.
        QVERIFY(!r.body.contains("children"));
        QVERIFY(!r.body.toLower().contains("table"));
    }

    // ---- finding 8: in lists ----

    void inListsAreCapped_data() {
        QTest::addColumn<int>("maxListValues");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("ids");
        const server::QueryLimits defaults;
        // "c1," plus 1,000 numbered values makes 1,001 values, one over the default; the next
        // row's "c1," plus 999 makes exactly 1,000.
        QTest::newRow("1,001 values at the default cap")
            << defaults.maxListValues << "id=in.(c1," + numbered("v", 1000) + ")" << 400 << QStringList();
        QTest::newRow("1,000 values at the default cap")
            << defaults.maxListValues << "id=in.(c1," + numbered("v", 999) + ")&order=id.asc" << 200
            << QStringList{u"c1"_s};
        QTest::newRow("4 values, cap 3") << 3 << "id=in.(c1,c2,c3,c4)"_ba << 400 << QStringList();
        // Three values sit at the cap of 3; zz matches no row, so only c1 and c3 return.
        QTest::newRow("3 values, cap 3")
            << 3 << "id=in.(c1,c3,zz)&order=id.asc"_ba << 200 << QStringList{u"c1"_s, u"c3"_s};
        QTest::newRow("not in, cap 3") << 3 << "id=not.in.(c1,c2,c3,c4)"_ba << 400 << QStringList();
        QTest::newRow("inside a logic tree, cap 3")
            << 3 << "or=(id.in.(c1,c2,c3,c4),id.eq.c1)"_ba << 400 << QStringList();
        QTest::newRow("cs, cap 3") << 3 << "guardian_ids=cs.{d1,a,b,c}"_ba << 400 << QStringList();
        // The three repeated d1 values are counted as three and sit exactly at the cap.
        QTest::newRow("cs at the cap") << 3 << "guardian_ids=cs.{d1,d1,d1}"_ba << 200 << QStringList{u"c1"_s};
    }
    void inListsAreCapped() {
        QFETCH(int, maxListValues);
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QFETCH(QStringList, ids);
        server::QueryLimits limits;
        // Only the list cap is set from the row; every other limit keeps its default.
        limits.maxListValues = maxListValues;
        const auto f = worldWith(limits);
        const Reply r = f->get(service(), u"children"_s, query);
        QCOMPARE(r.status, status);
        if (status == 400)
            QCOMPARE(r.code(), u"PGRST100"_s);
        else
            QCOMPARE(r.ids(), ids);
    }

    // A list is one bound value however long: 300,000 values cost about what they weigh (the old
    // one-parameter-per-value statement took about two minutes).
    void longInListIsLinear() {
        const auto f = worldWith(unlimited());
        // 300,002 values, with the two seeded ids in the middle and at the end; order=id.asc
        // returns c1 before c3.
        const QByteArray query =
            "id=in.(" + numbered("v", 150'000) + ",c3," + numbered("w", 150'000) + ",c1)&order=id.asc";
        QElapsedTimer timer;
        timer.start();
        const Reply r = f->get(service(), u"children"_s, query);
        // The bound is ten seconds, twice that of the parsing test, because this query also runs
        // against the database.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(u"%1 ms"_s.arg(timer.elapsed())));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.ids(), (QStringList{u"c1"_s, u"c3"_s}));
    }

    // The single bound list compares as the values did one by one, in every column kind.
    void listsKeepTheirMeaning_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("ids");
        // Turns a brace list of ids into a QStringList for the expected column.
        const auto ids = [](std::initializer_list<QString> l) { return QStringList(l); };
        // The quoted "c1" matches just as a bare value would, and nope matches nothing.
        QTest::newRow("text") << u"children"_s << "id=in.(c3,%22c1%22,nope)&order=id.asc"_ba
                              << ids({u"c1"_s, u"c3"_s});
        QTest::newRow("text, negated")
            << u"children"_s << "id=not.in.(c1,c2)&order=id.asc"_ba << ids({u"c3"_s, u"dc"_s, u"x1"_s});
        // An empty in list matches no row.
        QTest::newRow("empty list") << u"children"_s << "id=in.()"_ba << QStringList();
        QTest::newRow("integer") << u"school_classes"_s << "color=in.(-11751600,5)&order=id.asc"_ba
                                 << ids({u"dk"_s, u"k1"_s, u"k2"_s, u"k9"_s});
        QTest::newRow("integer, no match") << u"school_classes"_s << "color=in.(5,6)"_ba << QStringList();
        QTest::newRow("numeric") << u"school_fees"_s << "amount=in.(120.50,7)&order=id.asc"_ba
                                 << ids({u"f1"_s, u"f2"_s, u"f3"_s});
        // 120 does not match a stored 120.50, so the numeric comparison is not rounded.
        QTest::newRow("numeric, whole number") << u"school_fees"_s << "amount=in.(120)"_ba << QStringList();
        QTest::newRow("bool") << u"school_fees"_s << "is_paid_by_parent=in.(true)"_ba << ids({u"f3"_s});
        QTest::newRow("bool, negated")
            << u"school_fees"_s << "is_paid_by_parent=not.in.(true)&order=id.asc"_ba
            << ids({u"f1"_s, u"f2"_s});
        QTest::newRow("date") << u"lunch_bookings"_s << "date=in.(2025-03-04T10:00:00,2025-03-05)"_ba
                              << ids({u"l1"_s});
        QTest::newRow("timestamp") << u"daily_events"_s
                                   << "date=in.(2025-03-01%2010:00:00.000)&order=id.asc"_ba
                                   << ids({u"ev1"_s, u"ev2"_s, u"ev3"_s, u"evx"_s});
        QTest::newRow("inside a logic tree")
            << u"children"_s << "or=(id.in.(c1,%22c2%22),id.eq.c3)&order=id.asc"_ba
            << ids({u"c1"_s, u"c2"_s, u"c3"_s});
        QTest::newRow("cs, one value") << u"children"_s << "guardian_ids=cs.{d1}"_ba << ids({u"c1"_s});
        QTest::newRow("cs, a value not held")
            << u"children"_s << "guardian_ids=cs.{d1,p2}"_ba << QStringList();
        QTest::newRow("cs, repeated value")
            << u"children"_s << "guardian_ids=cs.{d1,d1}"_ba << ids({u"c1"_s});
        // An empty contains list returns only c1, the same row that cs.{d1} returns.
        QTest::newRow("cs, empty list") << u"children"_s << "guardian_ids=cs.{}"_ba << ids({u"c1"_s});
        QTest::newRow("cs, negated") << u"children"_s << "guardian_ids=not.cs.{d1}&order=id.asc"_ba
                                     << ids({u"c2"_s, u"c3"_s, u"dc"_s, u"x1"_s});
        // The JSON array form of the list, with encoded quotes, matches as the brace form does.
        QTest::newRow("cs, json array") << u"children"_s << "guardian_ids=cs.[%22d1%22]"_ba << ids({u"c1"_s});
    }
    void listsKeepTheirMeaning() {
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        QFETCH(QStringList, ids);
        const auto f = worldWith({});
        const Reply r = f->get(service(), table, query);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.ids(), ids);
    }

    // ---- finding 11: select width ----

    void selectWidth_data() {
        // A 0 leaves maxSelectColumns at its default.
        QTest::addColumn<int>("maxSelectColumns"); // 0 = the default
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        // 101 copies of one column are refused and 100 are accepted, so repeats count and the
        // default width is 100.
        QTest::newRow("a column 101 times")
            << 0 << u"children"_s << "select=" + repeated("first_name", 101) << 400;
        QTest::newRow("a column 100 times")
            << 0 << u"children"_s << "select=" + repeated("first_name", 100) << 200;
        QTest::newRow("the issue's 9 KB select")
            << 0 << u"children"_s << "select=" + repeated("first_name", 800) << 400;
        // numbered then replace gives "a0:id,a1:id,…,a100:id", which is 101 aliases of the same
        // column.
        QTest::newRow("aliases of one column")
            << 0 << u"children"_s << "select=" + numbered("a", 101).replace(",", ":id,") + ":id" << 400;
        // Three stars of school_tenants are refused while two pass, so each star counts as every
        // column of the table.
        QTest::newRow("stars expand to the table's columns")
            << 0 << u"school_tenants"_s << "select=*,*,*"_ba << 400;
        QTest::newRow("two stars of the widest table") << 0 << u"school_tenants"_s << "select=*,*"_ba << 200;
        QTest::newRow("4 embeddings")
            << 0 << u"announcements"_s
            << "select=*,a:profiles(*),b:profiles(*),c:profiles(*),d:profiles(*)"_ba << 200;
        // Four embeddings pass and five are refused, even though these five each select a single
        // column.
        QTest::newRow("5 embeddings")
            << 0 << u"announcements"_s
            << "select=id,a:profiles(id),b:profiles(id),c:profiles(id),d:profiles(id),"
               "e:profiles(id)"_ba
            << 400;
        // This gives "select=id,profiles(first_name,…)", which is one outer column plus 100
        // embedded ones, 101 in all.
        QTest::newRow("embedded columns count")
            << 0 << u"announcements"_s
            << "select=" + repeated("first_name", 100).prepend("id,profiles(") + ")" << 400;
        QTest::newRow("5 columns, cap 5")
            << 5 << u"children"_s << "select=id,first_name,last_name,school_id,parent_id"_ba << 200;
        QTest::newRow("6 columns, cap 5")
            << 5 << u"children"_s << "select=id,first_name,last_name,school_id,parent_id,guardian_ids"_ba
            << 400;
        QTest::newRow("a star wider than the cap") << 5 << u"children"_s << "select=*"_ba << 400;
        // An empty query selects the whole table, and it passes even though a star on the same
        // table is refused at this cap.
        QTest::newRow("no select is the table itself") << 5 << u"children"_s << QByteArray() << 200;
        // An empty embedding counts as its table's star, which is wider than 5.
        QTest::newRow("an embedding's star, cap 5")
            << 5 << u"announcements"_s << "select=id,profiles()"_ba << 400;
    }
    void selectWidth() {
        QFETCH(int, maxSelectColumns);
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        server::QueryLimits limits;
        // Only a positive row value overrides the default.
        if (maxSelectColumns > 0) limits.maxSelectColumns = maxSelectColumns;
        const auto f = worldWith(limits);
        const Reply r = f->get(service(), table, query);
        QCOMPARE(r.status, status);
        if (status == 400) QCOMPARE(r.code(), u"PGRST100"_s);
        // A write's representation is bound the same way.
        const Reply w = f->patch(service(), table, "id=eq.none&" + query, QJsonObject{}, kRepresentation);
        // For a write, only the refusal's code is checked; the status of an accepted write is not
        // compared.
        if (status == 400) QCOMPARE(w.code(), u"PGRST100"_s);
    }
};

// Registers the class with the suite; the .moc include that follows is needed because a Q_OBJECT
// class is declared in this .cpp file.
PIMBROOK_TEST_CLASS(QueryLimitsTest)
#include "test_query_limits.moc"
