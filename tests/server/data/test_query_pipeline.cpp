/*
 * Sends query strings through the fixture's GET as the service role and checks the HTTP status
 * together with either the returned ids, in order, or the error code. init builds a fresh fixture
 * before every test and seeds five children and three daily events, and cleanup discards it, so
 * rows a test adds never reach the next one. The filters slot runs every row of filters_data. The
 * other slots check empty quoted text, the JSON kinds of returned values, single-object replies
 * and content-range, unknown tables, and embedded author profiles.
 */
#include "data_fixture.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace datatest;

// Query strings through the whole read pipeline (decode → parse → plan → SQL → rows), as the
// service role so that only the query itself decides the result.
class QueryPipelineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> f;

private Q_SLOTS:
    void init() {
        f = std::make_unique<DataFixture>();
        // The date of birth, class and guardians are QJsonValue parameters so that a row can pass
        // null for them, which the null-ordering and is.null cases need.
        const auto child = [](const QString& id, const QString& school, const QString& first,
                              const QString& last, const QJsonValue& dob, const QJsonValue& cls,
                              const QJsonValue& guardians, bool therapy) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, school},
                               {u"first_name"_s, first},
                               {u"last_name"_s, last},
                               {u"date_of_birth"_s, dob},
                               {u"assigned_class_id"_s, cls},
                               {u"guardian_ids"_s, guardians},
                               {u"requires_therapy"_s, therapy}};
        };
        const QJsonValue null(QJsonValue::Null);
        // Each child covers an edge case. c2 has no class, c3 has no date of birth or guardians
        // and a lowercase "rossini", c4's last name holds a comma and its birth date carries a
        // time part, and c5 is in school S2 with a space in its first name. That leaves four
        // children in S1, which the exact count "0-0/4" relies on.
        f->seed(u"children"_s, {child(u"c1"_s, u"S1"_s, u"Anna"_s, u"Rossi"_s, u"2021-03-05"_s, u"K1"_s,
                                      QJsonArray{u"u1"_s, u"u2"_s}, true),
                                child(u"c2"_s, u"S1"_s, u"Marco"_s, u"Bianchi"_s, u"2020-01-10"_s, null,
                                      QJsonArray{u"u2"_s}, false),
                                child(u"c3"_s, u"S1"_s, u"Luca"_s, u"rossini"_s, null, u"K2"_s, null, false),
                                child(u"c4"_s, u"S1"_s, u"Giulia"_s, u"Neri, Jr."_s, u"2022-07-01T08:30:00"_s,
                                      u"K1"_s, null, false),
                                child(u"c5"_s, u"S2"_s, u"Anna Maria"_s, u"Verdi"_s, u"2019-02-02"_s, u"K9"_s,
                                      null, false)});
        // Only the id and date vary between events, and date is never null, so the events table
        // serves as the column without nulls in the ordering cases.
        const auto event = [](const QString& id, const QString& date) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, u"S1"_s},
                               {u"title"_s, u"t"_s},
                               {u"description"_s, u"d"_s},
                               {u"author_id"_s, u"a"_s},
                               {u"date"_s, date},
                               {u"type"_s, u"meal"_s}};
        };
        // The three dates are written in three ways: with a T separator, with a space and half a
        // second, and with a trailing .000 fraction.
        f->seed(u"daily_events"_s,
                {event(u"e1"_s, u"2025-03-01T10:00:00"_s), event(u"e2"_s, u"2025-03-01 10:00:00.5"_s),
                 event(u"e3"_s, u"2025-03-02T09:00:00.000"_s)});
    }
    void cleanup() { f.reset(); }

    // The columns are the table, the raw undecoded query bytes, the expected status, the expected
    // ids in response order, and the error code checked only when the status is not 200.
    void filters_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("code");
        const QString c = u"children"_s;
        const QString e = u"daily_events"_s;
        const auto ok = [](QStringList ids) { return ids; };

        QTest::newRow("eq") << c << "first_name=eq.Anna"_ba << 200 << ok({u"c1"_s}) << QString();
        // The whole rest of the value after "eq." is the operand, comma included, and %20 decodes
        // to a space, so only c4's "Neri, Jr." matches.
        QTest::newRow("eq takes everything after the operator")
            << c << "last_name=eq.Neri,%20Jr."_ba << 200 << ok({u"c4"_s}) << QString();
        QTest::newRow("plus decodes as space")
            << c << "first_name=eq.Anna+Maria"_ba << 200 << ok({u"c5"_s}) << QString();
        // c2's null class is neither equal nor unequal to K1, so it is dropped. Dropping c1 and c4
        // for K1 as well leaves c3 and c5.
        QTest::newRow("neq excludes nulls")
            << c << "assigned_class_id=neq.K1&order=id.asc"_ba << 200 << ok({u"c3"_s, u"c5"_s}) << QString();
        // Only c1 (2021-03-05) and c4 (2022-07-01T08:30) are later than 2021-01-01. c2 and c5 are
        // earlier, and c3's null never compares.
        QTest::newRow("gt on date") << c << "date_of_birth=gt.2021-01-01&order=id.asc"_ba << 200
                                    << ok({u"c1"_s, u"c4"_s}) << QString();
        // The * acts as the wildcard. Because like keeps case, "*ross*" matches the lowercase
        // "rossini" but not "Rossi".
        QTest::newRow("like is case-sensitive")
            << c << "last_name=like.*ross*"_ba << 200 << ok({u"c3"_s}) << QString();
        QTest::newRow("ilike ignores case")
            << c << "last_name=ilike.ROSS*&order=id.asc"_ba << 200 << ok({u"c1"_s, u"c3"_s}) << QString();
        QTest::newRow("is null") << c << "assigned_class_id=is.null"_ba << 200 << ok({u"c2"_s}) << QString();
        QTest::newRow("not is null") << c << "assigned_class_id=not.is.null&order=id.asc"_ba << 200
                                     << ok({u"c1"_s, u"c3"_s, u"c4"_s, u"c5"_s}) << QString();
        QTest::newRow("is true") << c << "requires_therapy=is.true"_ba << 200 << ok({u"c1"_s}) << QString();
        // The two filters are joined with AND. c5 is also false but belongs to S2.
        QTest::newRow("bool eq false") << c << "requires_therapy=eq.false&school_id=eq.S1&order=id.asc"_ba
                                       << 200 << ok({u"c2"_s, u"c3"_s, u"c4"_s}) << QString();
        QTest::newRow("in quoted") << c << "id=in.(\"c1\",\"c4\")&order=id.asc"_ba << 200
                                   << ok({u"c1"_s, u"c4"_s}) << QString();
        // %22 decodes to a quote, so the quoted element keeps its comma as part of the value
        // instead of splitting the list.
        QTest::newRow("in with reserved characters quoted")
            << c << "last_name=in.(%22Neri,%20Jr.%22,Bianchi)&order=id.asc"_ba << 200
            << ok({u"c2"_s, u"c4"_s}) << QString();
        QTest::newRow("not in") << c << "id=not.in.(c1,c2,c3)&order=id.asc"_ba << 200
                                << ok({u"c4"_s, u"c5"_s}) << QString();
        // The set in braces must be contained in the column's array. c1 and c2 both hold u2, and
        // the null guardians of c3–c5 never match.
        QTest::newRow("cs with braces")
            << c << "guardian_ids=cs.{\"u2\"}&order=id.asc"_ba << 200 << ok({u"c1"_s, u"c2"_s}) << QString();
        // Containment needs every element, and only c1 holds both u1 and u2.
        QTest::newRow("cs with json array")
            << c << "guardian_ids=cs.[\"u1\",\"u2\"]"_ba << 200 << ok({u"c1"_s}) << QString();
        QTest::newRow("or") << c << "or=(assigned_class_id.is.null,first_name.eq.Luca)&order=id.asc"_ba << 200
                            << ok({u"c2"_s, u"c3"_s}) << QString();
        // The and branch keeps c1, which is K1 with therapy, but not c4, which is K1 without
        // therapy. The second branch adds c5.
        QTest::newRow("or with nested and")
            << c << "or=(and(assigned_class_id.eq.K1,requires_therapy.is.true),id.eq.c5)&order=id.asc"_ba
            << 200 << ok({u"c1"_s, u"c5"_s}) << QString();
        QTest::newRow("or with quoted value")
            << c << "or=(last_name.eq.%22Neri,%20Jr.%22,id.eq.c2)&order=id.asc"_ba << 200
            << ok({u"c2"_s, u"c4"_s}) << QString();
        // S1's birth dates sort as c2 2020, c1 2021, c4 2022, and c3's null comes last.
        QTest::newRow("order asc puts nulls last") << c << "school_id=eq.S1&order=date_of_birth.asc"_ba << 200
                                                   << ok({u"c2"_s, u"c1"_s, u"c4"_s, u"c3"_s}) << QString();
        QTest::newRow("order desc puts nulls first")
            << c << "school_id=eq.S1&order=date_of_birth.desc"_ba << 200
            << ok({u"c3"_s, u"c4"_s, u"c1"_s, u"c2"_s}) << QString();
        // Here nullsfirst overrides the ascending default, so c3 moves to the front.
        QTest::newRow("order asc nullsfirst") << c << "school_id=eq.S1&order=date_of_birth.asc.nullsfirst"_ba
                                              << 200 << ok({u"c3"_s, u"c2"_s, u"c1"_s, u"c4"_s}) << QString();
        // An indexed nullable column, whose index SQLite could otherwise walk for the order with nulls
        // at the wrong end; a column that never holds null gets no placement at all.
        QTest::newRow("indexed nullable column asc puts nulls last")
            << c << "order=assigned_class_id.asc,id.asc"_ba << 200
            << ok({u"c1"_s, u"c4"_s, u"c3"_s, u"c5"_s, u"c2"_s}) << QString();
        // The classes sort as K9 (c5), K2 (c3), then K1 (c1, c4 by id), and c2's null is forced
        // last.
        QTest::newRow("indexed nullable column desc nullslast")
            << c << "order=assigned_class_id.desc.nullslast,id.asc"_ba << 200
            << ok({u"c5"_s, u"c3"_s, u"c1"_s, u"c4"_s, u"c2"_s}) << QString();
        // Within S1, c2's null comes first, then K1 with id descending (c4, c1), then K2 (c3).
        QTest::newRow("indexed nullable column asc nullsfirst")
            << c << "school_id=eq.S1&order=assigned_class_id.asc.nullsfirst,id.desc"_ba << 200
            << ok({u"c2"_s, u"c4"_s, u"c1"_s, u"c3"_s}) << QString();
        // e2's 10:00:00.5 sorts after e1's 10:00:00, so fractional seconds have to order as times.
        QTest::newRow("column without nulls desc")
            << e << "order=date.desc"_ba << 200 << ok({u"e3"_s, u"e2"_s, u"e1"_s}) << QString();
        // Without a placement, descending puts nulls first: c2, then K9 c5, then K2 c3, then K1 c4
        // and c1 by id descending.
        QTest::newRow("order by two columns")
            << c << "order=assigned_class_id.desc,id.desc"_ba << 200
            << ok({u"c2"_s, u"c5"_s, u"c3"_s, u"c4"_s, u"c1"_s}) << QString();
        // Offset 1 skips c1, and limit 2 then keeps c2 and c3.
        QTest::newRow("limit and offset")
            << c << "order=id.asc&limit=2&offset=1"_ba << 200 << ok({u"c2"_s, u"c3"_s}) << QString();
        // %2B decodes to a literal '+'. The expected result is e1 alone, since e2's extra half
        // second keeps it from being equal.
        QTest::newRow("timestamp with encoded offset keeps wall time")
            << e << "date=eq.2025-03-01T10:00:00%2B01:00"_ba << 200 << ok({u"e1"_s}) << QString();
        // e1 equals the bound and is excluded, while e2 is half a second later and is included.
        QTest::newRow("timestamp fractions compare as times")
            << e << "date=gt.2025-03-01T10:00:00&order=date.asc"_ba << 200 << ok({u"e2"_s, u"e3"_s})
            << QString();
        // An unencoded '+' decodes as a space, which leaves a time that cannot be parsed, so the
        // request fails with 22007 rather than matching.
        QTest::newRow("literal plus in a time breaks it")
            << e << "date=eq.2025-03-01T10:00:00+01:00"_ba << 400 << QStringList() << u"22007"_s;
        // PGRST100 marks query syntax the parser rejects: an unknown operator, unbalanced
        // parentheses, a non-numeric limit, or an is value outside the accepted set.
        QTest::newRow("unknown operator")
            << c << "first_name=eqq.Anna"_ba << 400 << QStringList() << u"PGRST100"_s;
        QTest::newRow("unbalanced or")
            << c << "or=(first_name.eq.Anna"_ba << 400 << QStringList() << u"PGRST100"_s;
        QTest::newRow("bad limit") << c << "limit=ten"_ba << 400 << QStringList() << u"PGRST100"_s;
        QTest::newRow("bad is value")
            << c << "first_name=is.maybe"_ba << 400 << QStringList() << u"PGRST100"_s;
        // A column unknown to the table gives 42703 wherever it appears: in a filter, inside or,
        // in select, or in order.
        QTest::newRow("unknown filter column") << c << "nope=eq.1"_ba << 400 << QStringList() << u"42703"_s;
        QTest::newRow("unknown column inside or")
            << c << "or=(nope.eq.1,id.eq.c1)"_ba << 400 << QStringList() << u"42703"_s;
        QTest::newRow("unknown select column")
            << c << "select=id,nope"_ba << 400 << QStringList() << u"42703"_s;
        QTest::newRow("unknown order column")
            << c << "order=nope.asc"_ba << 400 << QStringList() << u"42703"_s;
        QTest::newRow("bad date value")
            << c << "date_of_birth=eq.2021-13-01"_ba << 400 << QStringList() << u"22007"_s;
        // The children table has no relation to profiles, so this embed gives PGRST200.
        QTest::newRow("no relation to embed")
            << c << "select=*,profiles(first_name)"_ba << 400 << QStringList() << u"PGRST200"_s;
        // The quotes and OR stay part of the compared text, so no row matches and the result is an
        // empty 200, not every row.
        QTest::newRow("sql text in a value is just a value")
            << c << "first_name=eq.x'%20OR%20'1'='1"_ba << 200 << QStringList() << QString();
    }
    void filters() {
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QFETCH(QStringList, ids);
        QFETCH(QString, code);
        // The service role is used so that the query alone, and no per-user rule, decides which
        // rows come back.
        const Reply r = f->get(service(), table, query);
        QCOMPARE(r.status, status);
        // Ids are compared only on success. Error rows carry an empty list that is never checked.
        if (status == 200)
            QCOMPARE(r.ids(), ids);
        else
            QCOMPARE(r.code(), code);
    }

    // An empty quoted text is the empty text, not none, in a logic tree and in a list alike.
    void emptyQuotedTextIsEmptyText() {
        // Only the fields listed are seeded for c6, and its last name is the empty string.
        f->seed(u"children"_s, {QJsonObject{{u"id"_s, u"c6"_s},
                                            {u"school_id"_s, u"S1"_s},
                                            {u"first_name"_s, u"Ada"_s},
                                            {u"last_name"_s, u""_s}}});
        // The four queries are is.null OR a percent-encoded "", a raw "" inside or, eq with
        // nothing after the dot, and an in list of "". No seeded row has a null last name, so each
        // must return c6 alone.
        for (const QByteArray& query :
             {"or=(last_name.is.null,last_name.eq.%22%22)"_ba, "or=(last_name.eq.\"\")"_ba,
              "last_name=eq."_ba, "last_name=in.(%22%22)"_ba}) {
            const Reply r = f->get(service(), u"children"_s, query);
            QCOMPARE(r.status, 200);
            QCOMPARE(r.ids(), QStringList{u"c6"_s});
        }
    }

    void rowsComeBackInTheirJsonKinds() {
        // The alias renames date_of_birth to dob, and registration_date is requested without ever
        // having been seeded.
        const Reply r = f->get(service(), u"children"_s,
                               "select=id,dob:date_of_birth,guardian_ids,requires_therapy,"
                               "registration_date&id=eq.c4");
        QCOMPARE(r.status, 200);
        const QJsonObject row = r.rows().first().toObject();
        // The keys are compared in sorted order because QJsonObject keeps its keys sorted,
        // whatever order the select used.
        QCOMPARE(row.keys(), (QStringList{u"dob"_s, u"guardian_ids"_s, u"id"_s, u"registration_date"_s,
                                          u"requires_therapy"_s}));
        QCOMPARE(row.value(u"dob"_s).toString(), u"2022-07-01"_s); // time part dropped
        // c4 was seeded with null guardians, so they must come back as JSON null rather than an
        // empty array.
        QVERIFY(row.value(u"guardian_ids"_s).isNull());
        QCOMPARE(row.value(u"requires_therapy"_s), QJsonValue(false));
        // The unseeded registration_date must still read as a full timestamp with an optional
        // fraction and an explicit +00:00 offset.
        QVERIFY(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?\\+00:00$"_s)
                    .match(row.value(u"registration_date"_s).toString())
                    .hasMatch());
        const auto events = f->get(service(), u"daily_events"_s, "select=id,date&order=id.asc").rows();
        // Every stored spelling comes back with a T separator. e2's space is replaced and its .5
        // kept, while e3's .000 fraction is dropped.
        QCOMPARE(events.at(0).toObject().value(u"date"_s).toString(), u"2025-03-01T10:00:00"_s);
        QCOMPARE(events.at(1).toObject().value(u"date"_s).toString(), u"2025-03-01T10:00:00.5"_s);
        QCOMPARE(events.at(2).toObject().value(u"date"_s).toString(), u"2025-03-02T09:00:00"_s);
    }

    void singleObjectAndContentRange() {
        // kSingle asks for one object instead of an array, and the content type must say so.
        Reply one = f->get(service(), u"children"_s, "id=eq.c1", kSingle);
        QCOMPARE(one.status, 200);
        QCOMPARE(one.json().toObject().value(u"first_name"_s).toString(), u"Anna"_s);
        QVERIFY(one.header("content-type").startsWith("application/vnd.pgrst.object+json"));

        // Zero rows cannot form a single object, so the reply is 406 PGRST116 with the row count
        // in its details.
        const Reply none = f->get(service(), u"children"_s, "id=eq.zzz", kSingle);
        QCOMPARE(none.status, 406);
        QCOMPARE(none.code(), u"PGRST116"_s);
        QCOMPARE(none.json().toObject().value(u"details"_s).toString(), u"The result contains 0 rows"_s);
        // Four rows in S1 are too many for a single object and also give 406.
        QCOMPARE(f->get(service(), u"children"_s, "school_id=eq.S1", kSingle).status, 406);

        // The range counts from zero, so offset 1 with limit 2 covers rows 1-2. The total is "*"
        // because no count was asked for.
        QCOMPARE(f->get(service(), u"children"_s, "order=id.asc&limit=2&offset=1").header("content-range"),
                 "1-2/*"_ba);
        // With no rows there is no range at all, so both sides are "*".
        QCOMPARE(f->get(service(), u"children"_s, "id=eq.none").header("content-range"), "*/*"_ba);
        // Prefer count=exact fills in the total of four S1 children, even though limit 1 returns
        // only row 0.
        QCOMPARE(f->get(service(), u"children"_s, "school_id=eq.S1&limit=1", {{"prefer", "count=exact"}})
                     .header("content-range"),
                 "0-0/4"_ba);
    }

    void unknownTable() {
        // The table name is absent from the schema, so the reply is 404 PGRST205 naming it under
        // public.
        const Reply r = f->get(service(), u"auth_public_registrations"_s);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.code(), u"PGRST205"_s);
        QCOMPARE(r.message(),
                 u"Could not find the table 'public.auth_public_registrations' in the schema cache"_s);
    }

    void embedsAuthorProfiles() {
        // Seeds one profile, p1, to act as the author that announcements embed through author_id.
        f->seed(u"profiles"_s, {QJsonObject{{u"id"_s, u"p1"_s},
                                            {u"school_id"_s, u"S1"_s},
                                            {u"first_name"_s, u"Anna"_s},
                                            {u"last_name"_s, u"Neri"_s},
                                            {u"email"_s, u"anna@example.it"_s},
                                            {u"role"_s, u"ADMIN"_s}}});
        const auto ann = [](const QString& id, const QString& author) {
            return QJsonObject{
                {u"id"_s, id},          {u"school_id"_s, u"S1"_s}, {u"title"_s, u"t"_s},
                {u"content"_s, u"c"_s}, {u"author_id"_s, author},  {u"date"_s, u"2025-03-01T08:00:00"_s}};
        };
        // a2's author_id is "gone", which matches no profile, so its embed has nothing to join.
        f->seed(u"announcements"_s, {ann(u"a1"_s, u"p1"_s), ann(u"a2"_s, u"gone"_s)});

        // The hint !author_id picks the relation through that column, and "author:" renames the
        // embedded object in each row.
        const auto rows = f->get(service(), u"announcements"_s,
                                 "select=id,author:profiles!author_id(first_name,last_name)&order=id.asc")
                              .rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toObject().value(u"author"_s).toObject(),
                 (QJsonObject{{u"first_name"_s, u"Anna"_s}, {u"last_name"_s, u"Neri"_s}}));
        // An author that does not exist yields a null embed and keeps the row, rather than
        // dropping it.
        QVERIFY(rows.at(1).toObject().value(u"author"_s).isNull());
        // An unknown column inside the embed gives 42703, while naming school_id as the hint finds
        // no relation and gives PGRST200.
        QCOMPARE(f->get(service(), u"announcements"_s, "select=*,profiles(nope)").code(), u"42703"_s);
        QCOMPARE(f->get(service(), u"announcements"_s, "select=*,profiles!school_id(id)").code(),
                 u"PGRST200"_s);
    }
};

PIMBROOK_TEST_CLASS(QueryPipelineTest)
#include "test_query_pipeline.moc"
