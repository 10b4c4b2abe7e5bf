/*
 * Gives tests the application's real route table on a fresh provider container, shown in a
 * RouterView, and reads back what the router shows. A test navigates through `router` and then
 * calls shown() for the current page's class and arguments, and landing() for the shell and branch
 * it sits in. describeScreen unwraps a ClassPageHost to the page it hosts before matching. The
 * destructor tears the parts down in a fixed order, so pages can outlive neither the view nor the
 * container they read from.
 */
#pragma once

// The application's router over a fresh container, shown in a view, and a way to tell which screen a
// page is and with which arguments.

#include "models/child_profile.h"
#include "models/school_class.h"
#include "router/not_found_page.h"
#include "router/router.h"
#include "router/router_view.h"
#include "routes/app_router.h"
#include "routes/class_page_host.h"
#include "screens/admin/admin_class_detail_screen.h"
#include "screens/admin/admin_classes_screen.h"
#include "screens/admin/admin_educators_screen.h"
#include "screens/admin/fees/admin_fees_screen.h"
#include "screens/educator/child_profile_screen.h"
#include "screens/educator/class_bulk_update_screen.h"
#include "screens/educator/class_detail_screen.h"
#include "screens/educator/communications_screen.h"
#include "screens/educator/educator_chats_screen.h"
#include "screens/parent/parent_appointments_screen.h"
#include "screens/registration/unified_registration_screen.h"
#include "screens/shared/calendar/child_history_calendar_screen.h"
#include "screens/shared/enrollment/enrollment_form_screen.h"
#include "screens/shared/startup/school_transition_screen.h"
#include "state/provider_container.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <memory>

using namespace Qt::StringLiterals;

// Compared field by field with QCOMPARE, so `arguments` holds only the keys describeScreen puts in
// for that class, and no keys for classes it has no case for.
struct ShownScreen {
    QString screenClass;
    QVariantMap arguments;
};

// The casts are tried in order and the first match wins, so a class that derives from one listed
// earlier is reported under the earlier name. A null page falls through every cast, because
// qobject_cast of null gives null, and ends at the `!page` check.
inline ShownScreen describeScreen(QWidget* page) {
    if (auto* host = qobject_cast<ClassPageHost*>(page)) {
        // A host whose page is not built yet reports itself and the class name it was given,
        // instead of falling through to the generic branch.
        if (!host->page()) return {u"ClassPageHost"_s, {{u"className"_s, host->className()}}};
        page = host->page();
    }
    if (auto* transition = qobject_cast<SchoolTransitionScreen*>(page))
        return {u"SchoolTransitionScreen"_s, {{u"role"_s, transition->role()}}};
    if (auto* history = qobject_cast<ChildHistoryCalendarScreen*>(page))
        return {u"ChildHistoryCalendarScreen"_s, {{u"childId"_s, history->childId()}}};
    if (auto* classPage = qobject_cast<ClassDetailScreen*>(page))
        return {u"ClassDetailScreen"_s,
                {{u"schoolClass"_s, QVariant::fromValue(classPage->schoolClass())},
                 {u"autoStartTutorial"_s, classPage->autoStartTutorial()}}};
    if (auto* bulk = qobject_cast<ClassBulkUpdateScreen*>(page))
        return {u"ClassBulkUpdateScreen"_s, {{u"schoolClass"_s, QVariant::fromValue(bulk->schoolClass())}}};
    if (auto* child = qobject_cast<ChildProfileScreen*>(page))
        return {u"ChildProfileScreen"_s,
                {{u"childId"_s, child->childId()}, {u"autoStartTutorial"_s, child->autoStartTutorial()}}};
    if (auto* board = qobject_cast<CommunicationsScreen*>(page))
        return {u"CommunicationsScreen"_s, {{u"autoStartTutorial"_s, board->autoStartTutorial()}}};
    if (auto* staff = qobject_cast<AdminEducatorsScreen*>(page))
        return {u"AdminEducatorsScreen"_s, {{u"autoStartTutorial"_s, staff->autoStartTutorial()}}};
    if (auto* chats = qobject_cast<EducatorChatsScreen*>(page))
        return {u"EducatorChatsScreen"_s, {{u"autoStartTutorial"_s, chats->autoStartTutorial()}}};
    if (auto* classes = qobject_cast<AdminClassesScreen*>(page))
        return {u"AdminClassesScreen"_s, {{u"autoStartTutorial"_s, classes->autoStartTutorial()}}};
    if (auto* fees = qobject_cast<AdminFeesScreen*>(page))
        return {u"AdminFeesScreen"_s, {{u"autoStartTutorial"_s, fees->autoStartTutorial()}}};
    if (auto* adminClass = qobject_cast<AdminClassDetailScreen*>(page))
        return {u"AdminClassDetailScreen"_s, {{u"classId"_s, adminClass->classId()}}};
    if (auto* appointments = qobject_cast<ParentAppointmentsScreen*>(page))
        return {
            u"ParentAppointmentsScreen"_s,
            {{u"child"_s, appointments->child() ? QVariant::fromValue(*appointments->child()) : QVariant()}}};
    if (auto* enrollment = qobject_cast<EnrollmentFormScreen*>(page))
        return {u"EnrollmentFormScreen"_s,
                {{u"childToEdit"_s,
                  enrollment->childToEdit() ? QVariant::fromValue(*enrollment->childToEdit()) : QVariant()},
                 {u"isAdminMode"_s, enrollment->isAdminMode()}}};
    if (auto* registration = qobject_cast<UnifiedRegistrationScreen*>(page))
        return {u"UnifiedRegistrationScreen"_s, {{u"isAdminMode"_s, registration->isAdminMode()}}};
    // No page at all: an empty class name and no arguments, which no expected screen name matches.
    if (!page) return {};
    // A real screen: its class; its arguments are checked by its own tests.
    return {QString::fromLatin1(page->metaObject()->className()), {}};
}

struct AppRouterFixture {
    // With the default "/", the start tests expect SplashScreen, and an empty route gives the same
    // result.
    explicit AppRouterFixture(const QString& platformRoute = u"/"_s) {
        container = std::make_unique<state::ProviderContainer>();
        router = appRouter(*container, platformRoute);
        view = std::make_unique<RouterView>(*router);
        view->resize(420, 800);
        view->show();
    }
    // The view goes first, then the router, and the posted deferred deletes are run while the
    // container still exists, so pages closed with deleteLater are destroyed before the state they
    // use. Only then does the container go.
    ~AppRouterFixture() {
        view.reset();
        router.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        container.reset();
        // Delivers the events still posted after the container is gone, so none stays queued once
        // the fixture ends.
        QCoreApplication::sendPostedEvents();
    }

    ShownScreen shown() const { return describeScreen(router->currentPage()); }

    // "root" for a top-level page, else the shell's first location and the current branch ("/admin#1").
    QString landing() const {
        auto* shell = router->currentShell();
        if (!shell) return u"root"_s;
        // For example, the administrator settings branch gives "/admin#1": the first location of
        // branch 0 is "/admin" and the current index is 1.
        return shell->initialLocation(0) + u'#' + QString::number(shell->currentIndex());
    }

    // Public so that tests can set provider state and navigate directly; the destructor, not the
    // declaration order, decides the teardown.
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<Router> router;
    std::unique_ptr<RouterView> view;
};
