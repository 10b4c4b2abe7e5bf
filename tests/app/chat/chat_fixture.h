#pragma once

// A school on the in-process server and "desks": a desktop each, with its own client, state container
// and a window showing a router, on which chat rooms are pushed as the chat hubs do.
//
// School "Margherite": class A with Anna; an administrator, an educator of class A, Anna's parent.

#include "await_task.h"
#include "models/chat_message.h"
#include "router/router.h"
#include "router/router_view.h"
#include "screen_harness.h"
#include "screens/shared/chat/chat_message_model.h"
#include "screens/shared/chat/chat_room_screen.h"
#include "services/platform/backend_client.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "supabase/memory_session_store.h"
#include "supabase/supabase_client.h"
#include "test_server.h"
#include "widgets/snackbar.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace chattest {

using namespace Qt::StringLiterals;

using testsupport::await;

struct School {
    QString schoolId, classA = u"class_a"_s, anna = u"child_anna"_s;
    testsupport::SeededUser admin, educator, parent;

    explicit School(testsupport::TestServer& server) {
        schoolId = server.createSchool(u"Margherite"_s, u"school_margherite"_s);
        admin = server.createUser(schoolId, u"ADMIN"_s, u"admin@margherite.it"_s);
        educator = server.createUser(schoolId, u"EDUCATOR"_s, u"edu@margherite.it"_s);
        parent = server.createUser(schoolId, u"PARENT"_s, u"parent@margherite.it"_s);
        server.seed(u"school_classes"_s, QJsonArray{QJsonObject{{u"id"_s, classA},
                                                                {u"school_id"_s, schoolId},
                                                                {u"name"_s, u"Sezione A"_s},
                                                                {u"color"_s, -11751600}}});
        server.seed(u"educator_classes"_s,
                    QJsonArray{QJsonObject{{u"educator_id"_s, educator.id}, {u"class_id"_s, classA}}});
        server.seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, anna},
                                                          {u"school_id"_s, schoolId},
                                                          {u"parent_id"_s, parent.id},
                                                          {u"first_name"_s, u"Anna"_s},
                                                          {u"last_name"_s, u"Bianchi"_s},
                                                          {u"assigned_class_id"_s, classA}}});
    }

    // A `chat_messages` row as the backend stores it (its time is the server's now).
    QJsonObject messageRow(const QString& senderId, ChatScope scope, const std::optional<QString>& target,
                           const QString& content, const QStringList& readBy = {}) const {
        return {{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                {u"school_id"_s, schoolId},
                {u"sender_id"_s, senderId},
                {u"scope"_s, storedName(scope)},
                {u"target_id"_s, target ? QJsonValue(*target) : QJsonValue(QJsonValue::Null)},
                {u"content"_s, content},
                {u"read_by"_s, QJsonArray::fromStringList(readBy)}};
    }
};

// One desktop signed in as one user (tests/support/screen_harness.h), with a blank home page under the
// chat rooms it opens.
class Desk : public testsupport::ScreenHarness {
public:
    Desk(testsupport::TestServer& server, const testsupport::SeededUser& user)
        : ScreenHarness(server, user) {
        start();
    }
    // A desk over a signed-in client of the test's own (one reaching the server through a front).
    explicit Desk(std::shared_ptr<supabase::SupabaseClient> client)
        : ScreenHarness(std::move(client)) {
        start();
    }

    // Pushes a room as a hub does and waits until it shows its first list (or its empty text).
    ChatRoomScreen* open(ChatScope scope, std::optional<QString> target, bool readOnly = false,
                         const QString& title = u"Chat"_s) {
        auto task = ChatRoomScreen::push(context(), scope, std::move(target), title, readOnly);
        Q_UNUSED(task)
        ChatRoomScreen* room = nullptr;
        if (!QTest::qWaitFor([&] { return (room = page<ChatRoomScreen>()); })) return nullptr;
        // Every change of the room's rows is checked against the item model contract as it happens.
        new QAbstractItemModelTester(room->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     room);
        const bool listed = QTest::qWaitFor([room] {
            return room->area() == ChatRoomScreen::Area::messages ||
                   room->area() == ChatRoomScreen::Area::empty;
        });
        return listed ? room : nullptr;
    }
    using ScreenHarness::open;

    void close() {
        router().pop();
        if (!QTest::qWaitFor([this] { return !page<ChatRoomScreen>(); }))
            qWarning("the chat room did not close");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList snackbars() { return messages(); }

private:
    void start() {
        // The profile is known before any room opens, as it is in the workspaces.
        const auto profile = await(container().future(currentUserProfileProvider));
        if (!profile) qFatal("no profile for the desk's user");
        open({}, u"/home"_s, {u"/home"_s});
    }
};

} // namespace chattest
