/*
 * Each test function and each data row of updates runs on its own fixture, built by init from the
 * shared school world plus a small demo school, with the change log emptied afterwards. updates is
 * driven by a table of caller, method, target table, query, body and expected outcome. It
 * snapshots the table, sends the request, then checks the status. On a refusal it also checks the
 * error code and that nothing changed; on a success it checks how many rows were written.
 * refusedMovesLeakNothing sends some of the refused moves and then reads as real users, to show no
 * row crossed schools.
 */
#include "school_world.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace datatest;

// An update is judged on the row it leaves behind as well as on the row it finds: the new row must
// stay where the old one was. Most tables hold their school in `school_id`, which no update changes;
// these are the tables whose school follows other columns (a link's educator and class, a
// submission's document), where changing those columns would move the row to another school.
class NewRowRulesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> f;

private Q_SLOTS:
    // init runs before every data row, so a row that succeeds, such as moving the demo link to
    // dk2, cannot change what later rows find.
    void init() {
        f = std::make_unique<DataFixture>();
        // The other ids the rows below use, such as dk, k1, k2, k9, e1, a1, b1 and p1, are not
        // seeded in this method.
        seedSchoolWorld(*f);
        // The demo school: educator de linked to class dk; class dk2; documents dd1 and dd2 with a
        // submission ds1. S1 has document sd1 with p1's submission s1sub; S2 has document sd9.
        f->seed(u"profiles"_s, {person(u"de"_s, u"demo_school_123"_s, u"EDUCATOR"_s)});
        // dk2 is a second demo class, a target a demo link may legally move to, giving the rows
        // that expect 200 with one row written.
        f->seed(u"school_classes"_s, {QJsonObject{{u"id"_s, u"dk2"_s},
                                                  {u"school_id"_s, u"demo_school_123"_s},
                                                  {u"name"_s, u"dk2"_s},
                                                  {u"color"_s, 1}}});
        // This link is the row that the demoLink query finds.
        f->seed(u"educator_classes"_s, {QJsonObject{{u"educator_id"_s, u"de"_s}, {u"class_id"_s, u"dk"_s}}});
        // requires_submission is true on every document, and the author is a1.
        const auto document = [](const QString& id, const QString& school) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, school},
                               {u"title"_s, id},
                               {u"file_type"_s, u"pdf"_s},
                               {u"url"_s, u"https://example.it/"_s + id},
                               {u"upload_date"_s, u"2025-03-01T08:00:00"_s},
                               {u"requires_submission"_s, true},
                               {u"author_id"_s, u"a1"_s}};
        };
        // dd2 is the legal in-demo target; sd1 (S1) and sd9 (S2) are the targets that would move a
        // submission to another school.
        f->seed(u"school_documents"_s,
                {document(u"dd1"_s, u"demo_school_123"_s), document(u"dd2"_s, u"demo_school_123"_s),
                 document(u"sd1"_s, u"S1"_s), document(u"sd9"_s, u"S2"_s)});
        // ds1 is the demo submission the anonymous rows move; s1sub is p1's own submission in S1.
        f->seed(u"document_submissions"_s,
                {submission(u"ds1"_s, u"dd1"_s, u"someone"_s), submission(u"s1sub"_s, u"sd1"_s, u"p1"_s)});
        // Seeding is recorded as changes too; clearing here leaves only the request under test for
        // updates to count.
        f->changes.clear();
    }
    void cleanup() { f.reset(); }

    // Each row names a caller, the request and its expected outcome; code is checked only when
    // status is 400 or above, written only below.
    void updates_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code"); // for refusals
        QTest::addColumn<int>("written");  // rows changed, for successes

        const QByteArray demoLink = "educator_id=eq.de&class_id=eq.dk";
        const QByteArray links = "educator_classes";
        const QByteArray submissions = "document_submissions";
        // Builds one data row, turning the C strings into the QString columns.
        const auto row = [](const char* name, const char* caller, const char* method, const QByteArray& table,
                            const QByteArray& query, const QByteArray& body, int status, const char* code,
                            int written) {
            QTest::newRow(name) << QString::fromLatin1(caller) << QByteArray(method)
                                << QString::fromLatin1(table) << query << body << status
                                << QString::fromLatin1(code) << written;
        };

        // Anonymous callers: the demo sandbox, whose rows must stay in the demo school.
        row("anon: demo link to a real educator", "anon", "PATCH", links, demoLink, R"({"educator_id":"e1"})",
            403, "42501", 0);
        // Both columns may move the row, so changing the class alone is refused just like changing
        // the educator.
        row("anon: demo link to a real class", "anon", "PATCH", links, demoLink, R"({"class_id":"k1"})", 403,
            "42501", 0);
        row("anon: demo link to a real educator and class", "anon", "PATCH", links, demoLink,
            R"({"educator_id":"e1","class_id":"k1"})", 403, "42501", 0);
        // An educator with no school does not let the row through: the class k9 still places it in
        // another school.
        row("anon: demo link to a class of another school through an unknown educator", "anon", "PATCH",
            links, demoLink, R"({"educator_id":"nobody","class_id":"k9"})", 403, "42501", 0);
        row("anon: demo link to another demo class", "anon", "PATCH", links, demoLink,
            R"({"class_id":"dk2"})", 200, "", 1);
        row("anon: new link of a demo educator to a real class", "anon", "POST", links, {},
            R"({"educator_id":"de","class_id":"k1"})", 403, "42501", 0);
        row("anon: new link inside the demo", "anon", "POST", links, {},
            R"({"educator_id":"de","class_id":"dk2"})", 201, "", 1);
        // The anonymous caller cannot reach the real link at all, so the update finds nothing: 200
        // with zero rows, not a refusal.
        row("anon: a real school's link stays out of reach", "anon", "PATCH", links,
            "educator_id=eq.e1&class_id=eq.k1", R"({"class_id":"dk"})", 200, "", 0);
        row("anon: demo submission to a document of another school", "anon", "PATCH", submissions,
            "id=eq.ds1", R"({"document_id":"sd1"})", 403, "42501", 0);
        // A document that does not exist gives the new row no school, and that is refused as well.
        row("anon: demo submission to a missing document", "anon", "PATCH", submissions, "id=eq.ds1",
            R"({"document_id":"gone"})", 403, "42501", 0);
        row("anon: demo submission to another demo document", "anon", "PATCH", submissions, "id=eq.ds1",
            R"({"document_id":"dd2"})", 200, "", 1);
        // With merge-duplicates this POST updates the existing ds1, and the new row is judged as
        // in the PATCH rows.
        row("anon: demo submission moved by an upsert", "anon", "POST", submissions, "on_conflict=id",
            R"({"id":"ds1","document_id":"sd1","parent_id":"someone","file_url":"f","submission_date":"2025-03-02T08:00:00"})",
            403, "42501", 0);
        row("anon: a real school's submission stays out of reach", "anon", "PATCH", submissions,
            "id=eq.s1sub", R"({"document_id":"dd1"})", 200, "", 0);

        // Signed-in callers: nobody updates links or submissions, whatever the new row would be.
        row("admin: link to another class of the school", "a1", "PATCH", links,
            "educator_id=eq.e1&class_id=eq.k1", R"({"class_id":"k2"})", 200, "", 0);
        // Signed-in callers find no link or submission they may update. Every such PATCH returns
        // 200 with zero rows, whatever school the new row would be in.
        row("admin: link to a class of another school", "a1", "PATCH", links,
            "educator_id=eq.e1&class_id=eq.k1", R"({"class_id":"k9"})", 200, "", 0);
        row("admin of another school: link to its own class", "b1", "PATCH", links, "educator_id=eq.e1",
            R"({"class_id":"k9"})", 200, "", 0);
        row("educator: own link to another class", "e1", "PATCH", links, "educator_id=eq.e1",
            R"({"class_id":"k2"})", 200, "", 0);
        row("admin: submission to a document of another school", "a1", "PATCH", submissions, "id=eq.s1sub",
            R"({"document_id":"sd9"})", 200, "", 0);
        row("parent: own submission to a document of another school", "p1", "PATCH", submissions,
            "id=eq.s1sub", R"({"document_id":"sd9"})", 200, "", 0);
        row("parent: own submission to the demo", "p1", "PATCH", submissions, "id=eq.s1sub",
            R"({"document_id":"dd1"})", 200, "", 0);
        // Unlike the parent's PATCH rows above, which return 200 with nothing written, the upsert
        // form of the same move is expected to be refused with 42501.
        row("parent: own submission moved by an upsert", "p1", "POST", submissions, "on_conflict=id",
            R"({"id":"s1sub","document_id":"sd9","parent_id":"p1","file_url":"f","submission_date":"2025-03-02T08:00:00"})",
            403, "42501", 0);
        // The service role is not bound by these rules, so even the cross-school move is written.
        row("service role: no rules", "service", "PATCH", submissions, "id=eq.ds1",
            R"({"document_id":"sd1"})", 200, "", 1);
    }
    void updates() {
        QFETCH(QString, caller);
        QFETCH(QByteArray, method);
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(int, written);
        server::HeaderList headers = kRepresentation;
        // The upsert rows need merge-duplicates, so that the POST on an existing id resolves as an
        // update.
        if (method == "POST" && query.startsWith("on_conflict"))
            headers.append(qMakePair(QByteArray("prefer"), QByteArray("resolution=merge-duplicates")));
        // educator_classes has no id column; ordering by both key columns gives a stable order for
        // the before and after comparison.
        const QByteArray order =
            table == u"educator_classes"_s ? "order=educator_id.asc,class_id.asc" : "order=id.asc";
        // Snapshot taken before the request, to show that a refusal or a zero-row success left the
        // table untouched.
        const QJsonArray before = f->rows(table, order);
        const Reply r = f->request(callerNamed(caller), method, table, query, body, headers);
        QCOMPARE(r.status, status);
        // A refusal must leave both the table and the change log exactly as they were.
        if (status >= 400) {
            QCOMPARE(r.code(), code);
            QCOMPARE(f->rows(table, order), before);
            QVERIFY(f->changes.isEmpty());
        } else {
            // Because kRepresentation asks for the written rows, the reply holds one row per row
            // written, and the change log must agree.
            QCOMPARE(r.rows().size(), written);
            QCOMPARE(f->changes.size(), written);
            // A success with nothing written, such as a filtered-out row, must also leave the
            // table as it was.
            if (written == 0) QCOMPARE(f->rows(table, order), before);
        }
    }

    // What the hole gave: after a refused move, the real educator still reads nothing of the demo
    // class's children, and the real school's staff no forged return.
    void refusedMovesLeakNothing() {
        // Both patches are refused moves of the demo link into class k1 or k2.
        f->patch(anon(), u"educator_classes"_s, "educator_id=eq.de&class_id=eq.dk",
                 QJsonObject{{u"educator_id"_s, u"e1"_s}, {u"class_id"_s, u"k1"_s}});
        f->patch(anon(), u"educator_classes"_s, "educator_id=eq.de&class_id=eq.dk",
                 QJsonObject{{u"educator_id"_s, u"e1"_s}, {u"class_id"_s, u"k2"_s}});
        // e1 still reads only c1, so the refused patches did not link the educator to the demo
        // class.
        QCOMPARE(f->get(user(u"e1"_s), u"children"_s, "order=id.asc").ids(), QStringList{u"c1"_s});
        // A refused move of ds1 to S1's document; a1 must then still read only s1sub among
        // submissions.
        f->patch(anon(), u"document_submissions"_s, "id=eq.ds1", QJsonObject{{u"document_id"_s, u"sd1"_s}});
        QCOMPARE(f->get(user(u"a1"_s), u"document_submissions"_s, "order=id.asc").ids(),
                 QStringList{u"s1sub"_s});
    }

private:
    // Builds a submission row in the shape the table needs, with a fixed date and a URL made from
    // its id.
    static QJsonObject submission(const QString& id, const QString& document, const QString& parent) {
        return {{u"id"_s, id},
                {u"document_id"_s, document},
                {u"parent_id"_s, parent},
                {u"file_url"_s, u"https://example.it/"_s + id},
                {u"submission_date"_s, u"2025-03-02T08:00:00"_s}};
    }
};

// Registers the class with the test registry; the moc include that follows is needed because the
// class uses Q_OBJECT.
PIMBROOK_TEST_CLASS(NewRowRulesTest)
#include "test_new_row_rules.moc"
