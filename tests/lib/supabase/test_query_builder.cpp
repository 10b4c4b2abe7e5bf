/*
 * Checks how a builder taken from the client's from() turns filter, select, order, limit and write
 * calls into a request. Each data row pairs a QueryStep, a callable run on a fresh builder, with
 * what the request should hold. rendersQuery compares the decoded query text and then checks that
 * the raw text carries only unreserved characters and separators. setsMethodHeadersAndBody checks
 * the method, the Accept, Prefer and Content-Type headers, and the body. builderIsAValue shows
 * that copying a builder and narrowing the copy leaves the original untouched.
 */
#include "query_step.h"
#include "supabase/memory_session_store.h"
#include "supabase/supabase_client.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <functional>

using namespace Qt::StringLiterals;
using supabase::QueryBuilder;

namespace {

// The query as key=value pairs with each key and value decoded, so expectations stay readable;
// the encoding itself is checked separately on the raw text.
QString decodedQuery(const QUrl& url) {
    // The text is split while still fully encoded, so a `&` or `=` that the builder encoded inside
    // a value is not taken for a separator; each piece is decoded only after the split.
    const QByteArray encoded = url.query(QUrl::FullyEncoded).toLatin1();
    QStringList pairs;
    for (const QByteArray& pair : encoded.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        pairs.append(QUrl::fromPercentEncoding(pair.left(eq)) + u'=' +
                     QUrl::fromPercentEncoding(pair.mid(eq + 1)));
    }
    // Pairs are joined with a bare `&` again, so the result reads like the rows' expected strings,
    // e.g. `n=eq.42&amount=eq.120.5`.
    return pairs.join(u'&');
}

} // namespace

// One client serves every row; each test calls from() to get a fresh builder, so no row sees
// filters left by another.
class QueryBuilderTest : public QObject {
    Q_OBJECT

    supabase::MemorySessionStore m_store;
    // The base URL has a path and a trailing slash. rendersQuery expects `/base/rest/v1/children`,
    // so the base path is kept and joined without a doubled slash.
    supabase::SupabaseClient m_client{QUrl(u"https://example.test/base/"_s), u"anon"_s, m_store};

private Q_SLOTS:
    // Each row names the rule it checks, and the expected query is written decoded.
    void rendersQuery_data() {
        QTest::addColumn<QueryStep>("build");
        QTest::addColumn<QString>("query");

        // Wraps newRow so that each row reads as name, step, expected query.
        const auto row = [](const char* name, QueryStep build, const QString& query) {
            QTest::newRow(name) << build << query;
        };
        // A text value follows the `eq.` prefix without quotes, even when it holds dots.
        row(
            "eq text with dots needs no quoting",
            [](QueryBuilder& q) { q.eq(u"email"_s, u"anna.neri@example.it"_s); },
            u"email=eq.anna.neri@example.it"_s);
        row(
            "eq bool", [](QueryBuilder& q) { q.eq(u"is_approved"_s, false); }, u"is_approved=eq.false"_s);
        row(
            "eq int and double", [](QueryBuilder& q) { q.eq(u"n"_s, 42).eq(u"amount"_s, 120.5); },
            u"n=eq.42&amount=eq.120.5"_s);
        // A null QJsonValue renders as `null`, so `is` gives `b=is.null`.
        row(
            "json values", [](QueryBuilder& q) { q.eq(u"a"_s, QJsonValue(7)).is(u"b"_s, QJsonValue()); },
            u"a=eq.7&b=is.null"_s);
        row(
            "neq", [](QueryBuilder& q) { q.neq(u"role"_s, u"ADMIN"_s); }, u"role=neq.ADMIN"_s);
        row(
            "gt date", [](QueryBuilder& q) { q.gt(u"date"_s, QDate(2025, 3, 1)); }, u"date=gt.2025-03-01"_s);
        row(
            "gte time with offset",
            [](QueryBuilder& q) {
                // QTimeZone(3600) is a fixed offset of 3600 s. The value renders with milliseconds
                // and `+01:00`, that is `10:00:00.000+01:00`.
                q.gte(u"at"_s, QDateTime(QDate(2025, 3, 1), QTime(10, 0), QTimeZone(3600)));
            },
            u"at=gte.2025-03-01T10:00:00.000+01:00"_s);
        row(
            "lt and lte text", [](QueryBuilder& q) { q.lt(u"a"_s, u"2025-03-01T00:00:00"_s).lte(u"b"_s, 3); },
            u"a=lt.2025-03-01T00:00:00&b=lte.3"_s);
        row(
            "like and ilike",
            [](QueryBuilder& q) { q.like(u"a"_s, u"Ro*"_s).ilike(u"last_name"_s, u"*rossi*"_s); },
            u"a=like.Ro*&last_name=ilike.*rossi*"_s);
        row(
            "is null and true", [](QueryBuilder& q) { q.is(u"c"_s, QVariant()).is(u"d"_s, true); },
            u"c=is.null&d=is.true"_s);
        // in() wraps every item in double quotes, numbers included (see "in numbers").
        row(
            "in quotes every item",
            [](QueryBuilder& q) {
                q.in(u"role"_s, {u"PARENT"_s, u"DELEGATE"_s});
            },
            u"role=in.(\"PARENT\",\"DELEGATE\")"_s);
        row(
            "in escapes quotes and backslashes",
            [](QueryBuilder& q) {
                // Worked case: `a,b` stays whole inside its quotes, `say "hi"` becomes `"say
                // \"hi\""` and `c:\d` becomes `"c:\\d"`. The C++ literal below doubles each
                // backslash once more.
                q.in(u"x"_s, {u"a,b"_s, u"say \"hi\""_s, u"c:\\d"_s});
            },
            u"x=in.(\"a,b\",\"say \\\"hi\\\"\",\"c:\\\\d\")"_s);
        row(
            "in numbers",
            [](QueryBuilder& q) {
                q.in(u"n"_s, QList<int>{1, 2});
            },
            u"n=in.(\"1\",\"2\")"_s);
        // A QStringList renders as an array literal in braces, while a QJsonArray renders as JSON
        // in brackets.
        row(
            "contains array column",
            [](QueryBuilder& q) { q.contains(u"guardian_ids"_s, QStringList{u"u1"_s}); },
            u"guardian_ids=cs.{\"u1\"}"_s);
        row(
            "contains json", [](QueryBuilder& q) { q.contains(u"tags"_s, QJsonArray{u"u1"_s}); },
            u"tags=cs.[\"u1\"]"_s);
        // not_() puts `not.` before the operator and renders the value as that operator would:
        // null for `is`, a quoted list for `in`, plain text for `eq`.
        row(
            "not is null", [](QueryBuilder& q) { q.not_(u"assigned_class_id"_s, u"is"_s, QVariant()); },
            u"assigned_class_id=not.is.null"_s);
        row(
            "not in",
            [](QueryBuilder& q) {
                q.not_(u"id"_s, u"in"_s, QStringList{u"a"_s, u"b"_s});
            },
            u"id=not.in.(\"a\",\"b\")"_s);
        row(
            "not eq", [](QueryBuilder& q) { q.not_(u"role"_s, u"eq"_s, u"ADMIN"_s); },
            u"role=not.eq.ADMIN"_s);
        // Blanks after a comma are dropped.
        row(
            "or strips blanks",
            [](QueryBuilder& q) { q.orFilter(u"assigned_class_id.is.null, assigned_class_id.eq.K1"_s); },
            u"or=(assigned_class_id.is.null,assigned_class_id.eq.K1)"_s);
        row(
            "or keeps blanks inside values",
            [](QueryBuilder& q) {
                // Blanks next to separators and parentheses are dropped, but blanks inside a value
                // (`Sezione Gialla`) or inside quotes (`"a , b"`) are kept.
                q.orFilter(u" name.eq.Sezione Gialla , and( color.gt.1, name.in.(\"a , b\")) "_s);
            },
            u"or=(name.eq.Sezione Gialla,and(color.gt.1,name.in.(\"a , b\")))"_s);
        // The same blank stripping applies to select, and the quoted `"odd name"` keeps its inner
        // blank.
        row(
            "select strips blanks outside quotes",
            [](QueryBuilder& q) { q.select(u"*, profiles(first_name, last_name), \"odd name\""_s); },
            u"select=*,profiles(first_name,last_name),\"odd name\""_s);
        row(
            "order ascending", [](QueryBuilder& q) { q.order(u"last_name"_s, true); },
            u"order=last_name.asc"_s);
        // The third argument picks nullsfirst (true) or nullslast (false). Repeated order() calls
        // join with commas into one `order` pair.
        row(
            "order several with nulls",
            [](QueryBuilder& q) { q.order(u"date"_s, false, true).order(u"id"_s, true, false); },
            u"order=date.desc.nullsfirst,id.asc.nullslast"_s);
        // select() with no argument gives `*`.
        row(
            "limit and offset", [](QueryBuilder& q) { q.select().limit(25).offset(50); },
            u"select=*&limit=25&offset=50"_s);
        row(
            "upsert on conflict",
            [](QueryBuilder& q) {
                // The conflict column list loses its blank after the comma. Only the query is
                // checked here; the Prefer header is checked in setsMethodHeadersAndBody.
                q.upsert(QJsonObject{{u"a"_s, 1}}, u"child_id, date"_s);
            },
            u"on_conflict=child_id,date"_s);
        // Whatever the call order, the parts render as select, then filters, then order, then
        // limit.
        row(
            "parts come in a fixed order",
            [](QueryBuilder& q) { q.limit(1).order(u"a"_s, true).eq(u"b"_s, 1).select(u"id"_s); },
            u"select=id&b=eq.1&order=a.asc&limit=1"_s);
    }
    void rendersQuery() {
        QFETCH(QueryStep, build);
        QFETCH(QString, query);
        QueryBuilder builder = m_client.from(u"children"_s);
        build(builder);
        // Only the URL of the prepared request is checked here.
        const QUrl url = builder.request().url;
        QCOMPARE(url.path(), u"/base/rest/v1/children"_s);
        QCOMPARE(decodedQuery(url), query);

        // Only unreserved characters travel bare; everything else, `+` and `,` included, is %XX.
        const QByteArray encoded =
            url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemovePath).mid(1); // drop '?'
        for (const char c : encoded) {
            // Allowed characters are letters, digits, the unreserved `-._~`, `%` for escapes, and
            // `=` and `&` as separators. Any other byte fails the row and prints the encoded text.
            const bool allowed = QChar::isLetterOrNumber(c) || QByteArrayView("-._~%=&").contains(c);
            QVERIFY2(allowed, encoded.constData());
        }
    }

    // A bare `+` in a query is commonly read as a space, which would turn the `+01:00` offset into
    // a blank, so it must arrive as `%2B`.
    void plusIsPercentEncoded() {
        const QUrl url = m_client.from(u"lunch_bookings"_s)
                             .eq(u"booked_at"_s, u"2025-03-01T10:00:00+01:00"_s)
                             .request()
                             .url;
        const QByteArray encoded = url.toEncoded();
        QVERIFY2(encoded.contains("booked_at=eq.2025-03-01T10%3A00%3A00%2B01%3A00"), encoded.constData());
        QVERIFY(!encoded.contains('+'));
    }

    // An empty QByteArray in the accept or prefer column means the header is absent.
    void setsMethodHeadersAndBody_data() {
        QTest::addColumn<QueryStep>("build");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<QByteArray>("body");

        const QJsonObject row{{u"id"_s, u"x"_s}};
        QTest::newRow("read") << QueryStep([](QueryBuilder& q) { q.select(); }) << QByteArray("GET")
                              << QByteArray() << QByteArray() << QByteArray();
        // single() asks for one object through Accept, while maybeSingle() sets no Accept and
        // reads an array.
        QTest::newRow("single asks for an object")
            << QueryStep([](QueryBuilder& q) { q.select().single(); }) << QByteArray("GET")
            << QByteArray("application/vnd.pgrst.object+json") << QByteArray() << QByteArray();
        QTest::newRow("maybe single reads an array")
            << QueryStep([](QueryBuilder& q) { q.select().maybeSingle(); }) << QByteArray("GET")
            << QByteArray() << QByteArray() << QByteArray();
        // A write defaults to `return=minimal`. returning(), or select() after the write, switches
        // it to `return=representation`.
        QTest::newRow("insert") << QueryStep([row](QueryBuilder& q) { q.insert(row); }) << QByteArray("POST")
                                << QByteArray() << QByteArray("return=minimal")
                                << QByteArray(R"({"id":"x"})");
        QTest::newRow("insert array returning") << QueryStep([row](QueryBuilder& q) {
            q.insert(QJsonArray{row, row}).returning();
        }) << QByteArray("POST") << QByteArray() << QByteArray("return=representation")
                                                << QByteArray(R"([{"id":"x"},{"id":"x"}])");
        QTest::newRow("select after insert returns rows")
            << QueryStep([row](QueryBuilder& q) { q.insert(row).select(); }) << QByteArray("POST")
            << QByteArray() << QByteArray("return=representation") << QByteArray(R"({"id":"x"})");
        QTest::newRow("update single")
            << QueryStep([row](QueryBuilder& q) { q.update(row).eq(u"id"_s, u"x"_s).select().single(); })
            << QByteArray("PATCH") << QByteArray("application/vnd.pgrst.object+json")
            << QByteArray("return=representation") << QByteArray(R"({"id":"x"})");
        // Upsert and insertIgnoringDuplicates add a `resolution` to the same Prefer header, after
        // the return choice and separated by a comma.
        QTest::newRow("upsert") << QueryStep([row](QueryBuilder& q) { q.upsert(row); }) << QByteArray("POST")
                                << QByteArray() << QByteArray("return=minimal,resolution=merge-duplicates")
                                << QByteArray(R"({"id":"x"})");
        QTest::newRow("insert ignoring duplicates")
            << QueryStep([row](QueryBuilder& q) { q.insertIgnoringDuplicates(row); }) << QByteArray("POST")
            << QByteArray() << QByteArray("return=minimal,resolution=ignore-duplicates")
            << QByteArray(R"({"id":"x"})");
        // A delete carries no body.
        QTest::newRow("delete") << QueryStep([](QueryBuilder& q) { q.remove().eq(u"id"_s, u"x"_s); })
                                << QByteArray("DELETE") << QByteArray() << QByteArray("return=minimal")
                                << QByteArray();
    }
    void setsMethodHeadersAndBody() {
        QFETCH(QueryStep, build);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, accept);
        QFETCH(QByteArray, prefer);
        QFETCH(QByteArray, body);
        QueryBuilder builder = m_client.from(u"t"_s);
        build(builder);
        const supabase::PreparedRequest request = builder.request();
        QCOMPARE(request.method, method);
        QCOMPARE(request.header("Accept"), accept);
        QCOMPARE(request.header("Prefer"), prefer);
        // Only non-GET requests carry a JSON Content-Type, a delete with no body included.
        QCOMPARE(request.header("Content-Type"),
                 method == "GET" ? QByteArray() : QByteArray("application/json"));
        QCOMPARE(request.body, body);
    }

    // The builder behaves as a value: narrowing the copy does not reach base, which still renders
    // only `select=*`.
    void builderIsAValue() {
        QueryBuilder base = m_client.from(u"children"_s).select();
        QueryBuilder narrowed = base;
        narrowed.eq(u"school_id"_s, u"S1"_s);
        QCOMPARE(decodedQuery(base.request().url), u"select=*"_s);
        QCOMPARE(decodedQuery(narrowed.request().url), u"select=*&school_id=eq.S1"_s);
    }
};

// Registers the class with the test runner used by the other test files.
PIMBROOK_TEST_CLASS(QueryBuilderTest)

#include "test_query_builder.moc"
