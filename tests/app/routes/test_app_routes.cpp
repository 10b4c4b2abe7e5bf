/*
 * Checks that each location of the application's route table builds the expected screen. Each data
 * row may first go to a `from` location, then pushes or goes to its location with an optional
 * extra. It then compares the class and arguments from describeScreen, the shell landing, the
 * page's visibility and, after a push, that the router can pop. Other slots cover the start
 * location, closing a frame of another shell, and the locations built by AppPaths.
 */
#include "app_router_fixture.h"
#include "services/platform/app_paths.h"
#include "test_registry.h"

#include <QTest>

// Lets ShownScreen be held in a QVariant.
Q_DECLARE_METATYPE(ShownScreen)

namespace {

// The extra that asks a screen to start its tour; rows that pass it expect autoStartTutorial true
// wherever describeScreen reports that flag.
QVariant tutorial() {
    return AppPaths::autoStartTutorialExtra();
}

// Built once for the extra and once for the expected arguments, so that row relies on two builds
// comparing equal inside a QVariant.
ChildProfile sampleChild() {
    ChildProfile child;
    child.id = u"child_7"_s;
    child.parentId = u"parent_1"_s;
    child.childInfo.firstName = u"Lia"_s;
    child.childInfo.lastName = u"Neri"_s;
    return child;
}

} // namespace

// Every location of the table: which screen it builds, with which arguments, and where it lands.
class AppRoutesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void locationBuildsScreen_data() {
        QTest::addColumn<QString>("from"); // gone to first; empty: the initial location
        // True: the location is pushed over `from`, and the test then also requires canPop; false:
        // the router goes to it.
        QTest::addColumn<bool>("push");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("landing");

        // An empty `from` means the row starts at the fixture's initial location.
        const QString none;
        const QVariantMap noArgs;
        const auto row = [&](const char* name, const QString& from, bool push, const QString& location,
                             const QVariant& extra, const QString& screen, const QVariantMap& args,
                             const QString& landing) {
            QTest::newRow(name) << from << push << location << extra << screen << args << landing;
        };
        // A go row: no `from`, no push, no extra.
        const auto go = [&](const char* name, const QString& location, const QString& screen,
                            const QVariantMap& args, const QString& landing) {
            row(name, none, false, location, QVariant(), screen, args, landing);
        };
        // The expected arguments for screens that report only their tour flag.
        const auto tut = [](bool on) { return QVariantMap{{u"autoStartTutorial"_s, on}}; };

        // Top-level pages.
        go("splash", u"/splash"_s, u"SplashScreen"_s, noArgs, u"root"_s);
        go("welcome", u"/welcome"_s, u"WelcomeScreen"_s, noArgs, u"root"_s);
        go("login", u"/login"_s, u"LoginScreen"_s, noArgs, u"root"_s);
        go("forced password change", u"/force_password_change"_s, u"ForcePasswordChangeScreen"_s, noArgs,
           u"root"_s);
        go("change password", u"/change_password"_s, u"ChangePasswordScreen"_s, noArgs, u"root"_s);
        go("onboarding", u"/admin_onboarding"_s, u"AdminOnboardingScreen"_s, noArgs, u"root"_s);
        go("public registration", u"/register"_s, u"UnifiedRegistrationScreen"_s, {{u"isAdminMode"_s, false}},
           u"root"_s);
        // With no role in the query the screen gets "parent".
        go("transition without role", u"/school_transition"_s, u"SchoolTransitionScreen"_s,
           {{u"role"_s, u"parent"_s}}, u"root"_s);
        go("transition as delegate", u"/school_transition?role=delegate"_s, u"SchoolTransitionScreen"_s,
           {{u"role"_s, u"delegate"_s}}, u"root"_s);
        go("transition keeps the role's case", u"/school_transition?role=ADMIN"_s,
           u"SchoolTransitionScreen"_s, {{u"role"_s, u"ADMIN"_s}}, u"root"_s);
        go("delegate home", u"/delegate"_s, u"DelegateDashboard"_s, noArgs, u"root"_s);
        // The delegate pages are top-level, not a shell, so the landing stays "root" even after a
        // push.
        row("delegate scanner", u"/delegate"_s, true, u"/delegate/scanner"_s, QVariant(), u"ScannerScreen"_s,
            noArgs, u"root"_s);

        // Administrator shell.
        go("admin home", u"/admin"_s, u"AdminDashboard"_s, noArgs, u"/admin#0"_s);
        // Screens that describeScreen reports by class only, so their rows expect no arguments.
        const QList<std::pair<QString, QString>> adminPlain{
            {u"approvals"_s, u"AdminApprovalsScreen"_s}, {u"attendance"_s, u"AdminAttendanceScreen"_s},
            {u"parents"_s, u"AdminParentsScreen"_s},     {u"children"_s, u"AdminChildrenScreen"_s},
            {u"feedbacks"_s, u"AdminFeedbacksScreen"_s}, {u"therapies"_s, u"AdminTherapiesScreen"_s},
            {u"documents"_s, u"AdminDocumentsScreen"_s}, {u"canteen"_s, u"AdminCanteenScreen"_s}};
        for (const auto& [path, screen] : adminPlain)
            row(qPrintable(u"admin "_s + path), u"/admin"_s, true, u"/admin/"_s + path, QVariant(), screen,
                noArgs, u"/admin#0"_s);
        // The same location with and without the tutorial extra, so the flag shown follows the
        // extra alone.
        row("admin educators", u"/admin"_s, true, u"/admin/educators"_s, QVariant(),
            u"AdminEducatorsScreen"_s, tut(false), u"/admin#0"_s);
        row("admin educators on tour", u"/admin"_s, true, u"/admin/educators"_s, tutorial(),
            u"AdminEducatorsScreen"_s, tut(true), u"/admin#0"_s);
        row("admin classes on tour", u"/admin"_s, true, u"/admin/classes"_s, tutorial(),
            u"AdminClassesScreen"_s, tut(true), u"/admin#0"_s);
        row("admin classes without tour", u"/admin"_s, true, u"/admin/classes"_s, QVariant(),
            u"AdminClassesScreen"_s, tut(false), u"/admin#0"_s);
        // The percent-encoded segment reaches the screen decoded: "class%201" becomes "class 1".
        row("admin class detail", u"/admin/classes"_s, true, u"/admin/classes/class%201"_s, QVariant(),
            u"AdminClassDetailScreen"_s, {{u"classId"_s, u"class 1"_s}}, u"/admin#0"_s);
        row("admin communications", u"/admin"_s, true, u"/admin/communications"_s, QVariant(),
            u"AdminCommunicationsScreen"_s, noArgs, u"/admin#0"_s);
        // Going straight to a page inside the shell still lands on its first branch.
        go("admin family registration", u"/admin/register_family"_s, u"UnifiedRegistrationScreen"_s,
           {{u"isAdminMode"_s, true}}, u"/admin#0"_s);
        row("admin fees on tour", u"/admin"_s, true, u"/admin/fees"_s, tutorial(), u"AdminFeesScreen"_s,
            tut(true), u"/admin#0"_s);
        go("admin settings", u"/admin_settings"_s, u"SettingsScreen"_s, noArgs, u"/admin#1"_s);
        row("admin school profile", u"/admin_settings"_s, true, u"/admin_settings/school_profile"_s,
            QVariant(), u"AdminSchoolProfileScreen"_s, noArgs, u"/admin#1"_s);
        row("admin edit profile", u"/admin_settings"_s, true, u"/admin_settings/edit_profile"_s, QVariant(),
            u"EditProfileScreen"_s, noArgs, u"/admin#1"_s);
        // The calendar path starts with "/admin" but belongs to the settings branch, both when
        // pushed and when reached by go.
        row("admin calendar lives in settings", u"/admin_settings"_s, true, u"/admin/calendar"_s, QVariant(),
            u"AdminCalendarScreen"_s, noArgs, u"/admin#1"_s);
        go("admin calendar by go", u"/admin/calendar"_s, u"AdminCalendarScreen"_s, noArgs, u"/admin#1"_s);

        // Educator shell.
        go("educator home", u"/educator"_s, u"EducatorDashboard"_s, noArgs, u"/educator#0"_s);
        // ScannerScreen has no case in describeScreen, so this row checks only its class and
        // landing, not the tour flag.
        row("educator scanner drops the tour", u"/educator"_s, true, u"/educator/scanner"_s, tutorial(),
            u"ScannerScreen"_s, noArgs, u"/educator#0"_s);
        const QList<std::pair<QString, QString>> educatorPlain{
            {u"my_attendance"_s, u"MyAttendanceLogScreen"_s},
            {u"calendar"_s, u"SharedCalendarScreen"_s},
            {u"documents"_s, u"DocumentsScreen"_s},
            {u"appointments"_s, u"EducatorAppointmentsScreen"_s}};
        for (const auto& [path, screen] : educatorPlain)
            row(qPrintable(u"educator "_s + path), u"/educator"_s, true, u"/educator/"_s + path, QVariant(),
                screen, noArgs, u"/educator#0"_s);
        row("educator communications", u"/educator"_s, true, u"/educator/communications"_s, QVariant(),
            u"CommunicationsScreen"_s, tut(false), u"/educator#0"_s);
        row("educator chats on tour", u"/educator"_s, true, u"/educator/chats"_s, tutorial(),
            u"EducatorChatsScreen"_s, tut(true), u"/educator#0"_s);
        row("child page on tour", u"/educator"_s, true, u"/educator/child/k1"_s, tutorial(),
            u"ChildProfileScreen"_s, {{u"childId"_s, u"k1"_s}, {u"autoStartTutorial"_s, true}},
            u"/educator#0"_s);
        // Only a boolean counts as the flag: the text "true" leaves the tour off.
        row("child page, tour flag as text", u"/educator"_s, true, u"/educator/child/k1"_s,
            QVariant(QVariantMap{{u"autoStartTutorial"_s, u"true"_s}}), u"ChildProfileScreen"_s,
            {{u"childId"_s, u"k1"_s}, {u"autoStartTutorial"_s, false}}, u"/educator#0"_s);
        row("child page without extra", u"/educator"_s, true, u"/educator/child/k1"_s, QVariant(),
            u"ChildProfileScreen"_s, {{u"childId"_s, u"k1"_s}, {u"autoStartTutorial"_s, false}},
            u"/educator#0"_s);
        // Pushed from the child page, so the history page is stacked on the same branch.
        row("educator child history", u"/educator/child/k1"_s, true, u"/educator/child/k1/history"_s,
            QVariant(), u"ChildHistoryCalendarScreen"_s, {{u"childId"_s, u"k1"_s}}, u"/educator#0"_s);
        go("educator settings", u"/settings"_s, u"SettingsScreen"_s, noArgs, u"/educator#1"_s);
        row("educator edit profile", u"/settings"_s, true, u"/settings/edit_profile"_s, QVariant(),
            u"EditProfileScreen"_s, noArgs, u"/educator#1"_s);

        // Parent shell.
        go("parent home", u"/parent"_s, u"ParentDashboard"_s, noArgs, u"/parent#0"_s);
        const QList<std::pair<QString, QString>> parentPlain{
            {u"chats"_s, u"ParentChatsScreen"_s},
            {u"attendance_log"_s, u"ParentAttendanceScreen"_s},
            {u"calendar"_s, u"SharedCalendarScreen"_s},
            {u"fees"_s, u"ParentFeesScreen"_s},
            {u"billing"_s, u"BillingInfoScreen"_s}};
        for (const auto& [path, screen] : parentPlain)
            row(qPrintable(u"parent "_s + path), u"/parent"_s, true, u"/parent/"_s + path, QVariant(), screen,
                noArgs, u"/parent#0"_s);
        // The child given as the extra comes back unchanged as the screen's `child` argument.
        row("appointments for a child", u"/parent"_s, true, u"/parent/appointments"_s,
            QVariant::fromValue(sampleChild()), u"ParentAppointmentsScreen"_s,
            {{u"child"_s, QVariant::fromValue(sampleChild())}}, u"/parent#0"_s);
        row("appointments without child", u"/parent"_s, true, u"/parent/appointments"_s, QVariant(),
            u"ParentAppointmentsScreen"_s, {{u"child"_s, QVariant()}}, u"/parent#0"_s);
        // Started from the family page in settings, so the enrollment form lands in branch 1
        // rather than on the parent home.
        row("enrollment", u"/parent_settings/family"_s, true, u"/parent/enrollment"_s, QVariant(),
            u"EnrollmentFormScreen"_s, {{u"childToEdit"_s, QVariant()}, {u"isAdminMode"_s, false}},
            u"/parent#1"_s);
        row("parent child history", u"/parent"_s, true, u"/parent/child/k2/history"_s, QVariant(),
            u"ChildHistoryCalendarScreen"_s, {{u"childId"_s, u"k2"_s}}, u"/parent#0"_s);
        go("parent settings", u"/parent_settings"_s, u"SettingsScreen"_s, noArgs, u"/parent#1"_s);
        row("family", u"/parent_settings"_s, true, u"/parent_settings/family"_s, QVariant(),
            u"FamilyManagementScreen"_s, noArgs, u"/parent#1"_s);
        row("parent edit profile", u"/parent_settings"_s, true, u"/parent_settings/edit_profile"_s,
            QVariant(), u"EditProfileScreen"_s, noArgs, u"/parent#1"_s);

        // Where a push lands.
        row("billing from settings stays in settings", u"/parent_settings"_s, true, u"/parent/billing"_s,
            QVariant(), u"BillingInfoScreen"_s, noArgs, u"/parent#1"_s);
        // A top-level page pushed over a shell leaves the shell, so landing reports "root".
        row("top-level page over a shell", u"/admin_settings"_s, true, u"/change_password"_s, QVariant(),
            u"ChangePasswordScreen"_s, noArgs, u"root"_s);
        row("onboarding over a shell", u"/admin_settings"_s, true, u"/admin_onboarding"_s, QVariant(),
            u"AdminOnboardingScreen"_s, noArgs, u"root"_s);
        // In the parent's own frame: its Home then goes back to the parent home.
        row("parent opens the board", u"/parent"_s, true, u"/parent/communications"_s, QVariant(),
            u"CommunicationsScreen"_s, tut(false), u"/parent#0"_s);
        row("parent opens the documents", u"/parent"_s, true, u"/parent/documents"_s, QVariant(),
            u"DocumentsScreen"_s, noArgs, u"/parent#0"_s);

        // No route.
        go("root after start", u"/"_s, u"NotFoundPage"_s, noArgs, u"root"_s);
        // The calendar route matches only its exact path, so an extra segment finds no route.
        go("unknown child of a branch", u"/admin/calendar/x"_s, u"NotFoundPage"_s, noArgs, u"root"_s);
        go("case-sensitive", u"/Admin"_s, u"NotFoundPage"_s, noArgs, u"root"_s);
    }
    void locationBuildsScreen() {
        QFETCH(QString, from);
        QFETCH(bool, push);
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, landing);

        AppRouterFixture f;
        if (!from.isEmpty()) f.router->go(from);
        if (push) {
            // Only the page that ends up shown matters here; the result of the push is not
            // checked.
            auto pushed = f.router->push(location, extra);
            Q_UNUSED(pushed)
        } else {
            f.router->go(location, extra);
        }
        const ShownScreen shown = f.shown();
        QCOMPARE(shown.screenClass, screen);
        QCOMPARE(shown.arguments, arguments);
        QCOMPARE(f.landing(), landing);
        // The page must be shown inside the view, not only built.
        QVERIFY(f.router->currentPage()->isVisible());
        // A push leaves something to go back to, even when it lands in another shell or at the top
        // level.
        if (push) QVERIFY(f.router->canPop());
    }

    // Both "/" and an empty platform route start on SplashScreen, while any other route is kept as
    // a deep link.
    void startLocation_data() {
        QTest::addColumn<QString>("platformRoute");
        QTest::addColumn<QString>("screen");
        QTest::newRow("slash") << u"/"_s << u"SplashScreen"_s;
        QTest::newRow("empty") << QString() << u"SplashScreen"_s;
        QTest::newRow("a deep link is kept") << u"/login"_s << u"LoginScreen"_s;
    }
    void startLocation() {
        QFETCH(QString, platformRoute);
        QFETCH(QString, screen);
        AppRouterFixture f(platformRoute);
        QCOMPARE(f.shown().screenClass, screen);
    }

    // A page of another shell opens in a frame of its own; closing it returns to the shell as it was.
    void otherShellFrameClosesBackToTheShell() {
        AppRouterFixture f;
        f.router->go(u"/parent"_s);
        f.router->push(u"/parent/chats"_s);
        // The frame is the parent of the parent shell; when the shell has no parent this stays
        // null and QVERIFY fails.
        QWidget* parentFrame = f.router->currentShell()->parent()
                                   ? qobject_cast<QWidget*>(f.router->currentShell()->parent())
                                   : nullptr;
        QVERIFY(parentFrame);
        f.router->push(u"/educator/documents"_s);
        QCOMPARE(f.landing(), u"/educator#0"_s);
        // The educator page opens in its own frame, which hides the parent's frame.
        QVERIFY(!parentFrame->isVisible());
        // Popping closes that frame and shows the parent shell again, still on the chats page
        // pushed before.
        f.router->pop();
        QCOMPARE(f.landing(), u"/parent#0"_s);
        QCOMPARE(f.shown().screenClass, u"ParentChatsScreen"_s);
        QVERIFY(parentFrame->isVisible());
    }

    // Ids are percent-encoded as single path segments, so a space becomes %20 and a slash %2F.
    // roleHome ignores letter case and gives nullopt for an unknown or empty role.
    void locationsOfPaths() {
        QCOMPARE(AppPaths::educatorClass(u"Sezione A/B"_s), u"/educator/class/Sezione%20A%2FB"_s);
        QCOMPARE(AppPaths::educatorClassBulk(u"Api"_s), u"/educator/class/Api/bulk"_s);
        QCOMPARE(AppPaths::parentChildHistory(u"k 1"_s), u"/parent/child/k%201/history"_s);
        QCOMPARE(AppPaths::schoolTransition(u"admin"_s), u"/school_transition?role=admin"_s);
        QCOMPARE(AppPaths::roleHome(u"ADMIN"_s), std::optional<QString>(u"/admin"_s));
        QCOMPARE(AppPaths::roleHome(u"Delegate"_s), std::optional<QString>(u"/delegate"_s));
        QCOMPARE(AppPaths::roleHome(u"teacher"_s), std::nullopt);
        QCOMPARE(AppPaths::roleHome(QString()), std::nullopt);
    }
};

PIMBROOK_TEST_CLASS(AppRoutesTest)
#include "test_app_routes.moc"
