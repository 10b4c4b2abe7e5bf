#pragma once

// Two people at once against one server: the test's own client and another one, each signed in as someone,
// and a row read as the server stores it.

#include "models/child_profile.h"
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
    // A child of the fixture's parent, Sofia Bianchi born on 3 May 2021, with `columns` over those; read
    // back as the client reads it.
    ChildProfile seedChildRow(const QString& id, const QJsonObject& columns = {}) {
        QJsonObject child{{u"id"_s, id},
                          {u"school_id"_s, m_school->schoolId},
                          {u"parent_id"_s, m_school->parent.id},
                          {u"first_name"_s, u"Sofia"_s},
                          {u"last_name"_s, u"Bianchi"_s},
                          {u"date_of_birth"_s, u"2021-05-03"_s},
                          {u"guardian_ids"_s, QJsonArray{m_school->parent.id}}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            child.insert(it.key(), it.value());
        m_server->seed(u"children"_s, QJsonArray{child});
        return ChildProfile::fromJson(row(u"children"_s, id));
    }
};

} // namespace testsupport
