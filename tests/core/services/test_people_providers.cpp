/*
 * Tests the providers that turn the signed-in session into a profile and into lists of classes,
 * children, educators, parents and pending users, plus the school tenant. The test server, the
 * fixture school and one unapproved parent are created once for the whole class. Each test gets a
 * fresh client and ProviderContainer, and the client is handed to the container through
 * supabaseClientProvider, which the other providers read. Tests sign in through the client's auth
 * and then read providers with value(), which awaits the container's future for that provider.
 * Demo mode is driven by isDemoModeProvider and demoRoleProvider, and in that mode the lists are
 * served without any backend call.
 */
#include "services/demo/mock_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/school_data_refresh.h"
#include "services_fixture.h"
#include "test_registry.h"

using namespace servicestest;

class PeopleProvidersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<FixtureSchool> m_school;
    // A parent of the fixture school created unapproved in initTestCase. It is expected in both
    // the parents list and the pending list.
    testsupport::SeededUser m_pending;
    // Recreated in every init, so a session opened in one test never carries into the next.
    std::shared_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<state::ProviderContainer> m_container;

    // Returns the resolved value of the provider's future in the current container. Each read
    // therefore reflects whatever sign-in or state change was awaited before it.
    template <typename P> auto value(const P& provider) { return await(m_container->future(provider)); }
    void signInAs(const testsupport::SeededUser& user) {
        await(m_client->auth().signInWithPassword(user.email, user.password));
    }
    // Maps the user names used in the data rows to fixture users. Any name not listed falls back
    // to the pending user.
    testsupport::SeededUser userNamed(const QString& name) {
        if (name == u"admin"_s) return m_school->admin;
        if (name == u"educator"_s) return m_school->educator;
        if (name == u"idleEducator"_s) return m_school->idleEducator;
        if (name == u"parent"_s) return m_school->parent;
        if (name == u"parentWithoutClass"_s) return m_school->parentWithoutClass;
        if (name == u"delegate"_s) return m_school->delegate;
        return m_pending;
    }

private Q_SLOTS:
    // Runs once for the class, so rows seeded by a test stay on the server for later tests. The
    // refresh test deletes its extra class for this reason.
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = std::make_unique<FixtureSchool>(*m_server);
        // The last argument false leaves the account unapproved. That is what puts it in the
        // pending list.
        m_pending = m_server->createUser(m_school->schoolId, u"PARENT"_s, u"pending@girasoli.it"_s,
                                         u"password123"_s, false);
    }
    // Nothing is signed in at this point, so a test that never calls signInAs runs with no
    // session.
    void init() {
        m_client = clientFor(*m_server);
        m_container = std::make_unique<state::ProviderContainer>();
        m_container->setState(supabaseClientProvider, m_client);
    }
    // The container is dropped before the client whose pointer it was given.
    void cleanup() {
        m_container.reset();
        m_client.reset();
    }

    // Expected ids are listed in sorted order because the test sorts the read ids before
    // comparing. An empty list means the provider must yield nothing for that role.
    void classesAndChildrenFollowTheRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<QStringList>("children");
        QTest::newRow("admin sees the whole school") << u"admin"_s << QStringList{u"class_a"_s, u"class_b"_s}
                                                     << QStringList{u"child_anna"_s, u"child_bruno"_s};
        QTest::newRow("educator: own class, not the other school's")
            << u"educator"_s << QStringList{u"class_a"_s} << QStringList{u"child_anna"_s};
        QTest::newRow("educator without links") << u"idleEducator"_s << QStringList{} << QStringList{};
        QTest::newRow("parent: child and its class")
            << u"parent"_s << QStringList{u"class_a"_s} << QStringList{u"child_anna"_s};
        QTest::newRow("parent whose child has no class")
            << u"parentWithoutClass"_s << QStringList{} << QStringList{u"child_bruno"_s};
        QTest::newRow("delegate: guarded child, no classes")
            << u"delegate"_s << QStringList{} << QStringList{u"child_anna"_s};
    }
    void classesAndChildrenFollowTheRole() {
        QFETCH(QString, user);
        QFETCH(QStringList, classes);
        QFETCH(QStringList, children);
        // The admin row, for example, expects both classes and both children, while the educator
        // row expects only class_a and its child.
        signInAs(userNamed(user));
        // Sorting makes the comparison independent of the order in which the server returns rows.
        QCOMPARE(sorted(idsOf(value(supabaseClassesProvider))), classes);
        QCOMPARE(sorted(idsOf(value(supabaseChildrenProvider))), children);
    }

    // Signed in as a parent, the educator, parent, pending and tenant reads still cover the whole
    // school rather than being narrowed to the parent's own children.
    void schoolListsApplyNoRole() {
        signInAs(m_school->parent);
        const auto educators = value(supabaseEducatorsProvider);
        // Both the linked educator and the idle one are listed, even though the idle one has no
        // class.
        QCOMPARE(sorted(idsOf(educators)), sorted({m_school->educator.id, m_school->idleEducator.id}));
        for (const auto& educator : educators) {
            // Only the educator linked to class_a is checked field by field.
            if (educator.id != m_school->educator.id) continue;
            QCOMPARE(idsOf(educator.assignedClasses), QStringList{u"class_a"_s});
            QCOMPARE(educator.name, u"Test Educator"_s);
            // A staff member's e-mail is not a family's to read: the row comes back without it.
            QCOMPARE(educator.email, QString());
            // The password field is empty on a row read back from the server.
            QCOMPARE(educator.password, QString());
        }
        // The parents list takes in the delegate and the unapproved account as well as the two
        // parents.
        QCOMPARE(sorted(idsOf(value(supabaseParentsProvider))),
                 sorted({m_school->parent.id, m_school->parentWithoutClass.id, m_school->delegate.id,
                         m_pending.id}));
        // The pending list holds only the unapproved account.
        QCOMPARE(idsOf(value(supabasePendingUsersProvider)), QStringList{m_pending.id});
        const auto tenant = value(currentSchoolTenantProvider);
        // The tenant is optional, so it is checked for presence before its fields are read.
        QVERIFY(tenant);
        QCOMPARE(tenant->id, m_school->schoolId);
        QCOMPARE(tenant->name, std::optional(u"Girasoli"_s));
    }

    // Two ways of having no profile: no session at all, or a session whose account has no profile
    // row.
    void withoutAProfileEverythingIsEmpty_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("session whose profile is gone") << true;
    }
    // Every provider settles to an empty list or nullopt here instead of failing.
    void withoutAProfileEverythingIsEmpty() {
        QFETCH(bool, signedIn);
        if (signedIn) {
            // An account left without a profile (deleting a profile now takes the account with it).
            server::NewAccount account;
            account.email = u"gone@girasoli.it"_s;
            account.password = u"password123"_s;
            testsupport::SeededUser gone;
            // The account is created directly in the backend's account store, so the session it
            // opens has no profile row behind it.
            gone.id = m_server->backend().accounts().createAccount(account).id;
            gone.email = account.email;
            gone.password = account.password;
            signInAs(gone);
        }
        // With no profile, each list provider below must come back empty and the tenant must be
        // nullopt.
        QCOMPARE(value(currentUserProfileProvider), std::nullopt);
        QVERIFY(value(supabaseClassesProvider).isEmpty());
        QVERIFY(value(supabaseChildrenProvider).isEmpty());
        QVERIFY(value(supabaseEducatorsProvider).isEmpty());
        QVERIFY(value(supabaseParentsProvider).isEmpty());
        QVERIFY(value(supabasePendingUsersProvider).isEmpty());
        QCOMPARE(value(currentSchoolTenantProvider), std::nullopt);
    }

    // Checks that the profile provider updates on its own after sign-in and sign-out, without the
    // test reading it again.
    void profileFollowsAuthenticationEvents() {
        std::optional<AppUser> latest;
        // The listener keeps only settled values, skipping loading states. It writes into latest
        // by reference, and `this` ties the listener's lifetime to the test object.
        m_container->listen(currentUserProfileProvider, this, [&latest](const auto& v) {
            // A settled nullopt profile also lands here, which is how latest becomes empty after
            // sign-out.
            if (v.hasValue() && !v.isLoading()) latest = v.value();
        });
        signInAs(m_school->parent);
        // QTRY_ spins the event loop until the listener has seen the parent's profile or the
        // timeout expires.
        QTRY_COMPARE(latest ? latest->id : QString(), m_school->parent.id);
        // The children list follows the same session: the parent sees only child_anna.
        QCOMPARE(sorted(idsOf(value(supabaseChildrenProvider))), QStringList{u"child_anna"_s});

        await(m_client->auth().signOut());
        // After sign-out the listener receives an empty profile and clears latest.
        QTRY_VERIFY(!latest);
        QVERIFY(value(supabaseChildrenProvider).isEmpty());

        signInAs(m_school->admin);
        // UserRole::unknown stands in while no profile has arrived, so the comparison only passes
        // once the admin profile is delivered.
        QTRY_COMPARE(latest ? latest->role : UserRole::unknown, UserRole::admin);
        // An admin sees both of the school's children.
        QCOMPARE(value(supabaseChildrenProvider).size(), 2);
    }

    // Checks that invalidating the cached data reloads the lists but leaves the cached profile as
    // it was.
    void refreshReloadsListsButNotTheProfile() {
        signInAs(m_school->admin);
        QCOMPARE(value(supabaseClassesProvider).size(), 2);
        const auto profileBefore = value(currentUserProfileProvider);
        // Seeding writes straight to the server, bypassing the providers, so the container still
        // holds the old list.
        m_server->seed(u"school_classes"_s, QJsonArray{FixtureSchool::classRow(
                                                u"class_refresh"_s, m_school->schoolId, u"Nuova"_s)});
        QCOMPARE(value(supabaseClassesProvider).size(), 2); // cached until refreshed

        // Drops the cached list results. The next read fetches again and finds the third class.
        invalidateAllSupabaseData(*m_container);
        QCOMPARE(value(supabaseClassesProvider).size(), 3);
        // The profile compares equal to the one read before the refresh.
        QCOMPARE(value(currentUserProfileProvider), profileBefore);
        // Removes the seeded class so that later tests on this server still find two classes.
        await(SupabaseDataService(*m_client).deleteClass(u"class_refresh"_s));
    }

    // The role column holds a UserRole as int, or -1 for none. When demo mode is off, the role is
    // ignored and, with no session, no profile is produced.
    void demoProfileFollowsTheChosenRole_data() {
        QTest::addColumn<bool>("demoMode");
        QTest::addColumn<int>("role"); // -1: none chosen
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<int>("expectedRole");
        const int none = -1;
        QTest::newRow("parent") << true << int(UserRole::parent) << u"parent_1"_s << int(UserRole::parent);
        QTest::newRow("educator") << true << int(UserRole::educator) << u"edu_1"_s << int(UserRole::educator);
        QTest::newRow("admin") << true << int(UserRole::admin) << u"admin_1"_s << int(UserRole::admin);
        // A demo delegate is served the demo admin profile, with the admin role.
        QTest::newRow("delegate reads as admin")
            << true << int(UserRole::delegate) << u"admin_1"_s << int(UserRole::admin);
        QTest::newRow("no role chosen") << true << none << QString() << none;
        QTest::newRow("role but demo off") << false << int(UserRole::parent) << QString() << none;
    }
    void demoProfileFollowsTheChosenRole() {
        QFETCH(bool, demoMode);
        QFETCH(int, role);
        QFETCH(QString, expectedId);
        QFETCH(int, expectedRole);
        m_container->setState(isDemoModeProvider, demoMode);
        // The role is set only for values >= 0, so the "no role chosen" row leaves
        // demoRoleProvider at its default.
        if (role >= 0) m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole(role)));
        const auto profile = value(currentUserProfileProvider);
        // An empty expectedId stands for no profile at all. After this check the test returns
        // early when there is no profile.
        QCOMPARE(profile ? profile->id : QString(), expectedId);
        if (!profile) return;
        QCOMPARE(int(profile->role), expectedRole);
        // Every demo profile belongs to the same demo school, is approved and needs no password
        // change.
        QCOMPARE(profile->schoolId, u"demo_school_123"_s);
        QVERIFY(profile->isApproved);
        QVERIFY(!profile->requiresPasswordChange);
    }

    // Checks that demo mode serves every list and the tenant without touching the backend, then
    // that leaving demo mode goes back to it.
    void demoListsNeverCallTheBackend() {
        // A client whose server is gone: any backend call would fail.
        auto deadServer = std::make_unique<testsupport::TestServer>();
        auto deadClient = clientFor(*deadServer);
        // The client outlives its server, so any request it makes fails.
        deadServer.reset();
        m_container->setState(supabaseClientProvider, deadClient);
        m_container->setState(isDemoModeProvider, true);
        m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));

        // Handed on whole: the demo parent lists both children.
        QCOMPARE(idsOf(value(supabaseClassesProvider)), (QStringList{u"class_1"_s, u"class_2"_s}));
        QCOMPARE(idsOf(value(supabaseChildrenProvider)), (QStringList{u"child_1"_s, u"child_2"_s}));
        const auto educators = value(supabaseEducatorsProvider);
        QCOMPARE(idsOf(educators), (QStringList{u"edu_1"_s, u"edu_2"_s}));
        // The first demo educator is linked to class_1 and the last to class_2.
        QCOMPARE(idsOf(educators.first().assignedClasses), QStringList{u"class_1"_s});
        QCOMPARE(idsOf(educators.last().assignedClasses), QStringList{u"class_2"_s});
        QCOMPARE(idsOf(value(supabaseParentsProvider)), (QStringList{u"parent_1"_s, u"parent_2"_s}));
        QCOMPARE(idsOf(value(supabasePendingUsersProvider)), QStringList{u"pending_1"_s});
        QCOMPARE(value(currentSchoolTenantProvider)->id, u"demo_school_123"_s);

        // Leaving demo mode goes to the backend again, which here fails.
        m_container->setState(isDemoModeProvider, false);
        // With the server gone, the profile read yields nullopt and the children list comes back
        // empty. The failure does not surface from value().
        QCOMPARE(value(currentUserProfileProvider), std::nullopt);
        QVERIFY(value(supabaseChildrenProvider).isEmpty());
    }

    // Checks that a real session does not replace the demo profile while demo mode is on.
    void backendSessionDoesNotChangeTheDemoProfile() {
        m_container->setState(isDemoModeProvider, true);
        m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::educator));
        QCOMPARE(value(currentUserProfileProvider)->id, u"edu_1"_s);

        signInAs(m_school->parent);
        // Still the demo educator after signing in as the fixture parent. The children list is the
        // demo one, not the parent's.
        QCOMPARE(value(currentUserProfileProvider)->id, u"edu_1"_s);
        QCOMPARE(idsOf(value(supabaseChildrenProvider)), (QStringList{u"child_1"_s, u"child_2"_s}));

        // A real sign-in leaves demo mode: the session's profile comes back.
        m_container->setState(isDemoModeProvider, false);
        // Clears the demo role as well as the flag before the session's profile is expected.
        m_container->setState(demoRoleProvider, std::optional<UserRole>());
        QCOMPARE(value(currentUserProfileProvider)->id, m_school->parent.id);
        QCOMPARE(idsOf(value(supabaseChildrenProvider)), QStringList{u"child_anna"_s});

        // Signing out first means only the demo state can supply the profile read next.
        await(m_client->auth().signOut());
        m_container->setState(isDemoModeProvider, true);
        m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));
        QCOMPARE(value(currentUserProfileProvider)->id, u"parent_1"_s);
    }

    // A bare container with no client set: reading the data service provider throws
    // std::logic_error instead of returning a service.
    void readingAServiceWithoutAClientFails() {
        state::ProviderContainer container;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(supabaseDataServiceProvider));
    }
};

PIMBROOK_TEST_CLASS(PeopleProvidersTest)
#include "test_people_providers.moc"
