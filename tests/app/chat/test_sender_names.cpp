// How senders are named above their messages, and when their profiles are read: only for messages
// in view, once per process after a success, again after a failure, and afresh after a sign-out.

#include "chat_fixture.h"
#include "screens/shared/chat/chat_message_list.h"
#include "screens/shared/chat/chat_message_model.h"
#include "services/data/sender_name_cache.h"
#include "services/data/sender_name_resolver.h"
#include "settle.h"
#include "test_registry.h"

#include <QScrollBar>

using namespace chattest;

namespace {

QString senderLine(const ChatRoomScreen* room, int row) {
    return room->model()->index(row).data(ChatMessageModel::SenderNameRole).toString();
}

} // namespace

class SenderNameTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<School> m_school;
    QStringList m_log;

    // Reads of `profiles` since the log was last cleared (the desks read their own profile before).
    int profileReads() const {
        int count = 0;
        for (const QString& line : m_log)
            if (line.startsWith(u"GET /rest/v1/profiles?"_s)) ++count;
        return count;
    }
    void post(const QString& senderId, const QString& text, ChatScope scope = ChatScope::global,
              const std::optional<QString>& target = std::nullopt) {
        m_server->seed(u"chat_messages"_s, QJsonArray{m_school->messageRow(senderId, scope, target, text)});
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_server->setLogSink([this](const QString& line) { m_log.append(line); });
        m_school = std::make_unique<School>(*m_server);
    }
    void init() {
        m_server->send("DELETE", u"/rest/v1/chat_messages?id=not.is.null"_s,
                       {{"apikey", m_server->serviceKey().toLatin1()},
                        {"authorization", "Bearer " + m_server->serviceKey().toLatin1()}});
        SenderNameCache::instance().clear();
    }

    void othersAreNamedFromTheirProfileAndOwnMessagesHaveNoSenderLine() {
        const auto male = m_server->createUser(m_school->schoolId, u"EDUCATOR"_s, u"marco@margherite.it"_s,
                                               u"password123"_s, true, {{u"gender"_s, u"m"_s}});
        post(male.id, u"Buongiorno a tutti"_s);
        post(m_school->admin.id, u"Domani scuola chiusa"_s);
        post(m_school->parent.id, u"Ricevuto"_s);
        Desk desk(*m_server, m_school->parent);
        m_log.clear();
        ChatRoomScreen* room = desk.open(ChatScope::global, std::nullopt, true);
        QVERIFY(room);
        QTRY_COMPARE(senderLine(room, 0), u"Test Educator (Educatore)"_s);
        QTRY_COMPARE(senderLine(room, 1), u"Test Admin (Scuola)"_s);
        QVERIFY(!room->model()->index(2).data(ChatMessageModel::SenderNameRole).isValid());
        QCOMPARE(profileReads(), 2);
        QCOMPARE(SenderNameCache::instance().find(m_school->admin.id),
                 std::optional(u"Test Admin (Scuola)"_s));
    }

    void aKnownSenderIsNamedAtOnceWithoutReadingAgain() {
        post(m_school->admin.id, u"Avviso"_s);
        Desk desk(*m_server, m_school->educator);
        m_log.clear();
        ChatRoomScreen* first = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(first);
        QTRY_COMPARE(senderLine(first, 0), u"Test Admin (Scuola)"_s);
        desk.close();

        ChatRoomScreen* second = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(second);
        QCOMPARE(senderLine(second, 0), u"Test Admin (Scuola)"_s); // before anything could be read
        testsupport::settle(*m_server);
        QCOMPARE(profileReads(), 1);
    }

    void aMissingProfileShowsMittenteAndIsReadAgainByALaterPage() {
        const QString ghost = u"00000000-0000-4000-8000-00000000dead"_s;
        post(ghost, u"Messaggio di un account rimosso"_s);
        Desk desk(*m_server, m_school->educator);
        m_log.clear();
        ChatRoomScreen* first = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(first);
        QCOMPARE(senderLine(first, 0), SenderNameResolver::pendingText);
        QTRY_COMPARE(senderLine(first, 0), SenderNameResolver::failedText);
        testsupport::settle(*m_server); // repaints of the same page do not read again
        QCOMPARE(profileReads(), 1);
        QVERIFY(!SenderNameCache::instance().find(ghost));
        desk.close();

        ChatRoomScreen* second = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(second);
        QTRY_COMPARE(senderLine(second, 0), SenderNameResolver::failedText);
        QCOMPARE(profileReads(), 2);
    }

    void aReplyAfterThePageClosedStoresNothing() {
        post(m_school->admin.id, u"Avviso"_s);
        Desk desk(*m_server, m_school->educator);
        ChatRoomScreen* room = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(room);
        QTRY_VERIFY(room->senderNames()->isReading(m_school->admin.id));
        desk.close();
        testsupport::settle(*m_server);
        QVERIFY(!SenderNameCache::instance().find(m_school->admin.id));
    }

    void signingOutForgetsTheNames() {
        post(m_school->admin.id, u"Avviso"_s);
        Desk desk(*m_server, m_school->educator);
        ChatRoomScreen* room = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(room);
        QTRY_VERIFY(SenderNameCache::instance().find(m_school->admin.id));
        desk.close();

        await(desk.client().auth().signOut());
        QCOMPARE(SenderNameCache::instance().size(), 0);

        // The next account reads the names itself.
        await(desk.client().auth().signInWithPassword(m_school->parent.email, m_school->parent.password));
        QTRY_COMPARE(await(desk.container().future(currentUserProfileProvider))->id, m_school->parent.id);
        m_log.clear();
        room = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(room);
        QTRY_COMPARE(senderLine(room, 0), u"Test Admin (Scuola)"_s);
        QCOMPARE(profileReads(), 1);
    }

    // Hundreds of messages: the list opens at its newest page, only senders scrolled into view are read,
    // scrolling to the top reads the older pages, and new messages keep the view at the bottom only while
    // the user is there.
    void onlySendersInViewAreReadAndTheListFollowsTheBottom() {
        QJsonArray older;
        for (int i = 0; i < 150; ++i)
            older.append(m_school->messageRow(m_school->admin.id, ChatScope::global, std::nullopt,
                                              u"Avviso %1"_s.arg(i)));
        m_server->seed(u"chat_messages"_s, older);
        QTest::qWait(20); // the newer batch gets a later time
        QJsonArray newer;
        for (int i = 0; i < 150; ++i)
            newer.append(m_school->messageRow(m_school->educator.id, ChatScope::global, std::nullopt,
                                              u"Mio messaggio %1"_s.arg(i)));
        m_server->seed(u"chat_messages"_s, newer);

        Desk desk(*m_server, m_school->educator);
        m_log.clear();
        ChatRoomScreen* room = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(room);
        const int page = SupabaseDataService::chatPageSize;
        QCOMPARE(room->model()->rowCount(), page); // the newest page: own messages only
        QScrollBar* bar = room->messageList()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && bar->value() == bar->maximum());
        testsupport::settle(*m_server);
        QCOMPARE(profileReads(), 0);
        QVERIFY(!room->senderNames()->isReading(m_school->admin.id));

        // While at the bottom, a new message keeps the view there.
        post(m_school->educator.id, u"Ultimo"_s);
        QTRY_COMPARE(room->model()->rowCount(), page + 1);
        QTRY_VERIFY(bar->value() == bar->maximum());

        // Each time the view reaches the top, the page before it is put above, until the first message.
        while (!room->heldAll()) {
            const int held = room->model()->rowCount();
            bar->setValue(0);
            QTRY_VERIFY(room->model()->rowCount() > held || room->heldAll());
            QVERIFY(room->model()->rowCount() == held || bar->value() > 0); // the view kept its place
        }
        QCOMPARE(room->model()->rowCount(), 301);
        QCOMPARE(room->model()->index(0).data().toString(), u"Avviso 0"_s);
        bar->setValue(0);
        QTRY_COMPARE(senderLine(room, 0), u"Test Admin (Scuola)"_s);
        QCOMPARE(profileReads(), 1);

        // Scrolled up, the view stays where the user put it.
        post(m_school->admin.id, u"Nuovo avviso"_s);
        QTRY_COMPARE(room->model()->rowCount(), 302);
        testsupport::letNothingHappen();
        QCOMPARE(bar->value(), 0);
        QVERIFY(!room->messageList()->isFollowingBottom());
    }
};

PIMBROOK_TEST_CLASS(SenderNameTest)
#include "test_sender_names.moc"
