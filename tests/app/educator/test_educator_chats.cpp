// The educator's chat hub against the in-process server: its three sections, the family groups and their
// search, the rooms its cards open (a message sent in the school-wide chat reaches the server), and the
// optional tour that closes the page when it ends.

#include "educator_fixture.h"
#include "recording_speech_engine.h"
#include "screens/educator/educator_chats_screen.h"
#include "screens/shared/chat/chat_composer.h"
#include "screens/shared/chat/chat_room_screen.h"
#include "server_test.h"
#include "test_registry.h"
#include "tour_lookup.h"
#include "widgets/async_body.h"
#include "widgets/premium_card.h"
#include "widgets/text_field.h"
#include "widgets/tour_overlay.h"
#include "widgets/tour_step_card.h"
#include "widgets/tutorial_session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace educatortest;

// Every test opens its own harness on the server seeded once in initTestCase. hub waits until both
// async sections have loaded, and openRoom clicks a card and waits for the chat room to become the
// current page.
class EducatorChatsTest : public testsupport::ServerTest {
    Q_OBJECT

    EducatorChatsScreen* hub(testsupport::ScreenHarness& desk, bool tour = false) {
        auto* page = desk.show<EducatorChatsScreen>(
            [tour](const ScreenContext& c) -> QWidget* { return new EducatorChatsScreen(c, tour); });
        // QTRY_VERIFY returns from the enclosing function on failure, which only works in a
        // function returning void. Wrapping the checks in a lambda that runs at once lets hub
        // still return the page.
        [&] {
            QTRY_VERIFY(page->classSection()->state() != AsyncBody::State::loading);
            QTRY_VERIFY(page->familySection()->state() != AsyncBody::State::loading);
        }();
        return page;
    }
    // Returns nullptr when no card has that name or no ChatRoomScreen appears within qWaitFor's
    // default timeout. Callers check the result with QVERIFY.
    ChatRoomScreen* openRoom(testsupport::ScreenHarness& desk, EducatorChatsScreen* page,
                             const QString& card) {
        auto* entry = named<PremiumCard>(page, card);
        if (!entry) return nullptr;
        Q_EMIT entry->clicked();
        ChatRoomScreen* room = nullptr;
        // The predicate stores the page while it tests it, so the room found is the one returned.
        if (!QTest::qWaitFor([&] { return (room = desk.page<ChatRoomScreen>()); })) return nullptr;
        return room;
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        // Two children in class A join the fixture's Rossi child. Marta's row leaves the sex at
        // childRow's default.
        m_server->seed(u"children"_s,
                       QJsonArray{childRow(u"k_marta"_s, m_school->schoolId, m_school->parent.id,
                                           m_school->classA, u"Marta"_s, u"Bianchi"_s),
                                  childRow(u"k_luca"_s, m_school->schoolId, m_school->parent.id,
                                           m_school->classA, u"Luca"_s, u"Rossi"_s, u"M"_s)});
    }

    void sectionsAndFamilyGroups() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* page = hub(desk);
        QCOMPARE(texts(page, u"pageTitleLabel"_s), QStringList{u"Messaggi e Chat"_s});
        QVERIFY(named<PremiumCard>(page, u"Chat Globale Scuola"_s));
        QVERIFY(named<PremiumCard>(page, u"Sezione Sezione A"_s));
        QCOMPARE(texts(page, u"familyGroupHeading"_s), QStringList{u"FAMIGLIE DELLA SEZIONE SEZIONE A"_s});
        // Two Rossi children of one class: one private chat each, told apart by the first name.
        QStringList families;
        // Only visible cards count, because cards that are filtered out stay as hidden children of
        // the page.
        for (auto* card : page->findChildren<PremiumCard*>(u"familyChatCard"_s))
            if (card->isVisibleTo(page)) families.append(card->accessibleName());
        // Sorted because the hub's card order is not what this test checks.
        QCOMPARE(testsupport::sorted(families),
                 (QStringList{u"Famiglia Bianchi (Marta)"_s, u"Famiglia Rossi (Anna)"_s,
                              u"Famiglia Rossi (Luca)"_s}));
    }

    void searchNarrowsTheFamilies_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("notes");
        // Matching ignores case, so "ROSSI" finds both Rossi cards.
        QTest::newRow("capitals find a mixed-case name")
            << u"ROSSI"_s << QStringList{u"Famiglia Rossi (Anna)"_s, u"Famiglia Rossi (Luca)"_s}
            << QStringList{};
        // Matching works on any part of the name: "art" is inside "Marta".
        QTest::newRow("part of a first name")
            << u"art"_s << QStringList{u"Famiglia Bianchi (Marta)"_s} << QStringList{};
        // The typed text is not trimmed, so a leading blank matches no card and shows the
        // no-results note.
        QTest::newRow("a leading blank")
            << u" rossi"_s << QStringList{} << QStringList{u"Nessun risultato trovato."_s};
    }
    void searchNarrowsTheFamilies() {
        QFETCH(QString, typed);
        QFETCH(QStringList, families);
        QFETCH(QStringList, notes);
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* page = hub(desk);
        // The clear button shows only while the field holds text.
        QVERIFY(!page->searchField()->clearButton()->isVisible());
        QTest::keyClicks(page->searchField()->lineEdit(), typed);
        const auto shown = [page] {
            QStringList names;
            for (auto* card : page->findChildren<PremiumCard*>(u"familyChatCard"_s))
                if (card->isVisibleTo(page)) names.append(card->accessibleName());
            names.sort();
            return names;
        };
        QTRY_COMPARE(shown(), families);
        QTRY_COMPARE(texts(page, u"noResultsLabel"_s), notes);
        // The school-wide and class chats are never filtered.
        QVERIFY(named<PremiumCard>(page, u"Sezione Sezione A"_s));
        QVERIFY(page->searchField()->clearButton()->isVisible());
        QTest::mouseClick(page->searchField()->clearButton(), Qt::LeftButton);
        // Clearing the field brings back all three family cards.
        QTRY_COMPARE(shown().size(), 3);
    }

    void educatorWithoutClasses() {
        // An educator with no class links: both class-based sections show their notes, while the
        // school-wide card still appears.
        testsupport::ScreenHarness desk(*m_server, m_school->idleEducator);
        auto* page = hub(desk);
        QCOMPARE(texts(page, u"noClassesLabel"_s), QStringList{u"Non hai ancora sezioni assegnate."_s});
        QCOMPARE(texts(page, u"noFamiliesLabel"_s),
                 QStringList{u"Nessuna famiglia iscritta nelle tue sezioni."_s});
        QVERIFY(named<PremiumCard>(page, u"Chat Globale Scuola"_s));
    }

    void cardsOpenTheirRooms_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("title");
        // The scope is carried as an int in the data columns and compared as an int. The school
        // chat has no target, and value_or turns that into an empty string below.
        QTest::newRow("school") << u"Chat Globale Scuola"_s << int(ChatScope::global) << QString()
                                << u"Chat Globale Scuola"_s;
        QTest::newRow("class") << u"Sezione Sezione A"_s << int(ChatScope::classGroup) << u"class_a"_s
                               << u"Sezione Sezione A"_s;
        // A family room's target is the child id, and its title is the shortened family name, not
        // the card's text.
        QTest::newRow("family") << u"Famiglia Rossi (Luca)"_s << int(ChatScope::family) << u"k_luca"_s
                                << u"Fam. Rossi"_s;
    }
    void cardsOpenTheirRooms() {
        QFETCH(QString, card);
        QFETCH(int, scope);
        QFETCH(QString, target);
        QFETCH(QString, title);
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* room = openRoom(desk, hub(desk), card);
        QVERIFY(room);
        QCOMPARE(int(room->scope()), scope);
        QCOMPARE(room->targetId().value_or(QString()), target);
        QCOMPARE(room->title(), title);
        QVERIFY(!room->isReadOnly());
    }

    void messageInTheSchoolChatReachesTheServer() {
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* room = openRoom(desk, hub(desk), u"Chat Globale Scuola"_s);
        QVERIFY(room);
        // Waits until the room has finished loading, either empty or with messages, before typing.
        // Without this the send could run while the room is still loading.
        QTRY_VERIFY(room->area() == ChatRoomScreen::Area::empty ||
                    room->area() == ChatRoomScreen::Area::messages);
        room->composer()->setText(u"Domani gita al parco"_s);
        QTest::mouseClick(room->composer()->sendButton(), Qt::LeftButton);
        // Scans the server's table for the message text. It is called on every poll, so each check
        // sees the latest rows.
        const auto sent = [this] {
            for (const auto& row : m_server->rows(u"chat_messages"_s))
                if (row.toObject().value(u"content"_s).toString() == u"Domani gita al parco"_s)
                    return row.toObject();
            return QJsonObject();
        };
        QTRY_VERIFY(!sent().isEmpty());
        QCOMPARE(sent().value(u"scope"_s).toString(), u"GLOBAL"_s);
        QCOMPARE(sent().value(u"sender_id"_s).toString(), m_school->educator.id);
    }

    void tourEndsByClosingThePage() {
        auto speech = std::make_shared<RecordingSpeechEngine>();
        TutorialSession::setSpeechEngine(speech);
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        // A QPointer, because the tour's end deletes the page and the test must see it become
        // null.
        QPointer<EducatorChatsScreen> page = hub(desk, true);
        const QStringList titles{u"🌍 Chat Globale"_s, u"👥 Chat di Sezione"_s};
        for (int step = 0; step < titles.size(); ++step) {
            TourOverlay* overlay = nullptr;
            // Each step waits for the overlay to exist, take focus and reach that index before its
            // card is read.
            QTRY_VERIFY(page && (overlay = testsupport::tourOverlay(page)) && overlay->isFocused() &&
                        overlay->currentIndex() == step);
            QCOMPARE(qobject_cast<TourStepCard*>(overlay->card())->title(), titles.at(step));
            // Each step speaks one sentence, so after step n, n + 1 sentences have been recorded.
            QTRY_COMPARE(speech->spoken().size(), step + 1);
            QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
        }
        // After the last step the page leaves for "/home" and is destroyed, and the last sentence
        // spoken is the completion sentence.
        QTRY_COMPARE(desk.location(), u"/home"_s);
        QTRY_VERIFY(!page);
        QTRY_COMPARE(speech->spoken().last(), TutorialSession::completionSentence);
    }
};

PIMBROOK_TEST_CLASS(EducatorChatsTest)
#include "test_educator_chats.moc"
