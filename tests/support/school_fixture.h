#pragma once

// The school every app test shares on the in-process server, clients that talk to it, and awaiting a task
// while the server keeps answering.
//
// School "Girasoli": classes A and B; a class X of another school; an administrator; an educator linked
// to A and to X; an educator without links; a parent with Anna (class A); a parent with Bruno (no class);
// a delegate listed among Anna's guardians; and Carlo of the other school, in class X.

#include "await_task.h"
#include "record_ids.h"
#include "services/platform/backend_client.h"
#include "supabase/memory_session_store.h"
#include "supabase/supabase_client.h"
#include "test_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <memory>
#include <optional>

namespace testsupport {

using namespace Qt::StringLiterals;

// Runs the task to its end while the event loop (and so the server) keeps running, and rethrows its
// error: QCoro::waitFor alone would never return from a task that throws.
template <typename T> T await(QCoro::Task<T>&& task) {
    return awaitTask(std::move(task));
}

// A client of `server` reached at `address` (the server itself, or a front before it), signed in as `user`
// when given.
inline std::shared_ptr<supabase::SupabaseClient>
clientAt(const QUrl& address, TestServer& server, const std::optional<SeededUser>& user = std::nullopt) {
    auto client =
        createSupabaseClient(address, server.anonKey(), std::make_unique<supabase::MemorySessionStore>());
    if (user) await(client->auth().signInWithPassword(user->email, user->password));
    return client;
}
inline std::shared_ptr<supabase::SupabaseClient>
clientFor(TestServer& server, const std::optional<SeededUser>& user = std::nullopt) {
    return clientAt(server.url(), server, user);
}

struct FixtureSchool {
    QString schoolId, otherSchoolId;
    SeededUser admin, educator, idleEducator, parent, parentWithoutClass, delegate;
    QString classA = u"class_a"_s, classB = u"class_b"_s, classX = u"class_x"_s;
    QString anna = u"child_anna"_s, bruno = u"child_bruno"_s, carlo = u"child_carlo"_s;

    explicit FixtureSchool(TestServer& server) {
        schoolId = server.createSchool(u"Girasoli"_s, u"school_girasoli"_s);
        otherSchoolId = server.createSchool(u"Altrove"_s, u"school_altrove"_s);
        admin = server.createUser(schoolId, u"ADMIN"_s, u"admin@girasoli.it"_s);
        educator = server.createUser(schoolId, u"EDUCATOR"_s, u"edu@girasoli.it"_s);
        idleEducator = server.createUser(schoolId, u"EDUCATOR"_s, u"idle@girasoli.it"_s);
        parent = server.createUser(schoolId, u"PARENT"_s, u"parent@girasoli.it"_s);
        parentWithoutClass = server.createUser(schoolId, u"PARENT"_s, u"parent2@girasoli.it"_s);
        delegate = server.createUser(schoolId, u"DELEGATE"_s, u"delegate@girasoli.it"_s);
        const auto otherParent = server.createUser(otherSchoolId, u"PARENT"_s, u"parent@altrove.it"_s);

        server.seed(u"school_classes"_s, QJsonArray{classRow(classA, schoolId, u"Sezione A"_s),
                                                    classRow(classB, schoolId, u"Sezione B"_s),
                                                    classRow(classX, otherSchoolId, u"Sezione X"_s)});
        server.seed(u"educator_classes"_s, QJsonArray{link(educator.id, classX), link(educator.id, classA)});
        server.seed(
            u"children"_s,
            QJsonArray{childRow(anna, schoolId, parent.id, {parent.id, delegate.id}, classA, u"Anna"_s),
                       childRow(bruno, schoolId, parentWithoutClass.id, {}, {}, u"Bruno"_s),
                       childRow(carlo, otherSchoolId, otherParent.id, {}, classX, u"Carlo"_s)});
    }

    static QJsonObject classRow(const QString& id, const QString& school, const QString& name) {
        return {{u"id"_s, id}, {u"school_id"_s, school}, {u"name"_s, name}, {u"color"_s, -11751600}};
    }
    static QJsonObject link(const QString& educatorId, const QString& classId) {
        return {{u"educator_id"_s, educatorId}, {u"class_id"_s, classId}};
    }
    static QJsonObject childRow(const QString& id, const QString& school, const QString& parentId,
                                const QStringList& guardians, const QString& classId, const QString& name) {
        QJsonObject row{{u"id"_s, id},
                        {u"school_id"_s, school},
                        {u"parent_id"_s, parentId},
                        {u"first_name"_s, name},
                        {u"last_name"_s, u"Rossi"_s}};
        if (!guardians.isEmpty()) row.insert(u"guardian_ids"_s, QJsonArray::fromStringList(guardians));
        if (!classId.isEmpty()) row.insert(u"assigned_class_id"_s, classId);
        return row;
    }
};

} // namespace testsupport
