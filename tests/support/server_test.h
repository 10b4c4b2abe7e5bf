#pragma once

// The base of the tests that talk to the in-process server: the shared school, a fresh client and state
// container per test function, the server's request log, and what storage serves.
//
//   class FeeDataTest : public testsupport::ServerTest {
//       Q_OBJECT
//   private Q_SLOTS:
//       void initTestCase() { startServer(); }
//       void init() { newClient(); }
//       void cleanup() { dropClient(); }
//       void fees() { signInAs(m_school->parent); QCOMPARE(value(supabaseSchoolFeesProvider).size(), 0); }
//   };

#include "core/wall_clock.h"
#include "school_fixture.h"
#include "services/providers/providers.h"
#include "state/provider.h"
#include "utils/clock.h"

#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QTimeZone>
#include <exception>
#include <memory>

namespace testsupport {

// The app under test runs on a computer of the school: a moment of its clock (local time, whatever the
// zone of the machine running the tests) is that wall time in the school's zone, Europe/Rome.
inline QDateTime atTheSchool(const QDateTime& local) {
    if (local.timeSpec() != Qt::LocalTime) return local;
    return QDateTime(local.date(), local.time(), QTimeZone(QByteArrayLiteral("Europe/Rome")));
}

// The test classes derive from it and add Q_OBJECT themselves.
class ServerTest : public QObject {
protected:
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<FixtureSchool> m_school;
    std::shared_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<state::ProviderContainer> m_container;
    QStringList m_log; // request log lines since the last clearLog()

    void startServer() {
        m_server = std::make_unique<TestServer>();
        // The school's deadlines are the tests' clock.
        server::setWallClock([] { return atTheSchool(Clock::now()); });
        m_school = std::make_unique<FixtureSchool>(*m_server);
        m_server->setLogSink([this](const QString& line) { m_log.append(line); });
    }
    // A new client, signed in as nobody, and a new container holding it.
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
        server::setWallClock([] { return atTheSchool(Clock::now()); });
    }
    // The server's clock apart from the app's: a computer whose clock is wrong. Until dropClient().
    void setServerNow(const QDateTime& moment) {
        server::setWallClock([moment] { return atTheSchool(moment); });
    }

    SupabaseDataService service() const { return SupabaseDataService(*m_client); }
    void signInAs(const SeededUser& user) {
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

    // What a public address serves, fetched without any key as a browser would.
    HttpReply fetchPublic(const QString& address) {
        const QString base = m_server->url().toString();
        if (!address.startsWith(base)) qFatal("address of another server: %s", qPrintable(address));
        return m_server->send("GET", address.mid(base.size()));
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

// The error's own text, to compare with what the backend or a service said.
inline QString messageOf(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return u"?"_s;
}

} // namespace testsupport
