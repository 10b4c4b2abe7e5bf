// The chat room against the in-process server: live messages between two desks, the 30-day window,
// sending and its failures, and the read-only page.

#include "chat_fixture.h"
#include "frozen_front.h"
#include "screens/shared/chat/chat_composer.h"
#include "screens/shared/chat/chat_message_list.h"
#include "screens/shared/chat/chat_message_model.h"
#include "settle.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "widgets/app_ui.h"
#include "widgets/desktop_input.h"
#include "widgets/error_handler.h"
#include "widgets/modal_overlay.h"
#include "widgets/unsaved_input.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>
#include <QToolButton>

using namespace chattest;

namespace {

// Returns the content of each held message in model order, the form the QCOMPARE checks use.
QStringList contents(const ChatRoomScreen* room) {
    QStringList texts;
    for (const ChatMessage& message : room->model()->messages())
        texts.append(message.content);
    return texts;
}

// Reads IsOwnRole for one row: true when the model counts that message as written by this desk's
// user.
bool isOwn(const ChatRoomScreen* room, int row) {
    return room->model()->index(row).data(ChatMessageModel::IsOwnRole).toBool();
}

// Sets the composer text in one step instead of typing it, so no key handling runs and leading or
// trailing blanks are kept as given.
void type(ChatRoomScreen* room, const QString& text) {
    room->composer()->setText(text);
}

// Sends with a mouse click on the button, as a user does, rather than with Enter.
void pressSend(ChatRoomScreen* room) {
    QTest::mouseClick(room->composer()->sendButton(), Qt::LeftButton);
}

} // namespace

// All test functions share one server and one school fixture, both built once in initTestCase.
// init empties chat_messages before each function, and cleanup resets the clock after it. Together
// these ensure each test starts with no messages and the real time.
class ChatRoomTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    // Built from m_server. It is declared after it, so it is destroyed first.
    std::unique_ptr<School> m_school;

    // Counts the rows the server has stored, read directly from the table rather than through any
    // desk, so it also sees sends that no room lists.
    int storedMessages() { return int(m_server->rows(u"chat_messages"_s).size()); }

private Q_SLOTS:
    // Runs once before any test. desktop_input is installed before any widget is made, and the
    // server's log lines are swallowed by an empty sink.
    void initTestCase() {
        desktop_input::install();
        m_server = std::make_unique<testsupport::TestServer>();
        m_server->setLogSink([](const QString&) {});
        m_school = std::make_unique<School>(*m_server);
    }
    void init() {
        // Deletes every message with the service key, sent as both apikey and bearer token. The
        // filter id=not.is.null matches every row that has an id.
        m_server->send("DELETE", u"/rest/v1/chat_messages?id=not.is.null"_s,
                       {{"apikey", m_server->serviceKey().toLatin1()},
                        {"authorization", "Bearer " + m_server->serviceKey().toLatin1()}});
    }
    // Undoes any Clock::setNow, such as the one in the 30-day test, so the next test runs at the
    // real time.
    void cleanup() { Clock::reset(); }

    void educatorAndParentSeeEachOthersMessagesLive() {
        Desk educatorDesk(*m_server, m_school->educator);
        Desk parentDesk(*m_server, m_school->parent);
        // Both desks open the same family room for Anna, one signed in as the educator and one as
        // the parent.
        ChatRoomScreen* educator = educatorDesk.open(ChatScope::family, m_school->anna);
        ChatRoomScreen* parent = parentDesk.open(ChatScope::family, m_school->anna);
        QVERIFY(educator && parent);
        QCOMPARE(parent->areaText(), ChatRoomScreen::emptyText);

        // The padding is on purpose: what arrives must be the trimmed text.
        type(educator, u"  Anna ha mangiato tutto  "_s);
        pressSend(educator);
        QCOMPARE(educator->composer()->text(), QString()); // cleared before the insert returns
        // The parent never sends here, so the message can only reach the parent's list as a live
        // update. QTRY polls until it shows up.
        QTRY_COMPARE(contents(parent), QStringList{u"Anna ha mangiato tutto"_s});
        QTRY_COMPARE(contents(educator), QStringList{u"Anna ha mangiato tutto"_s});
        QCOMPARE(parent->area(), ChatRoomScreen::Area::messages);

        type(parent, u"Grazie!\nA domani"_s);
        pressSend(parent);
        QTRY_COMPARE(contents(educator), (QStringList{u"Anna ha mangiato tutto"_s, u"Grazie!\nA domani"_s}));
        QTRY_COMPARE(contents(parent).size(), 2);

        // Each desk counts its own messages as its own.
        QVERIFY(isOwn(educator, 0) && !isOwn(educator, 1));
        // Rows are in send order, so row 0 is the educator's and row 1 is the parent's, and each
        // desk marks only its own.
        QVERIFY(!isOwn(parent, 0) && isOwn(parent, 1));
        // The stored row carries the backend's id, not the provisional one, and nobody has read it.
        const QJsonArray rows = m_server->rows(u"chat_messages"_s);
        QCOMPARE(rows.size(), 2);
        for (const auto& row : rows) {
            // Provisional ids start with "msg_". A stored row must have been given an id by the
            // server instead.
            QVERIFY(!row[u"id"_s].toString().startsWith(u"msg_"_s));
            QCOMPARE(row[u"read_by"_s].toArray(), QJsonArray());
            QCOMPARE(row[u"target_id"_s].toString(), m_school->anna);
            QCOMPARE(row[u"school_id"_s].toString(), m_school->schoolId);
        }
        // Two short messages stand at the bottom of the list, the free space above them.
        QTRY_VERIFY(parent->messageList()->topGap() > 0);
    }

    // Messages are listed for 30 days after they were written, counted from when the page opens.
    void onlyTheLastThirtyDaysAreListed_data() {
        // The two rows sit on either side of the 30-day limit: 29 days keeps the seeded message,
        // and 31 drops it.
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("29 days later") << 29 << QStringList{u"Gita al parco"_s};
        QTest::newRow("31 days later") << 31 << QStringList{};
    }
    void onlyTheLastThirtyDaysAreListed() {
        QFETCH(int, daysLater);
        QFETCH(QStringList, listed);
        m_server->seed(u"chat_messages"_s,
                       QJsonArray{m_school->messageRow(m_school->admin.id, ChatScope::classGroup,
                                                       m_school->classA, u"Gita al parco"_s)});
        Desk desk(*m_server, m_school->educator);
        // The clock is moved before the room opens, because the window is counted from that
        // moment. At 31 days the seeded message falls outside it.
        Clock::setNow(QDateTime::currentDateTime().addDays(daysLater));
        ChatRoomScreen* room = desk.open(ChatScope::classGroup, m_school->classA);
        QVERIFY(room);
        QCOMPARE(contents(room), listed);
        // The empty-room text shows only when nothing is listed. Otherwise the area text is empty.
        QCOMPARE(room->areaText(), listed.isEmpty() ? ChatRoomScreen::emptyText : QString());
    }

    // A long history is read a page at a time: the newest page when the room opens, the page before it
    // when the list reaches its top, until the first message; other chats never travel.
    void aRoomOfFiveThousandMessagesReadsOnePageAtATime() {
        QJsonArray rows;
        // Seeds 5000 family messages for Anna. The contents run from "m0000" to "m4999",
        // zero-padded to four digits so any one page can be identified.
        for (int i = 0; i < 5000; ++i)
            rows.append(QJsonObject{{u"school_id"_s, m_school->schoolId},
                                    {u"sender_id"_s, m_school->educator.id},
                                    {u"content"_s, u"m%1"_s.arg(i, 4, 10, QChar(u'0'))},
                                    {u"scope"_s, u"FAMILY"_s},
                                    {u"target_id"_s, m_school->anna}});
        m_server->seed(u"chat_messages"_s, rows);
        // Reads the 100 newest rows for this room directly from the server, newest first. The id
        // check below passes only if two pages of chatPageSize make up exactly these rows.
        const QJsonArray newest = m_server->rows(
            u"chat_messages"_s,
            u"school_id=eq.%1&scope=eq.FAMILY&target_id=eq.%2&order=created_at.desc&limit=100"_s.arg(
                m_school->schoolId, m_school->anna));

        Desk parentDesk(*m_server, m_school->parent);
        ChatRoomScreen* room = parentDesk.open(ChatScope::family, m_school->anna);
        QVERIFY(room);
        const int page = SupabaseDataService::chatPageSize;
        // Opening the room loads one page, not the whole history.
        QCOMPARE(room->model()->rowCount(), page);
        // The newest stored message is the model's last, so the model is ordered oldest to newest.
        QCOMPARE(room->model()->messages().constLast().content,
                 newest.first().toObject().value(u"content"_s).toString());
        // With 5000 rows, one page cannot be the whole history.
        QVERIFY(!room->heldAll());

        // Blocks until the older page has arrived, as scrolling to the top would request.
        await(room->loadOlder());
        const QList<ChatMessage> held = room->model()->messages();
        QCOMPARE(held.size(), 2 * page);
        QSet<QString> ids;
        for (qsizetype i = 0; i < held.size(); ++i) {
            ids.insert(held.at(i).id);
            // Each createdAt is no earlier than the one before, including across the join between
            // the two pages.
            if (i > 0) QVERIFY(held.at(i - 1).createdAt <= held.at(i).createdAt);
        }
        QSet<QString> expected;
        for (const auto& row : newest)
            expected.insert(row.toObject().value(u"id"_s).toString());
        // Set equality with the newest rows proves the two pages neither overlap nor leave a gap.
        QCOMPARE(ids, expected);

        // A new message still arrives at the bottom, and the older pages stay.
        Desk educatorDesk(*m_server, m_school->educator);
        ChatRoomScreen* educator = educatorDesk.open(ChatScope::family, m_school->anna);
        QVERIFY(educator);
        type(educator, u"ultimo"_s);
        pressSend(educator);
        QTRY_COMPARE(room->model()->messages().constLast().content, u"ultimo"_s);
        // The live message is appended after both pages, and the count shows no page was dropped.
        QCOMPARE(room->model()->rowCount(), 2 * page + 1);
    }

    void blankTextAndSecondPressSendNothing() {
        Desk desk(*m_server, m_school->educator);
        // The school-wide chat has no target, hence std::nullopt.
        ChatRoomScreen* room = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(room);

        // Only spaces, tabs and line breaks: a send trims this to nothing, so the press is ignored
        // and the text stays.
        const QString blanks = u"   \n\t \n  "_s;
        type(room, blanks);
        pressSend(room);
        QCOMPARE(room->composer()->text(), blanks);

        // The composer is empty while the first insert runs, so a quick second press sends nothing.
        type(room, u"Riunione alle 17"_s);
        pressSend(room);
        // The first press has already emptied the composer, so this one finds nothing to send.
        pressSend(room);
        QTRY_COMPARE(contents(room), QStringList{u"Riunione alle 17"_s});
        testsupport::settle(*m_server);
        // Exactly one stored row shows that the second press sent nothing. The count is taken
        // after settle.
        QCOMPARE(storedMessages(), 1);
        // Neither the blank press nor the empty second press produces an error.
        QVERIFY(desk.snackbars().isEmpty());
    }

    void failedSendGivesTheTextBackWithTheError_data() {
        QTest::addColumn<bool>("stopServer");
        // Parents may not write in the school-wide chat.
        QTest::newRow("refused by the backend") << false;
        QTest::newRow("server not answering") << true;
    }
    void failedSendGivesTheTextBackWithTheError() {
        QFETCH(bool, stopServer);
        Desk desk(*m_server, m_school->parent);
        // The third argument opens the room writable, so the composer is there even though the
        // backend refuses the parent's message.
        ChatRoomScreen* room = desk.open(ChatScope::global, std::nullopt, false);
        QVERIFY(room);
        // The backend stops only after the room has opened, so the failure hits the send, not the
        // loading.
        if (stopServer) m_server->backend().stop();

        const QString typed = u"  Domani Anna esce prima  "_s;
        type(room, typed);
        pressSend(room);
        // The composer is emptied at the press, before any answer comes back.
        QCOMPARE(room->composer()->text(), QString());
        QTRY_COMPARE(desk.snackbars().size(), 1);
        const QString shown = desk.snackbars().first();
        // "Errore invio: " is 14 characters, so a longer text means a reason follows the prefix.
        QVERIFY2(shown.startsWith(u"Errore invio: "_s) && shown.size() > 14, qPrintable(shown));
        // The typed text comes back exactly as typed, blanks included, not trimmed.
        QCOMPARE(room->composer()->text(), typed);
        QVERIFY(unsaved_input::holdsUnsaved(room)); // leaving would ask before it is lost
        QVERIFY(contents(room).isEmpty());

        // Restarts the backend so the row count can be read, and so later tests have a server to
        // use.
        if (stopServer) m_server->restart();
        QCOMPARE(storedMessages(), 0);
    }

    // The office PC hangs while a message goes out: the send is given up on within the (short) limit, the
    // server wakes and stores it, the person presses "Invia" again: it is stored once. Edited, the text is
    // another message.
    void messageSentAgainAfterAHangIsStoredOnce_data() {
        // The first two rows differ from the first send only in blanks, so trimmed they are the
        // same message. The third row changes the words.
        QTest::addColumn<QString>("retyped");
        QTest::newRow("sent again as it was") << u"  Domani Anna esce prima  "_s;
        QTest::newRow("sent again with a blank more") << u"Domani Anna esce prima \n"_s;
        QTest::newRow("edited before sending again") << u"Domani Anna esce alle 15"_s;
    }
    void messageSentAgainAfterAHangIsStoredOnce() {
        QFETCH(QString, retyped);
        // The front stands between the client and the server: freeze holds requests back, and wake
        // lets them through.
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(m_school->parent);
        // A 400 ms limit makes the hung send fail quickly. The check below allows up to 3000 ms
        // for the whole round.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        Desk desk(client);
        ChatRoomScreen* room = desk.open(ChatScope::family, m_school->anna);
        QVERIFY(room);

        const QString typed = u"  Domani Anna esce prima  "_s;
        front.freeze();
        QElapsedTimer clock;
        clock.start();
        type(room, typed);
        pressSend(room);
        QTRY_COMPARE(desk.snackbars().size(), 1);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // A timeout is reported as the server-unreachable message under the send prefix.
        QCOMPARE(desk.snackbars().first(), u"Errore invio: "_s + ErrorHandler::serverUnreachableMessage());
        QCOMPARE(room->composer()->text(), typed);

        front.wake();
        // Once woken, the held request reaches the server and is stored even though the client
        // gave up on it.
        QTRY_COMPARE(storedMessages(), 1); // the first send, run late
        room->composer()->setText(retyped);
        pressSend(room);
        // Trimmed, "  Domani Anna esce prima  " and "Domani Anna esce prima \n" are equal, so they
        // count as not edited. "Domani Anna esce alle 15" differs, so it counts as edited.
        const bool edited = retyped.trimmed() != typed.trimmed();
        QTRY_COMPARE(contents(room).size(), edited ? 2 : 1);
        QTRY_VERIFY(room->composer()->text().isEmpty());
        testsupport::settle(*m_server);
        // An unedited resend matches the late-stored first send and adds no row. An edited one
        // adds a second row.
        QCOMPARE(storedMessages(), edited ? 2 : 1);
        for (const QString& shown : desk.snackbars()) // the first send's error at most, still on screen
            QCOMPARE(shown, u"Errore invio: "_s + ErrorHandler::serverUnreachableMessage());

        // After a send that went through, the same words again are a new message.
        type(room, retyped);
        pressSend(room);
        // A second send of the same words, after one went through, adds another row in both cases.
        QTRY_COMPARE(storedMessages(), edited ? 3 : 2);
    }

    void textTypedWhileSendingFailsIsKept() {
        Desk desk(*m_server, m_school->parent);
        ChatRoomScreen* room = desk.open(ChatScope::global, std::nullopt, false);
        QVERIFY(room);
        type(room, u"Primo"_s);
        pressSend(room);
        // New text is typed while the first send is still on its way. The failure must not put
        // "Primo" back over it.
        type(room, u"Secondo, scritto nel frattempo"_s);
        QTRY_COMPARE(desk.snackbars().size(), 1);
        QVERIFY(desk.snackbars().first().startsWith(u"Errore invio: "_s));
        // The later text stays. The failed text is not restored over it.
        QCOMPARE(room->composer()->text(), u"Secondo, scritto nel frattempo"_s);
    }

    void readOnlyRoomShowsTheNoteInsteadOfTheComposer_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-only") << true;
        QTest::newRow("writable") << false;
    }
    void readOnlyRoomShowsTheNoteInsteadOfTheComposer() {
        QFETCH(bool, readOnly);
        // A message is seeded so the list has content in both the read-only and writable cases.
        m_server->seed(u"chat_messages"_s,
                       QJsonArray{m_school->messageRow(m_school->educator.id, ChatScope::classGroup,
                                                       m_school->classA, u"Gita al parco"_s)});
        Desk desk(*m_server, m_school->parent);
        // The fourth argument is the page title, checked just below.
        ChatRoomScreen* room =
            desk.open(ChatScope::classGroup, m_school->classA, readOnly, u"Bacheca di Sezione"_s);
        QVERIFY(room);
        QCOMPARE(room->findChild<QLabel*>(u"pageTitleLabel"_s)->text(), u"Bacheca di Sezione"_s);
        auto* note = room->findChild<QLabel*>(u"chatReadOnlyNote"_s);
        // Exactly one of the two shows: the note when read-only, and the composer with its text
        // field when writable.
        QCOMPARE(note != nullptr, readOnly);
        QCOMPARE(room->findChild<ChatComposer*>() != nullptr, !readOnly);
        QCOMPARE(room->findChild<QPlainTextEdit*>() != nullptr, !readOnly);
        if (readOnly) {
            QCOMPARE(note->text(), ChatRoomScreen::readOnlyNote);
            QVERIFY(note->isVisible());
            // The note sits below the message area, at the bottom of the page.
            QVERIFY(note->mapTo(room, QPoint(0, 0)).y() >
                    room->messageList()->parentWidget()->geometry().bottom());
        } else {
            QCOMPARE(room->composer()->field()->placeholderText(), u"Scrivi un messaggio..."_s);
            QCOMPARE(room->composer()->sendButton()->accessibleName(), u"Invia"_s);
        }
    }

    // Without a signed-in profile the area only waits; it shows the chat again once one is known.
    void areaWaitsWhileNoProfileIsKnown() {
        m_server->seed(u"chat_messages"_s,
                       QJsonArray{m_school->messageRow(m_school->admin.id, ChatScope::global, std::nullopt,
                                                       u"Avviso"_s)});
        Desk desk(*m_server, m_school->educator);
        ChatRoomScreen* room = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(room);
        // Signing out leaves no profile, so the area switches to waiting.
        await(desk.client().auth().signOut());
        QTRY_COMPARE(room->area(), ChatRoomScreen::Area::waiting);
        // Signing back in brings the area back to the messages, with the seeded message listed
        // again.
        await(desk.client().auth().signInWithPassword(m_school->educator.email, m_school->educator.password));
        QTRY_COMPARE(room->area(), ChatRoomScreen::Area::messages);
        QCOMPARE(contents(room), QStringList{u"Avviso"_s});
    }

    // A message typed and sent leaves nothing unsaved: back closes the room without asking, for every role;
    // a text typed and not sent asks first.
    void sentTextLeavesNothingToAsk_data() {
        QTest::addColumn<QString>("role");
        QTest::newRow("administrator, school chat") << u"ADMIN"_s;
        QTest::newRow("educator, family chat") << u"EDUCATOR"_s;
        QTest::newRow("parent, family chat") << u"PARENT"_s;
    }
    void sentTextLeavesNothingToAsk() {
        QFETCH(QString, role);
        // Picks the seeded user for the row's role. Any role other than ADMIN or EDUCATOR gets the
        // parent.
        const testsupport::SeededUser& user = role == u"ADMIN"_s      ? m_school->admin
                                              : role == u"EDUCATOR"_s ? m_school->educator
                                                                      : m_school->parent;
        Desk desk(*m_server, user);
        // The administrator uses the school-wide chat; the other roles use Anna's family chat.
        ChatRoomScreen* room = role == u"ADMIN"_s ? desk.open(ChatScope::global, std::nullopt)
                                                  : desk.open(ChatScope::family, m_school->anna);
        QVERIFY(room);
        // The QPointer becomes null once the room is destroyed, which is how the test tells that
        // back closed it.
        QPointer<ChatRoomScreen> guard(room);
        QPlainTextEdit* field = room->composer()->field();
        auto* back = room->findChild<QToolButton*>(u"backButton"_s);
        field->setFocus();
        QTest::keyClicks(field, u"Bozza"_s);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(AppUI::topmostOverlay(room));
        // Unsent text makes back ask first. The overlay's accessible name carries the question.
        QCOMPARE(AppUI::topmostOverlay(room)->accessibleName(), u"Uscire senza salvare?"_s);
        // Dismissing the question keeps the room and its draft.
        AppUI::topmostOverlay(room)->dismiss();
        QTRY_VERIFY(!AppUI::topmostOverlay(room));

        field->setFocus();
        // Appends to the kept "Bozza", so the message sent is "Bozza inviata".
        QTest::keyClicks(field, u" inviata"_s);
        pressSend(room);
        QTRY_COMPARE(contents(room), QStringList{u"Bozza inviata"_s});
        QTest::mouseClick(back, Qt::LeftButton);
        // With the text sent, back closes the room without an overlay.
        QTRY_VERIFY(!guard);
    }

    void backButtonClosesTheRoom() {
        Desk desk(*m_server, m_school->educator);
        ChatRoomScreen* room = desk.open(ChatScope::global, std::nullopt);
        QVERIFY(room);
        QPointer<ChatRoomScreen> guard(room);
        auto* back = room->findChild<QToolButton*>(u"backButton"_s);
        QCOMPARE(back->accessibleName(), u"Indietro"_s);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!guard);
    }
};

PIMBROOK_TEST_CLASS(ChatRoomTest)
#include "test_chat_room.moc"
