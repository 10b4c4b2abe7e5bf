#pragma once

// The account pages inside shells like the application's: an administrator's, an educator's and a parent's
// shell, each with its settings branch showing the real settings page and its real edit-profile page, and
// plain pages (objectName = location) for every other place those pages lead to. The backend is an
// in-process server; preferences live in a temporary file.

#include "../auth/auth_fixture.h"
#include "router/navigation_shell.h"
#include "router/router.h"
#include "router/router_view.h"
#include "screen_harness.h"
#include "screens/settings/edit_profile_screen.h"
#include "screens/settings/settings_screen.h"
#include "services/platform/backend_client.h"
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "supabase/memory_session_store.h"
#include "supabase/supabase_client.h"
#include "test_server.h"
#include "widgets/list_tile.h"
#include "widgets/snackbar.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace settingstest {

using namespace Qt::StringLiterals;

using authtest::await;
using authtest::resetPreferences;
using authtest::signedInClient;

class Harness : public testsupport::ScreenHarness {
public:
    // `client` may be null (demo mode needs no session).
    Harness(std::shared_ptr<supabase::SupabaseClient> client, const QString& start)
        : ScreenHarness(std::move(client)) {
        const PageBuilder plain = plainPage();
        const PageBuilder settings =
            pageBuilder([](const ScreenContext& c) { return new SettingsScreen(c); });
        const PageBuilder edit = pageBuilder([](const ScreenContext& c) { return new EditProfileScreen(c); });
        const ShellFrameBuilder frame = [](NavigationShell& shell) -> QWidget* {
            auto* widget = new QWidget;
            auto* layout = new QVBoxLayout(widget);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(shell.branchContainer());
            return widget;
        };
        RouteTable table{
            GoRoute{u"/login"_s, plain},
            GoRoute{u"/change_password"_s, plain},
            GoRoute{u"/admin_onboarding"_s, plain},
            StatefulShellRoute{
                frame,
                {Branch{{GoRoute{u"/admin"_s, plain}}},
                 Branch{{GoRoute{u"/admin_settings"_s,
                                 settings,
                                 {GoRoute{u"school_profile"_s, plain}, GoRoute{u"edit_profile"_s, edit}}},
                         GoRoute{u"/admin/calendar"_s, plain}}}}},
            StatefulShellRoute{
                frame,
                {Branch{{GoRoute{u"/educator"_s, plain}}},
                 Branch{{GoRoute{u"/settings"_s, settings, {GoRoute{u"edit_profile"_s, edit}}}}}}},
            StatefulShellRoute{
                frame,
                {Branch{{GoRoute{u"/parent"_s, plain, {GoRoute{u"billing"_s, plain}}}}},
                 Branch{{GoRoute{u"/parent_settings"_s,
                                 settings,
                                 {GoRoute{u"family"_s, plain}, GoRoute{u"edit_profile"_s, edit}}}}}}},
        };
        open(table, start);
    }

    // The settings page once it shows a profile (null if it does not within the QTRY timeout).
    SettingsScreen* settingsWithProfile() {
        const bool shown = QTest::qWaitFor(
            [this] { return page<SettingsScreen>() && !page<SettingsScreen>()->tiles().isEmpty(); }, 10000);
        return shown ? page<SettingsScreen>() : nullptr;
    }
};

} // namespace settingstest
