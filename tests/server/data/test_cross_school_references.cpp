/*
 * Seeds a world of two schools and sends write requests as staff and parents, checking that a row
 * may name other rows only when they belong to the caller's school, or, for guardians, to the
 * caller's family or to accounts it made. The cases are data-driven: writes_data lists caller,
 * method, table, query, body and expected status, and writes replays each one. For each case,
 * writes snapshots the children table and the target table through the service caller before and
 * after the request. It then requires the two snapshots to be equal when the request is refused,
 * and different when it succeeds.
 */
#include "school_world.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace datatest;

namespace {

// Fixed template ids, one per school, so that automation bodies can name a template of S1 or of S2
// by text.
const QString kTemplateS1 = u"11111111-1111-4111-8111-111111111111"_s;
const QString kTemplateS2 = u"22222222-2222-4222-8222-222222222222"_s;

} // namespace

// A row written by a school's people names only rows of that school: a child, a class, a fee template, a
// form, people. The administrator of S1 may write anything of S1, and still nothing pointing into S2; a
// family links no other family's account to its child.
class CrossSchoolReferencesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> f;

private Q_SLOTS:
    // Runs before each data row, so every case starts from the same seed and no earlier accepted
    // write leaks into a later case.
    void init() {
        f = std::make_unique<DataFixture>();
        seedSchoolWorld(*f);
        const auto feeTemplate = [](const QString& id, const QString& school) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, school},
                               {u"name"_s, u"Retta"_s},
                               {u"description"_s, u"Mensile"_s},
                               {u"amount"_s, 300}};
        };
        f->seed(u"school_fee_templates"_s,
                {feeTemplate(kTemplateS1, u"S1"_s), feeTemplate(kTemplateS2, u"S2"_s)});
        // A delegate account the parent p1 made itself, as the delegate sheet does.
        f->seed(u"profiles"_s, {person(u"d7"_s, u"S1"_s, u"DELEGATE"_s, false)});
        // A form of each school asking for copies back.
        const auto form = [](const QString& id, const QString& school) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, school},
                               {u"title"_s, u"Modulo"_s},
                               {u"file_type"_s, u"pdf"_s},
                               {u"url"_s, u"https://example.it/m"_s},
                               {u"upload_date"_s, u"2025-04-01T08:00:00"_s},
                               {u"requires_submission"_s, true}};
        };
        f->seed(u"school_documents"_s, {form(u"doc-s1"_s, u"S1"_s), form(u"doc-s2"_s, u"S2"_s)});
        // This row is the only link between d7 and p1, and it is what turns the last case into 200
        // even though d7 is not part of p1's family.
        f->db.exec(u"INSERT INTO auth_account_creators (profile_id, created_by) VALUES ('d7', 'p1')"_s);
        // Drops what seeding recorded, so each case begins with an empty change list.
        f->changes.clear();
    }
    void cleanup() { f.reset(); }

    void writes_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("body"); // %1 = the row's own id where it needs a new one
        QTest::addColumn<int>("status");

        // The values must be streamed in the same order as the addColumn calls above, or QFETCH
        // reads the wrong types.
        const auto row = [](const char* name, const char* caller, const char* method, const char* table,
                            const QByteArray& query, const QString& body, int status) {
            QTest::newRow(name) << QString::fromLatin1(caller) << QByteArray(method)
                                << QString::fromLatin1(table) << query << body << status;
        };
        // %1 is the child id. c1 of S1 gives 201, x1 of S2 gives 403, and an id found nowhere also
        // gives 403, so an unknown reference is refused rather than let through.
        const QString fee = uR"({"id":"fee-new","school_id":"S1","child_id":"%1","description":"Retta",)"
                            uR"("iban":"IT00","amount":10,"due_date":"2025-04-10T00:00:00"})"_s;
        row("fee for a child of S1", "a1", "POST", "school_fees", {}, fee.arg(u"c1"_s), 201);
        row("fee for a child of S2", "a1", "POST", "school_fees", {}, fee.arg(u"x1"_s), 403);
        row("fee for no known child", "a1", "POST", "school_fees", {}, fee.arg(u"nobody"_s), 403);

        // The child and the template are judged separately: either one pointing into S2 is enough
        // to refuse the row.
        const QString automation = uR"({"id":"33333333-3333-4333-8333-333333333333","school_id":"S1",)"
                                   uR"("child_id":"%1","template_id":"%2"})"_s;
        row("automation of S1", "a1", "POST", "school_fee_automations", {},
            automation.arg(u"c1"_s, kTemplateS1), 201);
        row("automation for a child of S2", "a1", "POST", "school_fee_automations", {},
            automation.arg(u"x1"_s, kTemplateS1), 403);
        row("automation on a template of S2", "a1", "POST", "school_fee_automations", {},
            automation.arg(u"c1"_s, kTemplateS2), 403);

        const QString therapy = uR"({"id":"44444444-4444-4444-8444-444444444444","school_id":"S1",)"
                                uR"("child_id":"%1","scheduled_date_time":"2025-04-01T10:00:00"})"_s;
        row("therapy session of S1", "a1", "POST", "therapy_appointments", {}, therapy.arg(u"c1"_s), 201);
        row("therapy session for a child of S2", "a1", "POST", "therapy_appointments", {},
            therapy.arg(u"x1"_s), 403);

        const QString announcement = uR"({"id":"an-new","school_id":"S1","title":"Gita","content":"c",)"
                                     uR"("author_id":"a1","date":"2025-04-01T08:00:00",)"
                                     uR"("target_audience":"specificClass","target_class_id":"%1"})"_s;
        row("announcement for a class of S1", "a1", "POST", "announcements", {}, announcement.arg(u"k1"_s),
            201);
        row("announcement for a class of S2", "a1", "POST", "announcements", {}, announcement.arg(u"k9"_s),
            403);
        // References are checked on updates too: moving an existing booking of S1 onto a child of
        // S2 is refused.
        row("lunch booking moved to a child of S2", "a1", "PATCH", "lunch_bookings", "id=eq.l1",
            uR"({"child_id":"x1"})"_s, 403);

        const QString document =
            uR"({"id":"doc-new","school_id":"S1","title":"Modulo","file_type":"pdf",)"
            uR"("url":"https://example.it/m","upload_date":"2025-04-01T08:00:00",)"
            uR"("author_id":"a1","target_audience":"specificClass","target_class_id":"%1"})"_s;
        row("document for a class of S1", "a1", "POST", "school_documents", {}, document.arg(u"k1"_s), 201);
        row("document for a class of S2", "a1", "POST", "school_documents", {}, document.arg(u"k9"_s), 403);

        // A table whose reference names a table other than children, classes, templates and people: the
        // row it names is found in its own table and judged by that table's school.
        const QString copy =
            uR"({"id":"sub-new","document_id":"%1","parent_id":"p1",)"
            uR"("file_url":"https://example.it/c","submission_date":"2025-04-02T08:00:00"})"_s;
        // The caller here is the parent p1, not the administrator. The form id is looked up in
        // school_documents, so doc-s2 is refused by that row's school.
        row("copy of a form of S1", "p1", "POST", "document_submissions", {}, copy.arg(u"doc-s1"_s), 201);
        row("copy of a form of S2", "p1", "POST", "document_submissions", {}, copy.arg(u"doc-s2"_s), 403);
        row("copy of no known form", "p1", "POST", "document_submissions", {}, copy.arg(u"nothing"_s), 403);

        const QString child = uR"({"id":"55555555-5555-4555-8555-555555555555","school_id":"S1",)"
                              uR"("first_name":"Nuovo","assigned_class_id":"%1","guardian_ids":%2})"_s;
        // %2 is raw JSON placed in the body. "null" leaves the class as the only foreign
        // reference, so k9 alone causes the 403 in the next case.
        row("child in a class of S1", "a1", "POST", "children", {}, child.arg(u"k1"_s, u"[\"d1\"]"_s), 201);
        row("child in a class of S2", "a1", "POST", "children", {}, child.arg(u"k9"_s, u"null"_s), 403);
        row("child guarded by a person of S2", "a1", "POST", "children", {},
            child.arg(u"k1"_s, u"[\"b1\"]"_s), 403);
        row("child moved to a class of S2", "a1", "PATCH", "children", "id=eq.c1",
            uR"({"assigned_class_id":"k9"})"_s, 403);
        // The same change within S1 succeeds; a PATCH answers 200 rather than the 201 of a POST.
        row("child moved to a class of S1", "a1", "PATCH", "children", "id=eq.c1",
            uR"({"assigned_class_id":"k2"})"_s, 200);
        row("child's guardian from S2", "a1", "PATCH", "children", "id=eq.c1",
            uR"({"guardian_ids":["d1","b1"]})"_s, 403);
        row("child's parent from S2", "a1", "PATCH", "children", "id=eq.c1", uR"({"parent_id":"b1"})"_s, 403);

        // A family links as guardians only its own people, or accounts it made for the purpose.
        row("parent links another family's parent", "p1", "PATCH", "children", "id=eq.c1",
            uR"({"guardian_ids":["d1","p2"]})"_s, 403);
        // d1 is already a guardian; adding d7 passes only through the account-creator row seeded
        // in init.
        row("parent links the delegate it made", "p1", "PATCH", "children", "id=eq.c1",
            uR"({"guardian_ids":["d1","d7"]})"_s, 200);
    }
    void writes() {
        QFETCH(QString, caller);
        QFETCH(QByteArray, method);
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        QFETCH(QString, body);
        QFETCH(int, status);
        // Children are read alongside the target table, so a refused write that changed a child
        // row would still show up. The two bodies are joined into one snapshot.
        const auto before = f->request(service(), "GET", u"children"_s, "select=*&order=id").body +
                            f->request(service(), "GET", table, "select=*&order=id").body;
        // The caller's own identity decides the outcome, while reads before and after use the
        // service identity so that they see every row.
        const Reply reply = f->request(user(caller), method, table, query, body.toUtf8(),
                                       {{"prefer", "return=representation"}});
        QCOMPARE(reply.status, status);
        const auto after = f->request(service(), "GET", u"children"_s, "select=*&order=id").body +
                           f->request(service(), "GET", table, "select=*&order=id").body;
        // A refusal writes nothing at all.
        if (status >= 400)
            QCOMPARE(after, before);
        else
            QVERIFY(after != before);
    }
};

// Registers the class with the project's test runner; the moc include that follows supplies the
// Q_OBJECT code for this file.
PIMBROOK_TEST_CLASS(CrossSchoolReferencesTest)
#include "test_cross_school_references.moc"
