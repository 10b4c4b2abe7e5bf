// The parent's chat hub against the in-process server: the chats of each child (with and without a class),
// the red dots from the live unread counters, the rooms the cards open, and a failed children load.

#include "refusing_front.h"
#include "screen_harness.h"
#include "screens/parent/parent_chats_screen.h"
#include "screens/shared/chat/chat_hub_tile.h"
#include "screens/shared/chat/chat_room_screen.h"
#include "server_test.h"
#include "test_registry.h"
#include "widgets/async_body.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Lia's child id. initTestCase seeds her without a class.
const QString lia = u"k_lia"_s;

// Builds a chat_messages row whose content is always "Ciao". An empty target becomes JSON null, as
// school-wide rows need. readBy defaults to empty, meaning no one has read the message.
QJsonObject messageRow(const QString& id, const QString& school, const QString& sender, const QString& scope,
                       const QString& target, const QStringList& readBy = {}) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"sender_id"_s, sender},
            {u"content"_s, u"Ciao"_s},
            {u"scope"_s, scope},
            {u"target_id"_s, target.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(target)},
            {u"read_by"_s, QJsonArray::fromStringList(readBy)}};
}

// The page read top to bottom: headings as they are, chats as "title" with " •" when a dot shows.
QStringList reading(const QWidget* page) {
    // Children are visited in findChildren order. Widgets hidden in the window are skipped, and
    // only tiles and section headings are kept.
    QStringList lines;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(page->window())) continue;
        if (auto* tile = qobject_cast<ChatHubTile*>(widget))
            lines.append(tile->title() + (tile->hasUnreadDot() ? u" •"_s : QString()));
        else if (widget->objectName() == u"sectionHeadingLabel"_s)
            lines.append(qobject_cast<QLabel*>(widget)->text());
    }
    return lines;
}

} // namespace

// Derives from ServerTest, which supplies m_server and m_school once startServer has run.
class ParentChatsTest : public testsupport::ServerTest {
    Q_OBJECT

    ParentChatsScreen* hub(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<ParentChatsScreen>();
        // QTRY_VERIFY returns from the enclosing function when it fails. Wrapping it in a void
        // lambda lets it run inside a method that returns a pointer.
        [&] { QTRY_VERIFY(page->childrenSection()->state() != AsyncBody::State::loading); }();
        return page;
    }

private Q_SLOTS:
    void initTestCase() {
        // The server has to be running before Lia can be seeded.
        startServer();
        // Anna (class A) is the fixture's; Lia has no class yet.
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, lia},
                                                             {u"school_id"_s, m_school->schoolId},
                                                             {u"parent_id"_s, m_school->parent.id},
                                                             {u"first_name"_s, u"Lia"_s},
                                                             {u"last_name"_s, u"Rossi"_s}}});
    }
    void init() {
        // Empties chat_messages before each test, so the dots come only from that test's rows.
        m_server->send("DELETE", u"/rest/v1/chat_messages?id=not.is.null"_s,
                       {{"apikey", m_server->serviceKey().toLatin1()},
                        {"authorization", "Bearer " + m_server->serviceKey().toLatin1()}});
    }

    void chatsByChildWithTheirDots() {
        const QString school = m_school->schoolId;
        // m1 (school-wide) and m2 (class parents) are unread by the parent, so they should light
        // dots. m3 and m4 must not.
        m_server->seed(
            u"chat_messages"_s,
            QJsonArray{
                messageRow(u"m1"_s, school, m_school->admin.id, u"GLOBAL"_s, {}),
                messageRow(u"m2"_s, school, m_school->educator.id, u"CLASS_PARENTS"_s, m_school->classA),
                // Read already, and the parent's own message: neither makes a dot.
                messageRow(u"m3"_s, school, m_school->educator.id, u"FAMILY"_s, m_school->anna,
                           {m_school->parent.id}),
                messageRow(u"m4"_s, school, m_school->parent.id, u"FAMILY"_s, lia),
            });
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        auto* page = hub(desk);
        // The school-wide chat comes first, then a heading and cards for each child. Anna, who has
        // a class, gets three cards; Lia, with no class, gets only the private one.
        const QStringList expected{u"Chat Globale Scuola •"_s, u"CHAT DI ANNA"_s,
                                   u"Bacheca di Sezione"_s,    u"Chat Genitori di Sezione •"_s,
                                   u"Chat Privata"_s,          u"CHAT DI LIA"_s,
                                   u"Chat Privata"_s};
        QTRY_COMPARE(reading(page), expected);

        // A message arriving while the page is shown lights Lia's private chat alone.
        m_server->seed(u"chat_messages"_s,
                       QJsonArray{messageRow(u"m5"_s, school, m_school->educator.id, u"FAMILY"_s, lia)});
        QStringList withLia = expected;
        withLia.last() = u"Chat Privata •"_s;
        QTRY_COMPARE(reading(page), withLia);
    }

    void cardsOpenTheirRooms_data() {
        // Five cards are shown: school-wide, class board, class parents, Anna's private chat and
        // Lia's private chat.
        QTest::addColumn<int>("index"); // among the page's chat cards, top to bottom
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("school") << 0 << int(ChatScope::global) << QString() << u"Chat Globale Scuola"_s
                                << true;
        QTest::newRow("class board") << 1 << int(ChatScope::classGroup) << m_school->classA
                                     << u"Bacheca di Sezione"_s << true;
        QTest::newRow("class parents")
            << 2 << int(ChatScope::classParents) << m_school->classA << u"Chat Genitori"_s << false;
        QTest::newRow("Anna's family")
            << 3 << int(ChatScope::family) << m_school->anna << u"Chat Privata"_s << false;
        QTest::newRow("Lia's family") << 4 << int(ChatScope::family) << lia << u"Chat Privata"_s << false;
    }
    void cardsOpenTheirRooms() {
        QFETCH(int, index);
        QFETCH(int, scope);
        QFETCH(QString, target);
        QFETCH(QString, title);
        QFETCH(bool, readOnly);
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        auto* page = hub(desk);
        // Collects the visible cards on each call, so the count can be polled until the children's
        // cards have loaded.
        const auto shownCards = [page] {
            QList<ChatHubTile*> cards;
            for (ChatHubTile* card : page->findChildren<ChatHubTile*>())
                if (card->isVisibleTo(page)) cards.append(card);
            return cards;
        };
        QTRY_COMPARE(shownCards().size(), 5);
        const QList<ChatHubTile*> cards = shownCards();
        // Emits clicked directly instead of sending a mouse click.
        Q_EMIT cards.at(index)->clicked();
        ChatRoomScreen* room = nullptr;
        // The assignment inside QTRY is retried until the harness shows a room page.
        QTRY_VERIFY((room = desk.page<ChatRoomScreen>()));
        QCOMPARE(int(room->scope()), scope);
        // The school-wide room has no target. value_or turns it into an empty string to match the
        // row's QString().
        QCOMPARE(room->targetId().value_or(QString()), target);
        // The room's title need not match the card's. Here, the class parents room is "Chat
        // Genitori".
        QCOMPARE(room->title(), title);
        QCOMPARE(room->isReadOnly(), readOnly);
    }

    void parentWithoutChildren() {
        // A new parent with no children enrolled.
        const auto lonely = m_server->createUser(m_school->schoolId, u"PARENT"_s, u"nessuno@girasoli.it"_s);
        testsupport::ScreenHarness desk(*m_server, lonely);
        auto* page = hub(desk);
        // Only the school-wide card shows, with no child headings.
        QCOMPARE(reading(page), QStringList{u"Chat Globale Scuola"_s});
        auto* note = page->findChild<QLabel*>(u"noChildrenLabel"_s);
        QVERIFY(note && note->isVisibleTo(page));
        QCOMPARE(note->text(), u"Nessun bambino iscritto trovato."_s);
    }

    // The children fail to load: their section says why, the school-wide chat still opens.
    void failedChildrenLoadKeepsTheSchoolChat() {
        // The predicate picks only GET requests whose path ends in /children. Every other request,
        // including the messages, goes through.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "GET" && e.path.endsWith(u"/children"_s);
        });
        testsupport::ScreenHarness desk(front.client(m_school->parent));
        auto* page = hub(desk);
        // hub waits only until the section stops loading, so by this point the state must be
        // error.
        QCOMPARE(page->childrenSection()->state(), AsyncBody::State::error);
        QVERIFY(!page->childrenSection()->errorText().isEmpty());
        QCOMPARE(reading(page), QStringList{u"Chat Globale Scuola"_s});
        // The first tile found is clicked, and the room it opens must be the school-wide one.
        Q_EMIT page->findChild<ChatHubTile*>()->clicked();
        ChatRoomScreen* room = nullptr;
        QTRY_VERIFY((room = desk.page<ChatRoomScreen>()));
        QCOMPARE(room->scope(), ChatScope::global);
    }
};

PIMBROOK_TEST_CLASS(ParentChatsTest)
#include "test_parent_chats.moc"
