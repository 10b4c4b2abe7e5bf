/*
 * Drives the router to educator class pages and checks how a ClassPageHost resolves the class name
 * in the path. The data-driven test runs in demo mode with demo classes and compares the host's
 * status with the screen and arguments the fixture reports as shown. The second test runs against
 * an in-process backend signed in as an administrator. It seeds classes, then edits and deletes
 * them on the server and invalidates the classes provider, checking that the same host keeps
 * tracking its class.
 */
#include "app_router_fixture.h"
#include "services/demo/demo_mode.h"
#include "services/platform/app_paths.h"
#include "services/platform/backend_client.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "supabase/memory_session_store.h"
#include "supabase/supabase_client.h"
#include "test_registry.h"
#include "test_server.h"
#include "widgets/empty_state.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

// Registers the status enum as a metatype so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(ClassPageHost::Status)

// Class pages find their class by the exact name in the path and never stand in another class.
class ClassPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a path, an optional push extra, the status expected, and for shown pages the
    // screen class, the class id and the tour flag.
    void classIsFoundByExactName_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<ClassPageHost::Status>("status");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<bool>("tour");

        QTest::newRow("by name") << AppPaths::educatorClass(u"Sezione Blu"_s) << QVariant()
                                 << ClassPageHost::Status::Shown << u"ClassDetailScreen"_s << u"class_2"_s
                                 << false;
        QTest::newRow("on tour") << AppPaths::educatorClass(u"Sezione Gialla"_s)
                                 << AppPaths::autoStartTutorialExtra() << ClassPageHost::Status::Shown
                                 << u"ClassDetailScreen"_s << u"class_1"_s << true;
        QTest::newRow("bulk sub-page")
            << AppPaths::educatorClassBulk(u"Sezione Blu"_s) << QVariant() << ClassPageHost::Status::Shown
            << u"ClassBulkUpdateScreen"_s << u"class_2"_s << false;
        // Same name in lower case must not match, so the lookup is case-sensitive.
        QTest::newRow("other letter case")
            << AppPaths::educatorClass(u"sezione blu"_s) << QVariant() << ClassPageHost::Status::NotFound
            << QString() << QString() << false;
        QTest::newRow("unknown name") << AppPaths::educatorClass(u"Sezione Verde"_s) << QVariant()
                                      << ClassPageHost::Status::NotFound << QString() << QString() << false;
        QTest::newRow("unknown name for the bulk page")
            << AppPaths::educatorClassBulk(u"Nessuna"_s) << QVariant() << ClassPageHost::Status::NotFound
            << QString() << QString() << false;
    }
    void classIsFoundByExactName() {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(ClassPageHost::Status, status);
        QFETCH(QString, screen);
        QFETCH(QString, classId);
        QFETCH(bool, tour);

        // Demo mode as educator supplies the class list without a backend; going to the home first
        // gives the pushed class page a page beneath it.
        AppRouterFixture f;
        f.container->setState(isDemoModeProvider, true);
        f.container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::educator));
        f.router->go(u"/educator"_s);
        auto pushed = f.router->push(location, extra);
        Q_UNUSED(pushed)
        auto* host = qobject_cast<ClassPageHost*>(f.router->currentPage());
        QVERIFY(host);
        // QTRY because the host can report Loading before the class list arrives.
        QTRY_COMPARE(host->status(), status);
        if (status == ClassPageHost::Status::NotFound) {
            // On not found the host builds no page and shows its own empty state.
            QVERIFY(!host->page());
            auto* notFound = host->findChild<EmptyState*>(u"classNotFound"_s);
            QVERIFY(notFound && notFound->isVisible());
            QCOMPARE(notFound->title(), u"Classe non trovata"_s);
            return;
        }
        const ShownScreen shown = f.shown();
        QCOMPARE(shown.screenClass, screen);
        QCOMPARE(shown.arguments.value(u"schoolClass"_s).value<SchoolClass>().id, classId);
        // Only the detail screen is checked for the tour flag; the bulk screen's arguments are
        // not.
        if (screen == u"ClassDetailScreen"_s)
            QCOMPARE(shown.arguments.value(u"autoStartTutorial"_s).toBool(), tour);
    }

    // Against the backend: a name with a slash travels encoded, the page waits for the list, follows its
    // class through a rename and gives way to "not found" when the class is deleted.
    void pageFollowsItsClassThroughReloads() {
        testsupport::TestServer server;
        const QString school = server.createSchool(u"Girasoli"_s);
        const auto admin = server.createUser(school, u"ADMIN"_s, u"admin@girasoli.it"_s);
        // Builds a school_classes row for the seeded school; only id and name vary.
        const auto classRow = [&](const QString& id, const QString& name) {
            return QJsonObject{
                {u"id"_s, id}, {u"school_id"_s, school}, {u"name"_s, name}, {u"color"_s, -11751600}};
        };
        // One name holds a slash, so the path segment must be encoded and decoded back to the
        // exact name.
        server.seed(u"school_classes"_s,
                    QJsonArray{classRow(u"c_ab"_s, u"Sezione A/B"_s), classRow(u"c_api"_s, u"Api"_s)});

        AppRouterFixture f;
        auto client = createSupabaseClient(server.url(), server.anonKey(),
                                           std::make_unique<supabase::MemorySessionStore>());
        f.container->setState(supabaseClientProvider, client);
        // Sign-in must finish before navigating so the class list is read with the administrator's
        // session.
        QCoro::waitFor(client->auth().signInWithPassword(admin.email, admin.password));

        f.router->go(AppPaths::educatorClass(u"Sezione A/B"_s));
        auto* host = qobject_cast<ClassPageHost*>(f.router->currentPage());
        QVERIFY(host);
        // The host gives back the decoded name, slash included, not the encoded path segment.
        QCOMPARE(host->className(), u"Sezione A/B"_s);
        // Checked straight after navigating, before the list has been fetched.
        QCOMPARE(host->status(), ClassPageHost::Status::Loading);
        QTRY_COMPARE(host->status(), ClassPageHost::Status::Shown);
        // QPointer turns null once the widget is deleted, which the last check relies on.
        QPointer<QWidget> page = host->page();
        QCOMPARE(f.shown().arguments.value(u"schoolClass"_s).value<SchoolClass>().id, u"c_ab"_s);

        // Seeds c_ab again under a new name; invalidating the provider makes the page read the
        // list again.
        server.seed(u"school_classes"_s, QJsonArray{classRow(u"c_ab"_s, u"Sezione Rossa"_s)});
        f.container->invalidate(supabaseClassesProvider);
        QTRY_COMPARE(f.shown().arguments.value(u"schoolClass"_s).value<SchoolClass>().name,
                     u"Sezione Rossa"_s);
        // The rename reaches the shown arguments while the host keeps the same page widget.
        QCOMPARE(host->page(), page.data());

        // Deletes with the service key's headers, so the row goes whatever the signed-in user may
        // do.
        const auto removed = server.send("DELETE", u"/rest/v1/school_classes?id=eq.c_ab"_s,
                                         server.headersFor(server.serviceKey()));
        QVERIFY2(removed.status < 300, removed.body.constData());
        f.container->invalidate(supabaseClassesProvider);
        QTRY_COMPARE(host->status(), ClassPageHost::Status::NotFound);
        // After not found the old page widget must be destroyed, not just hidden.
        QTRY_VERIFY(!page);
    }
};

PIMBROOK_TEST_CLASS(ClassPagesTest)
#include "test_class_pages.moc"
