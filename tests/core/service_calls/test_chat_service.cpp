// Chat messages over the in-process server's realtime channel: a chat room's live list and the unread
// counters.

#include "server_test.h"
#include "services/data/chat_message_stream.h"
#include "services/providers/chat_providers.h"
#include "test_registry.h"

using namespace testsupport;

using UnreadMap = QMap<QString, int>;

class ChatServiceTest : public ServerTest {
    Q_OBJECT

private:
    std::shared_ptr<supabase::SupabaseClient> m_sender; // a second desktop, signed in as another user

    ChatMessage message(const testsupport::SeededUser& from, ChatScope scope, std::optional<QString> target,
                        const QString& text, const QString& school = {}) const {
        ChatMessage m;
        m.id = ChatMessage::provisionalId(Clock::now().toMSecsSinceEpoch());
        m.schoolId = school.isEmpty() ? m_school->schoolId : school;
        m.senderId = from.id;
        m.scope = scope;
        m.targetId = std::move(target);
        m.content = text;
        m.createdAt = Clock::now();
        return m;
    }
    void sendAs(const testsupport::SeededUser& from, const ChatMessage& m) {
        await(m_sender->auth().signInWithPassword(from.email, from.password));
        await(SupabaseDataService(*m_sender).sendChatMessage(m));
    }
    static QStringList contents(const QList<ChatMessage>& messages) {
        QStringList texts;
        for (const auto& m : messages)
            texts.append(m.content);
        return texts;
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        newClient();
        m_sender = clientFor(*m_server);
        // Each test reads only what it sends: the messages of earlier tests are gone.
        m_server->send("DELETE", u"/rest/v1/chat_messages?id=not.is.null"_s,
                       {{"apikey", m_server->serviceKey().toLatin1()},
                        {"authorization", "Bearer " + m_server->serviceKey().toLatin1()}});
    }
    void cleanup() {
        m_sender.reset();
        dropClient();
    }

    void sentMessageGetsTheBackendsIdAndAnEmptyReadList() {
        sendAs(m_school->educator,
               message(m_school->educator, ChatScope::global, std::nullopt, u"Buongiorno"_s));
        const QJsonArray rows = m_server->rows(u"chat_messages"_s);
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QVERIFY(!row.value(u"id"_s).toString().startsWith(u"msg_"_s));
        QCOMPARE(row.value(u"read_by"_s), QJsonValue(QJsonArray()));
        QCOMPARE(row.value(u"target_id"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(row.value(u"scope"_s), QJsonValue(u"GLOBAL"_s));
    }

    void aSendRefusedByTheBackendReachesTheCaller() {
        await(m_sender->auth().signInWithPassword(m_school->delegate.email, m_school->delegate.password));
        QVERIFY_THROWS_EXCEPTION(supabase::PostgrestError,
                                 await(SupabaseDataService(*m_sender).sendChatMessage(message(
                                     m_school->delegate, ChatScope::family, m_school->anna, u"Posso?"_s))));
    }

    void roomListsItsChatOldestFirst() {
        signInAs(m_school->admin);
        std::unique_ptr<ChatMessageStream> room(
            service().streamChatMessages(m_school->schoolId, ChatScope::classGroup, m_school->classA));
        QList<ChatMessage> latest;
        int deliveries = 0;
        connect(room.get(), &ChatMessageStream::messagesChanged, this, [&](const QList<ChatMessage>& list) {
            latest = list;
            ++deliveries;
        });
        QTRY_VERIFY(deliveries > 0);
        QVERIFY(latest.isEmpty());

        sendAs(m_school->educator,
               message(m_school->educator, ChatScope::classGroup, m_school->classA, u"uno"_s));
        sendAs(m_school->admin,
               message(m_school->admin, ChatScope::classGroup, m_school->classB, u"classe B"_s));
        sendAs(m_school->admin,
               message(m_school->admin, ChatScope::classParents, m_school->classA, u"genitori"_s));
        sendAs(m_school->admin, message(m_school->admin, ChatScope::global, std::nullopt, u"tutti"_s));
        sendAs(m_school->admin, message(m_school->admin, ChatScope::classGroup, m_school->classA, u"due"_s));
        QTRY_COMPARE(contents(latest), (QStringList{u"uno"_s, u"due"_s}));
        QVERIFY(latest.first().createdAt <= latest.last().createdAt);
        QCOMPARE(latest.first().senderId, m_school->educator.id);
        QCOMPARE(latest.first().scope, ChatScope::classGroup);
    }

    void globalRoomExcludesTargetedRowsAndOtherSchools() {
        const auto otherAdmin =
            m_server->createUser(m_school->otherSchoolId, u"ADMIN"_s, u"chat-admin@altrove.it"_s);
        signInAs(m_school->admin);
        std::unique_ptr<ChatMessageStream> room(
            service().streamChatMessages(m_school->schoolId, ChatScope::global, std::nullopt));
        QStringList latest;
        connect(room.get(), &ChatMessageStream::messagesChanged, this,
                [&](const QList<ChatMessage>& list) { latest = contents(list); });

        sendAs(otherAdmin, message(otherAdmin, ChatScope::global, std::nullopt, u"altra scuola"_s,
                                   m_school->otherSchoolId));
        sendAs(m_school->admin,
               message(m_school->admin, ChatScope::global, m_school->classA, u"con destinatario"_s));
        sendAs(m_school->educator,
               message(m_school->educator, ChatScope::global, std::nullopt, u"a tutti"_s));
        QTRY_COMPARE(latest, QStringList{u"a tutti"_s});
    }

    void cutOffIsFixedWhenTheRoomOpens() {
        signInAs(m_school->parent);
        sendAs(m_school->admin, message(m_school->admin, ChatScope::global, std::nullopt, u"vecchio"_s));

        // A room opened 31 days later no longer lists the message…
        Clock::setNow(QDateTime::currentDateTime().addDays(31));
        std::unique_ptr<ChatMessageStream> late(
            service().streamChatMessages(m_school->schoolId, ChatScope::global, std::nullopt));
        QStringList lateList{u"not yet"_s};
        connect(late.get(), &ChatMessageStream::messagesChanged, this,
                [&](const QList<ChatMessage>& list) { lateList = contents(list); });
        QTRY_COMPARE(lateList, QStringList());

        // …while a room opened before keeps it, however far the clock moves meanwhile.
        Clock::reset();
        std::unique_ptr<ChatMessageStream> open(
            service().streamChatMessages(m_school->schoolId, ChatScope::global, std::nullopt));
        QStringList openList;
        connect(open.get(), &ChatMessageStream::messagesChanged, this,
                [&](const QList<ChatMessage>& list) { openList = contents(list); });
        QTRY_COMPARE(openList, QStringList{u"vecchio"_s});
        Clock::setNow(QDateTime::currentDateTime().addDays(40));
        sendAs(m_school->admin, message(m_school->admin, ChatScope::global, std::nullopt, u"nuovo"_s));
        QTRY_COMPARE(openList, (QStringList{u"vecchio"_s, u"nuovo"_s}));
        // The unread counters have no window: both count for the parent.
        QTRY_COMPARE(value(unreadChatMapProvider), (UnreadMap{{u"GLOBAL"_s, 2}}));
    }

    void unreadCountsFollowTheLiveRows() {
        signInAs(m_school->parent);
        std::optional<UnreadMap> counts;
        std::optional<bool> hasUnread;
        m_container->listen(unreadChatMapProvider, this, [&](const auto& v) {
            if (v.isData()) counts = v.value();
        });
        m_container->listen(hasUnreadChatsProvider, this, [&](const auto& v) {
            if (v.isData()) hasUnread = v.value();
        });
        QTRY_COMPARE(counts, UnreadMap());
        QTRY_COMPARE(hasUnread, false);

        sendAs(m_school->admin, message(m_school->admin, ChatScope::global, std::nullopt, u"a"_s));
        sendAs(m_school->admin, message(m_school->admin, ChatScope::classParents, m_school->classA, u"b"_s));
        sendAs(m_school->educator, message(m_school->educator, ChatScope::family, m_school->anna, u"c"_s));
        sendAs(m_school->educator, message(m_school->educator, ChatScope::family, m_school->anna, u"d"_s));
        // Never counted: the parent's own message, and chats the parent may not read.
        sendAs(m_school->parent, message(m_school->parent, ChatScope::family, m_school->anna, u"mio"_s));
        sendAs(m_school->admin,
               message(m_school->admin, ChatScope::classParents, m_school->classB, u"altra"_s));

        const UnreadMap expected{{u"GLOBAL"_s, 1},
                                 {u"CLASS_PARENTS_"_s + m_school->classA, 1},
                                 {u"FAMILY_"_s + m_school->anna, 2}};
        QTRY_COMPARE(counts, expected);
        QTRY_COMPARE(hasUnread, true);

        // Signing out empties the map.
        await(m_client->auth().signOut());
        QTRY_COMPARE(counts, UnreadMap());
        QTRY_COMPARE(hasUnread, false);
    }

    void demoModeHasNoUnreadChats() {
        signInAs(m_school->parent);
        sendAs(m_school->admin, message(m_school->admin, ChatScope::global, std::nullopt, u"demo"_s));
        m_container->setState(isDemoModeProvider, true);
        m_container->setState(demoRoleProvider, std::optional<UserRole>(UserRole::parent));
        QCOMPARE(value(unreadChatMapProvider), UnreadMap());
        QCOMPARE(value(hasUnreadChatsProvider), false);
    }
};

PIMBROOK_TEST_CLASS(ChatServiceTest)
#include "test_chat_service.moc"
