#pragma once

// A school on the in-process server, preferences in a temporary file, and a window showing a router whose
// destinations are plain pages named after their location, for the start-up, login and password pages.
//
// Schools: "Pronta" (set up) and "Nuova" (not set up). Accounts: an administrator of each; an educator, a
// parent and a delegate of "Pronta"; a parent waiting for approval who must also change password; a parent
// who must change password.

#include "await_task.h"
#include "router/router.h"
#include "router/router_view.h"
#include "screen_harness.h"
#include "services/platform/backend_client.h"
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "supabase/memory_session_store.h"
#include "supabase/supabase_client.h"
#include "test_server.h"
#include "tumbleweft_app.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace authtest {

using namespace Qt::StringLiterals;

using testsupport::await;
using testsupport::clientFor;

struct Accounts {
    QString readySchool, newSchool;
    testsupport::SeededUser readyAdmin, newAdmin, educator, parent, delegate, unapproved, mustChange;

    explicit Accounts(testsupport::TestServer& server) {
        readySchool = server.createSchool(u"Pronta"_s, u"school_ready"_s);
        newSchool = server.createSchool(u"Nuova"_s, u"school_new"_s);
        server.seed(u"school_tenants"_s,
                    QJsonArray{QJsonObject{
                        {u"id"_s, readySchool}, {u"name"_s, u"Pronta"_s}, {u"is_setup_completed"_s, true}}});
        readyAdmin = server.createUser(readySchool, u"ADMIN"_s, u"admin@pronta.it"_s);
        newAdmin = server.createUser(newSchool, u"ADMIN"_s, u"admin@nuova.it"_s);
        educator = server.createUser(readySchool, u"EDUCATOR"_s, u"edu@pronta.it"_s);
        parent = server.createUser(readySchool, u"PARENT"_s, u"parent@pronta.it"_s);
        delegate = server.createUser(readySchool, u"DELEGATE"_s, u"delegate@pronta.it"_s);
        unapproved = server.createUser(readySchool, u"PARENT"_s, u"waiting@pronta.it"_s, u"password123"_s,
                                       false, {{u"requires_password_change"_s, true}});
        mustChange = server.createUser(readySchool, u"PARENT"_s, u"change@pronta.it"_s, u"password123"_s,
                                       true, {{u"requires_password_change"_s, true}});
    }

    // By the names the tests' data tables use.
    testsupport::SeededUser byName(const QString& name) const {
        if (name == u"readyAdmin"_s) return readyAdmin;
        if (name == u"newAdmin"_s) return newAdmin;
        if (name == u"educator"_s) return educator;
        if (name == u"parent"_s) return parent;
        if (name == u"delegate"_s) return delegate;
        if (name == u"unapproved"_s) return unapproved;
        if (name == u"mustChange"_s) return mustChange;
        return {};
    }
};

// A client already signed in as `user`.
inline std::shared_ptr<supabase::SupabaseClient> signedInClient(testsupport::TestServer& server,
                                                                const testsupport::SeededUser& user) {
    return testsupport::clientFor(server, user);
}

// Fresh preferences (file and credential store) for each test.
inline void resetPreferences(QTemporaryDir& dir) {
    QFile::remove(dir.filePath(u"preferences.ini"_s));
    await(LocalStorageService::init(dir.filePath(u"preferences.ini"_s),
                                    std::make_shared<MemoryCredentialStore>()));
}

// A desk (tests/support/screen_harness.h) showing a router: `pages` builds the pages under test, every
// other location of the start-up and account flows a plain page whose objectName is its location.
class Harness : public testsupport::ScreenHarness {
public:
    using Builder = Page;

    Harness(std::shared_ptr<supabase::SupabaseClient> client, const QString& start,
            QList<QPair<QString, Builder>> pages)
        : ScreenHarness(std::move(client)) {
        QStringList plain;
        for (const QString& path :
             {u"/splash"_s, u"/welcome"_s, u"/login"_s, u"/force_password_change"_s, u"/admin_onboarding"_s,
              u"/school_transition"_s, u"/register"_s, u"/settings"_s, u"/change_password"_s}) {
            bool taken = false;
            for (const auto& page : pages)
                taken = taken || page.first == path;
            if (!taken) plain.append(path);
        }
        open(pages, start, plain);
    }
};

} // namespace authtest
