#pragma once

// What the data tests share: the school of the service tests on an in-process server, a client and a
// state container wired to it, and a record of the server's request log.

#include "../services/services_fixture.h"
#include "state/provider.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <memory>

namespace datatest {

using namespace servicestest;

// The test classes derive from it (and add Q_OBJECT themselves).
class DataTestBase : public QObject {
protected:
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<FixtureSchool> m_school;
    std::shared_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<state::ProviderContainer> m_container;
    QStringList m_log; // request log lines since the last clearLog()

    void startServer() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = std::make_unique<FixtureSchool>(*m_server);
        m_server->backend().setLogSink([this](const QString& line) { m_log.append(line); });
    }
    void startClient() {
        m_client = clientFor(*m_server);
        m_container = std::make_unique<state::ProviderContainer>();
        m_container->setState(supabaseClientProvider, m_client);
    }
    void stopClient() {
        m_container.reset();
        m_client.reset();
    }

    SupabaseDataService service() { return SupabaseDataService(*m_client); }
    void signInAs(const testsupport::SeededUser& user) {
        await(m_client->auth().signInWithPassword(user.email, user.password));
    }
    template <typename P> auto value(const P& provider) { return await(m_container->future(provider)); }

    void clearLog() { m_log.clear(); }
    // Log lines of data API calls with that method on that table.
    int requests(const QString& method, const QString& table) const {
        const QRegularExpression pattern(u"\\b%1 /rest/v1/%2(\\?|\\s|$)"_s.arg(method, table));
        int count = 0;
        for (const auto& line : m_log)
            if (pattern.match(line).hasMatch()) ++count;
        return count;
    }
};

// Runs the task and hands back its error (none when it succeeded).
inline std::exception_ptr errorOf(QCoro::Task<>&& task) {
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

inline QString messageOf(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return u"?"_s;
}

} // namespace datatest
