/*
 * Checks which page a location reaches on the fixture's route table. It also checks the RouteState
 * its builder receives: matched pattern, decoded path parameters and, for shell routes, the shell
 * frame and branch shown. A second table checks how the query string is split, decoded and stored.
 * Each row builds a fresh RouterFixture without a view and goes to the location once.
 */
#include "router_fixture.h"
#include "test_registry.h"

#include <QTest>

// Which page a location reaches, and what its builder is told about it.
class RouteMatchingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesLocations_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("parameters"); // "name=value" pairs joined by '|'
        QTest::addColumn<int>("shell");          // -1: a top-level page
        QTest::addColumn<int>("branch");

        QTest::newRow("top level") << u"/home"_s << u"homePage"_s << u"/home"_s << QString() << -1 << -1;
        QTest::newRow("parameter") << u"/items/42"_s << u"itemPage"_s << u"/items/:itemId"_s << u"itemId=42"_s
                                   << -1 << -1;
        QTest::newRow("child under parameter") << u"/items/42/notes"_s << u"notesPage"_s
                                               << u"/items/:itemId/notes"_s << u"itemId=42"_s << -1 << -1;
        // Parameters are percent-decoded only after the path is split, so %2F ends up as a slash
        // inside itemId instead of a separator.
        QTest::newRow("encoded parameter keeps its slash")
            << u"/items/caf%C3%A9%2F2"_s << u"itemPage"_s << u"/items/:itemId"_s << u"itemId=café/2"_s << -1
            << -1;
        // A trailing slash matches the route without it, while location still reports the slash as
        // given.
        QTest::newRow("trailing slash")
            << u"/items/"_s << u"itemsPage"_s << u"/items"_s << QString() << -1 << -1;
        // The query is cut off before matching, while location keeps it.
        QTest::newRow("query does not take part")
            << u"/items/7?tab=notes"_s << u"itemPage"_s << u"/items/:itemId"_s << u"itemId=7"_s << -1 << -1;
        QTest::newRow("shell branch root") << u"/a"_s << u"aHome"_s << u"/a"_s << QString() << 0 << 0;
        QTest::newRow("nested in shell")
            << u"/a/list/7"_s << u"aEntry"_s << u"/a/list/:entryId"_s << u"entryId=7"_s << 0 << 0;
        QTest::newRow("multi-segment child") << u"/a/group/Sole%20Blu"_s << u"aGroup"_s
                                             << u"/a/group/:groupName"_s << u"groupName=Sole Blu"_s << 0 << 0;
        QTest::newRow("child of multi-segment child")
            << u"/a/group/Sole/bulk"_s << u"aBulk"_s << u"/a/group/:groupName/bulk"_s << u"groupName=Sole"_s
            << 0 << 0;
        // /a has no child calendar, so matching goes on to the later top route /a/calendar in
        // branch 1.
        QTest::newRow("later top route after a dead end")
            << u"/a/calendar"_s << u"aCalendar"_s << u"/a/calendar"_s << QString() << 0 << 1;
        QTest::newRow("second branch child")
            << u"/a_settings/profile"_s << u"aProfile"_s << u"/a_settings/profile"_s << QString() << 0 << 1;
        QTest::newRow("second shell")
            << u"/b/messages"_s << u"bMessages"_s << u"/b/messages"_s << QString() << 1 << 0;

        // Rows for locations no route matches; they land on notFoundPage outside any shell.
        const auto notFound = [](const char* name, const QString& location) {
            QTest::newRow(name) << location << u"notFoundPage"_s << QString() << QString() << -1 << -1;
        };
        notFound("unknown path", u"/nowhere"_s);
        // Matching is case-sensitive.
        notFound("case differs", u"/Home"_s);
        notFound("unknown child", u"/items/42/other"_s);
        // / and a location without a leading slash match nothing.
        notFound("root path", u"/"_s);
        notFound("relative location", u"home"_s);
        // /a/group alone lacks the :groupName segment the child route needs.
        notFound("missing parameter segment", u"/a/group"_s);
        // An empty segment fails, and a route must match whole segments, so /home does not match
        // /homes.
        notFound("empty segment", u"/items//notes"_s);
        notFound("prefix of a segment", u"/homes"_s);
    }
    void matchesLocations() {
        QFETCH(QString, location);
        QFETCH(QString, page);
        QFETCH(QString, pattern);
        QFETCH(QString, parameters);
        QFETCH(int, shell);
        QFETCH(int, branch);

        RouterFixture f(false);
        f.router->go(location);
        QCOMPARE(f.pageName(), page);
        // location() must echo the input exactly, query and trailing slash included.
        QCOMPARE(f.router->location(), location);
        if (shell < 0) {
            QVERIFY(!f.router->currentShell());
        } else {
            QVERIFY(f.frame());
            QCOMPARE(f.frame()->objectName(), shell == 0 ? u"frameA"_s : u"frameB"_s);
            // Branch indexes count from 0 in the order the Branch entries appear in the shell.
            QCOMPARE(f.router->currentShell()->currentIndex(), branch);
        }
        // The not-found page is not checked for a RouteState.
        if (page == u"notFoundPage") return;

        const auto& state = f.page()->state;
        QCOMPARE(state.location, location);
        QCOMPARE(state.pattern, pattern);
        QStringList pairs;
        // Each row has at most one parameter, so the order of pairs cannot matter.
        for (auto it = state.pathParameters.cbegin(); it != state.pathParameters.cend(); ++it)
            pairs << it.key() + u'=' + it.value();
        QCOMPARE(pairs.join(u'|'), parameters);
    }

    void parsesQueries_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("allValues");
        QTest::addColumn<int>("keyCount");

        QTest::newRow("plain") << u"/home?role=admin"_s << u"role"_s << u"admin"_s << QStringList{u"admin"_s}
                               << 1;
        // + becomes a blank and %26 a literal &, decoded after splitting on &, so it does not
        // start a new pair.
        QTest::newRow("percent and plus")
            << u"/home?q=a%20b+c%26d&x=1"_s << u"q"_s << u"a b c&d"_s << QStringList{u"a b c&d"_s} << 2;
        QTest::newRow("encoded key") << u"/home?na%6De=v"_s << u"name"_s << u"v"_s << QStringList{u"v"_s}
                                     << 1;
        // A key with no = gets a null value, and a list holding that one null value.
        QTest::newRow("key without value")
            << u"/home?flag&x=1"_s << u"flag"_s << QString() << QStringList{QString()} << 2;
        // queryParameter returns the last value, queryParametersAll keeps every one in order, and
        // the key counts once.
        QTest::newRow("repeated key keeps last")
            << u"/home?k=1&k=2"_s << u"k"_s << u"2"_s << QStringList{u"1"_s, u"2"_s} << 1;
        QTest::newRow("equals inside value")
            << u"/home?t=a=b"_s << u"t"_s << u"a=b"_s << QStringList{u"a=b"_s} << 1;
        // Empty pairs from repeated, leading or trailing & add no keys.
        QTest::newRow("empty pairs skipped")
            << u"/home?&&a=1&"_s << u"a"_s << u"1"_s << QStringList{u"1"_s} << 1;
        // Text from # on is not part of the query.
        QTest::newRow("fragment dropped")
            << u"/home?a=1#top"_s << u"a"_s << u"1"_s << QStringList{u"1"_s} << 1;
        // Without a query, lookups give a null value and an empty list.
        QTest::newRow("no query") << u"/home"_s << u"a"_s << QString() << QStringList() << 0;
    }
    void parsesQueries() {
        QFETCH(QString, location);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QStringList, allValues);
        QFETCH(int, keyCount);

        RouterFixture f(false);
        f.router->go(location);
        QCOMPARE(f.pageName(), u"homePage"_s);
        const auto& state = f.page()->state;
        // path is the location without its query.
        QCOMPARE(state.path, u"/home"_s);
        QCOMPARE(state.queryParameter(key), value);
        QCOMPARE(state.queryParametersAll.value(key), allValues);
        QCOMPARE(state.queryParameters.size(), keyCount);
    }
};

PIMBROOK_TEST_CLASS(RouteMatchingTest)
#include "test_route_matching.moc"
