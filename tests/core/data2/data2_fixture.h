#pragma once

// A school on the in-process server (the services tests' "Girasoli" school) with a fresh client and
// state container per test function, and helpers to read what storage serves.

#include "../services/services_fixture.h"
#include "services/providers.h"
#include "utils/clock.h"

#include <QTest>
#include <memory>

namespace data2test {

using namespace servicestest;

// No Q_OBJECT here: each test class adds its own.
class ServerTestBase : public QObject {
protected:
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<FixtureSchool> m_school;
    std::shared_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<state::ProviderContainer> m_container;

    void startServer() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = std::make_unique<FixtureSchool>(*m_server);
    }
    void newClient() {
        m_container.reset();
        m_client = clientFor(*m_server);
        m_container = std::make_unique<state::ProviderContainer>();
        m_container->setState(supabaseClientProvider, m_client);
    }
    void dropClient() {
        m_container.reset();
        m_client.reset();
        Clock::reset();
    }

    SupabaseDataService service() const { return SupabaseDataService(*m_client); }
    void signInAs(const testsupport::SeededUser& user) {
        await(m_client->auth().signInWithPassword(user.email, user.password));
    }
    template <typename P> auto value(const P& provider) { return await(m_container->future(provider)); }

    // What a public address serves, fetched without any key as a browser would.
    testsupport::HttpReply fetchPublic(const QString& address) {
        const QString base = m_server->url().toString();
        if (!address.startsWith(base)) qFatal("address of another server: %s", qPrintable(address));
        return m_server->send("GET", address.mid(base.size()));
    }
};

} // namespace data2test
