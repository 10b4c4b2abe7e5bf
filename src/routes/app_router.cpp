/*
 * Declares every route as a path paired with a builder lambda, which constructs its screen only
 * when the route is opened. appRouter assembles the Router from this table, stores it in the
 * shared AppRouteContext and attaches the session-end watch. The helpers cut repetition. screen<T>
 * serves screens that take only their context. classPage serves pages that must first resolve a
 * class named in the path. childFromExtra serves pages handed a ChildProfile through the route's
 * extra. Builders copy the context by value, but the copies share one router slot, so they all see
 * the router set after the table is made.
 */
#include "routes/app_router.h"

#include "models/child_profile.h"
#include "models/school_class.h"
#include "routes/class_page_host.h"
#include "routes/session_end_watch.h"
#include "screens/admin/admin_approvals_screen.h"
#include "screens/admin/admin_attendance_screen.h"
#include "screens/admin/admin_calendar_screen.h"
#include "screens/admin/admin_canteen_screen.h"
#include "screens/admin/admin_children_screen.h"
#include "screens/admin/admin_class_detail_screen.h"
#include "screens/admin/admin_classes_screen.h"
#include "screens/admin/admin_communications_screen.h"
#include "screens/admin/admin_dashboard.h"
#include "screens/admin/admin_documents_screen.h"
#include "screens/admin/admin_educators_screen.h"
#include "screens/admin/admin_feedbacks_screen.h"
#include "screens/admin/admin_onboarding_screen.h"
#include "screens/admin/admin_parents_screen.h"
#include "screens/admin/admin_school_profile_screen.h"
#include "screens/admin/admin_therapies_screen.h"
#include "screens/admin/fees/admin_fees_screen.h"
#include "screens/auth/change_password_screen.h"
#include "screens/auth/force_password_change_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/welcome_screen.h"
#include "screens/delegate/delegate_dashboard.h"
#include "screens/educator/child_profile_screen.h"
#include "screens/educator/class_bulk_update_screen.h"
#include "screens/educator/class_detail_screen.h"
#include "screens/educator/communications_screen.h"
#include "screens/educator/documents_screen.h"
#include "screens/educator/educator_appointments_screen.h"
#include "screens/educator/educator_chats_screen.h"
#include "screens/educator/educator_dashboard.h"
#include "screens/educator/my_attendance_log_screen.h"
#include "screens/parent/billing_info_screen.h"
#include "screens/parent/family_management_screen.h"
#include "screens/parent/parent_appointments_screen.h"
#include "screens/parent/parent_attendance_screen.h"
#include "screens/parent/parent_chats_screen.h"
#include "screens/parent/parent_dashboard.h"
#include "screens/parent/parent_fees_screen.h"
#include "screens/registration/unified_registration_screen.h"
#include "screens/settings/edit_profile_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/shared/calendar/child_history_calendar_screen.h"
#include "screens/shared/calendar/shared_calendar_screen.h"
#include "screens/shared/enrollment/enrollment_form_screen.h"
#include "screens/shared/scanner/scanner_screen.h"
#include "screens/shared/shell/main_shell.h"
#include "screens/shared/startup/school_transition_screen.h"
#include "screens/shared/startup/splash_screen.h"
#include "services/platform/app_paths.h"

using namespace Qt::StringLiterals;

namespace {

using ClassPageBuilder = std::function<QWidget*(const SchoolClass&, const RouteState&)>;

// A built screen whose only argument is its ScreenContext (the container and the router).
template <typename Screen> PageBuilder screen(const AppRouteContext& c) {
    // c.screen() runs when the page is built, not when the route is declared. That is why the
    // router may still be unset while appRoutes runs.
    return [c](const RouteState&) -> QWidget* { return new Screen(c.screen()); };
}

// The screen of a class named in the path, built once the class list has it (see ClassPageHost).
PageBuilder classPage(const AppRouteContext& context, ClassPageBuilder build) {
    // This builder does no lookup itself. It hands ClassPageHost the path's className and defers
    // build until the host has found the class in the loaded list.
    return [context, build](const RouteState& state) -> QWidget* {
        // The inner factory copies state, so the page built later can still read the route's
        // parameters and extra.
        return new ClassPageHost(
            context.container(), state.pathParameter(u"className"_s),
            [build, state](const SchoolClass& schoolClass) { return build(schoolClass, state); });
    };
}

// Keeps the extra only when it holds a ChildProfile. Any other type, or an empty extra, becomes an
// invalid QVariant.
QVariant childExtra(const QVariant& extra) {
    return extra.metaType() == QMetaType::fromType<ChildProfile>() ? extra : QVariant();
}

// The child a page is opened for, when the extra is one.
std::optional<ChildProfile> childFromExtra(const QVariant& extra) {
    const QVariant child = childExtra(extra);
    // An extra of some other type therefore opens the page exactly as if no child had been passed.
    if (!child.isValid()) return std::nullopt;
    return child.value<ChildProfile>();
}

} // namespace

// Runs before the router exists. Builders here only capture the context, and nothing in this body
// may call c.screen() or c.router().
RouteTable appRoutes(const AppRouteContext& c) {
    // isAdminMode is true for the administrator's register_family route and false for the public
    // /register page.
    const auto registration = [c](bool isAdminMode) -> PageBuilder {
        return [c, isAdminMode](const RouteState&) -> QWidget* {
            return new UnifiedRegistrationScreen(isAdminMode, c.screen());
        };
    };
    // Shared by the educator's child/:childId/history route and the parent's
    // child/:childId/history route. In both, the child id comes from the path.
    const auto childHistory = [c](const RouteState& s) -> QWidget* {
        return new ChildHistoryCalendarScreen(s.pathParameter(u"childId"_s), c.screen());
    };
    // The parent's appointments page gets the child when the extra carries one, and std::nullopt
    // otherwise.
    const auto parentAppointments = [c](const RouteState& s) -> QWidget* {
        return new ParentAppointmentsScreen(c.screen(), childFromExtra(s.extra));
    };
    // Each of the three role shells frames its branches with a MainShell, given that shell and the
    // container.
    const auto frame = [c](NavigationShell& shell) -> QWidget* {
        return new MainShell(shell, c.container());
    };

    // Nested routes are written without a leading slash and continue their parent's path:
    // "approvals" under "/admin" is opened as /admin/approvals. This is why the admin calendar
    // below needs its full path written out.
    return RouteTable{
        // Start-up and account flows, and the delegate's plain page.
        GoRoute{u"/splash"_s, screen<SplashScreen>(c)},
        GoRoute{u"/welcome"_s, screen<WelcomeScreen>(c)},
        GoRoute{u"/login"_s, screen<LoginScreen>(c)},
        GoRoute{u"/force_password_change"_s, screen<ForcePasswordChangeScreen>(c)},
        GoRoute{u"/change_password"_s, screen<ChangePasswordScreen>(c)},
        GoRoute{u"/admin_onboarding"_s, screen<AdminOnboardingScreen>(c)},
        GoRoute{u"/register"_s, registration(false)},
        GoRoute{u"/school_transition"_s,
                [c](const RouteState& s) -> QWidget* {
                    // The role query parameter defaults to "parent" when the location carries
                    // none.
                    return new SchoolTransitionScreen(s.queryParameter(u"role"_s, u"parent"_s), c.screen());
                }},
        GoRoute{
            u"/delegate"_s, screen<DelegateDashboard>(c), {GoRoute{u"scanner"_s, screen<ScannerScreen>(c)}}},

        // Administrator.
        StatefulShellRoute{
            frame,
            {Branch{{GoRoute{u"/admin"_s,
                             screen<AdminDashboard>(c),
                             {
                                 GoRoute{u"approvals"_s, screen<AdminApprovalsScreen>(c)},
                                 GoRoute{u"educators"_s,
                                         [c](const RouteState& s) -> QWidget* {
                                             // The screens that offer a guided tour take, as a
                                             // constructor argument, the value
                                             // AppPaths::readAutoStartTutorial reads from the
                                             // route's extra. Routes built with screen<T> ignore
                                             // the extra.
                                             return new AdminEducatorsScreen(
                                                 c.screen(), AppPaths::readAutoStartTutorial(s.extra));
                                         }},
                                 GoRoute{u"attendance"_s, screen<AdminAttendanceScreen>(c)},
                                 GoRoute{u"classes"_s,
                                         [c](const RouteState& s) -> QWidget* {
                                             return new AdminClassesScreen(
                                                 c.screen(), AppPaths::readAutoStartTutorial(s.extra));
                                         },
                                         {GoRoute{u":classId"_s,
                                                  [c](const RouteState& s) -> QWidget* {
                                                      // The class id is taken straight from the path and
                                                      // passed to the screen. This page does not go
                                                      // through ClassPageHost as the educator's class
                                                      // pages do.
                                                      return new AdminClassDetailScreen(
                                                          c.screen(), s.pathParameter(u"classId"_s));
                                                  }}}},
                                 GoRoute{u"parents"_s, screen<AdminParentsScreen>(c)},
                                 GoRoute{u"children"_s, screen<AdminChildrenScreen>(c)},
                                 GoRoute{u"feedbacks"_s, screen<AdminFeedbacksScreen>(c)},
                                 GoRoute{u"communications"_s, screen<AdminCommunicationsScreen>(c)},
                                 GoRoute{u"therapies"_s, screen<AdminTherapiesScreen>(c)},
                                 GoRoute{u"documents"_s, screen<AdminDocumentsScreen>(c)},
                                 GoRoute{u"canteen"_s, screen<AdminCanteenScreen>(c)},
                                 GoRoute{u"register_family"_s, registration(true)},
                                 GoRoute{u"fees"_s,
                                         [c](const RouteState& s) -> QWidget* {
                                             // The fee screen, like educators and classes, can be
                                             // opened with a tour request in the extra.
                                             return new AdminFeesScreen(
                                                 c.screen(), AppPaths::readAutoStartTutorial(s.extra));
                                         }},
                             }}}},
             Branch{{
                 GoRoute{u"/admin_settings"_s,
                         screen<SettingsScreen>(c),
                         {
                             GoRoute{u"school_profile"_s, screen<AdminSchoolProfileScreen>(c)},
                             GoRoute{u"edit_profile"_s, screen<EditProfileScreen>(c)},
                         }},
                 // "/admin" has no child "calendar", so this page lives in the settings branch.
                 GoRoute{u"/admin/calendar"_s, screen<AdminCalendarScreen>(c)},
             }}}},

        // Educator.
        StatefulShellRoute{
            frame,
            {Branch{{GoRoute{
                 u"/educator"_s,
                 screen<EducatorDashboard>(c),
                 {
                     GoRoute{u"scanner"_s, screen<ScannerScreen>(c)}, // a tour request is dropped
                     GoRoute{u"my_attendance"_s, screen<MyAttendanceLogScreen>(c)},
                     GoRoute{u"calendar"_s, screen<SharedCalendarScreen>(c)},
                     GoRoute{u"communications"_s,
                             [c](const RouteState& s) -> QWidget* {
                                 // Educator and parent both build the same CommunicationsScreen
                                 // from their own paths, each reading the extra for a tour
                                 // request.
                                 return new CommunicationsScreen(c.screen(),
                                                                 AppPaths::readAutoStartTutorial(s.extra));
                             }},
                     GoRoute{u"documents"_s, screen<DocumentsScreen>(c)},
                     GoRoute{u"chats"_s,
                             [c](const RouteState& s) -> QWidget* {
                                 return new EducatorChatsScreen(c.screen(),
                                                                AppPaths::readAutoStartTutorial(s.extra));
                             }},
                     GoRoute{u"appointments"_s, screen<EducatorAppointmentsScreen>(c)},
                     GoRoute{u"class/:className"_s,
                             classPage(c,
                                       [c](const SchoolClass& sc, const RouteState& s) -> QWidget* {
                                           // sc is the class ClassPageHost found by exact name. s
                                           // is the route state of this path, so the extra still
                                           // reaches the screen.
                                           return new ClassDetailScreen(
                                               c.screen(), sc, AppPaths::readAutoStartTutorial(s.extra));
                                       }),
                             {GoRoute{u"bulk"_s,
                                      classPage(c,
                                                [c](const SchoolClass& sc, const RouteState&) -> QWidget* {
                                                    // The bulk page has its own ClassPageHost. It
                                                    // repeats the lookup by name and shows the not-found
                                                    // state when no class has that name.
                                                    return new ClassBulkUpdateScreen(c.screen(), sc);
                                                })}}},
                     GoRoute{u"child/:childId"_s,
                             [c](const RouteState& s) -> QWidget* {
                                 // Unlike the class pages, the child is passed as the raw id from
                                 // the path, with no lookup before the screen is built.
                                 return new ChildProfileScreen(c.screen(), s.pathParameter(u"childId"_s),
                                                               AppPaths::readAutoStartTutorial(s.extra));
                             },
                             {GoRoute{u"history"_s, childHistory}}},
                 }}}},
             Branch{{GoRoute{u"/settings"_s,
                             screen<SettingsScreen>(c),
                             {GoRoute{u"edit_profile"_s, screen<EditProfileScreen>(c)}}}}}}},

        // Parent.
        StatefulShellRoute{
            frame,
            {Branch{{GoRoute{u"/parent"_s,
                             screen<ParentDashboard>(c),
                             {
                                 GoRoute{u"chats"_s, screen<ParentChatsScreen>(c)},
                                 GoRoute{u"appointments"_s, parentAppointments},
                                 GoRoute{u"enrollment"_s, screen<EnrollmentFormScreen>(c)},
                                 GoRoute{u"child/:childId/history"_s, childHistory},
                                 GoRoute{u"attendance_log"_s, screen<ParentAttendanceScreen>(c)},
                                 GoRoute{u"calendar"_s, screen<SharedCalendarScreen>(c)},
                                 GoRoute{u"communications"_s,
                                         [c](const RouteState& s) -> QWidget* {
                                             // Same screen as the educator's communications route;
                                             // only the path and the shell differ.
                                             return new CommunicationsScreen(
                                                 c.screen(), AppPaths::readAutoStartTutorial(s.extra));
                                         }},
                                 GoRoute{u"documents"_s, screen<DocumentsScreen>(c)},
                                 // Reached by its path only: no control of the parent's pages leads here.
                                 GoRoute{u"fees"_s, screen<ParentFeesScreen>(c)},
                                 GoRoute{u"billing"_s, screen<BillingInfoScreen>(c)},
                             }}}},
             Branch{{GoRoute{u"/parent_settings"_s,
                             screen<SettingsScreen>(c),
                             {
                                 GoRoute{u"family"_s, screen<FamilyManagementScreen>(c)},
                                 GoRoute{u"edit_profile"_s, screen<EditProfileScreen>(c)},
                             }}}}}},
    };
}

// The order of steps matters. The context is made first so every builder in the table shares its
// router slot, and setRouter fills that slot before any page can be built through c.screen().
std::unique_ptr<Router> appRouter(state::ProviderContainer& container, const QString& platformRoute) {
    const AppRouteContext context(container);
    // AppPaths::initialLocation turns platformRoute into the location the router starts at.
    auto router = std::make_unique<Router>(appRoutes(context), AppPaths::initialLocation(platformRoute));
    context.setRouter(router.get());
    // The watch holds the router only through a guarded pointer, so it does nothing once the
    // returned router is destroyed.
    watchSessionEnd(container, *router);
    return router;
}
