#pragma once

// Two people at once against one server: the test's own client and another one, each signed in as someone,
// and a row read as the server stores it.

#include "server_test.h"
#include "services/data/supabase_data_service.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace testsupport {

class TwoClientsTest : public ServerTest {
protected:
    std::shared_ptr<supabase::SupabaseClient> m_other;

    SupabaseDataService other() const { return SupabaseDataService(*m_other); }
    void otherSignsInAs(const SeededUser& user) {
        m_other = clientFor(*m_server);
        await(m_other->auth().signInWithPassword(user.email, user.password));
    }
    // Both clients gone (a test's cleanup).
    void dropClients() {
        m_other.reset();
        dropClient();
    }
    QJsonObject row(const QString& table, const QString& id) {
        const QJsonArray rows = m_server->rows(table, QStringLiteral("id=eq.") + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
};

} // namespace testsupport
