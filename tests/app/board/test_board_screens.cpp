// The notice board and the document archive of every role against the in-process server: who sees what
// (the backend's rule and the screens' own on top of it), publishing with an attachment, a parent's
// returned copy as every role then sees it, refused uploads, the board's tour and its back arrow, a long
// board made as it scrolls.

#include "frozen_front.h"
#include "models/iso_date_time.h"
#include "recording_speech_engine.h"
#include "refusing_front.h"
#include "screen_harness.h"
#include "screen_lookup.h"
#include "screens/admin/admin_communications_screen.h"
#include "screens/admin/admin_document_card.h"
#include "screens/admin/admin_documents_screen.h"
#include "screens/educator/communications_screen.h"
#include "screens/educator/document_card.h"
#include "screens/educator/documents_screen.h"
#include "screens/shared/board/announcement_card.h"
#include "screens/shared/board/announcement_composer.h"
#include "screens/shared/board/audience_choice.h"
#include "screens/shared/board/document_composer.h"
#include "screens/shared/board/picked_file_button.h"
#include "screens/shared/board/submissions_sheet.h"
#include "server_test.h"
#include "settle.h"
#include "test_registry.h"
#include "tour_lookup.h"
#include "utils/clock.h"
#include "widgets/badge.h"
#include "widgets/error_handler.h"
#include "widgets/file_picker.h"
#include "widgets/floating_action_button.h"
#include "widgets/list_tile.h"
#include "widgets/progress_button.h"
#include "widgets/system_opener.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"
#include "widgets/tour_step_card.h"
#include "widgets/tutorial_session.h"
#include "widgets/user_text.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Builds one announcements row the way the tests seed it. The date is set one minute before now,
// so every seeded row is already in the past when a board loads. The content is made from the
// title: title "Tutti" gives "Testo di Tutti".
QJsonObject announcementRow(const QString& id, const QString& school, const QString& title,
                            const QString& audience, const QString& classId = {}) {
    QJsonObject row{{u"id"_s, id},
                    {u"school_id"_s, school},
                    {u"title"_s, title},
                    {u"content"_s, u"Testo di "_s + title},
                    {u"date"_s, models::toIsoLocalText(QDateTime::currentDateTime().addSecs(-60))},
                    {u"target_audience"_s, audience}};
    // With an empty classId the target_class_id key is left out entirely rather than stored as an
    // empty string. This is how the rows for "all", "parents" and "educators" are built.
    if (!classId.isEmpty()) row.insert(u"target_class_id"_s, classId);
    return row;
}

// The visible cards' texts under `page` with that object name, top to bottom.
QStringList shownTexts(const QWidget* page, const QString& name) {
    // Only labels visible relative to the page's window are kept, so labels on hidden cards or
    // hidden parts of a card are not counted.
    QList<QLabel*> labels;
    for (QLabel* label : page->findChildren<QLabel*>(name))
        if (label->isVisibleTo(page->window())) labels.append(label);
    // Each label's origin is mapped into page coordinates and the labels are ordered by y, so the
    // result follows screen order and not child-creation order. std::sort is not stable, so labels
    // at the same height have no fixed order.
    std::sort(labels.begin(), labels.end(), [page](const QWidget* a, const QWidget* b) {
        return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y();
    });
    QStringList texts;
    for (const QLabel* label : labels)
        texts.append(label->text());
    return texts;
}

// Returns the first visible card of type Card that holds a QLabel whose text equals `title`
// exactly, or nullptr when there is none. The QTRY loops rely on that null to keep waiting. When
// two cards share a title, whichever findChildren lists first is returned.
template <typename Card> Card* cardTitled(const QWidget* page, const QString& title) {
    for (Card* card : page->findChildren<Card*>()) {
        // Cards hidden relative to the window are skipped, so a card that is no longer shown does
        // not count as found.
        if (!card->isVisibleTo(page->window())) continue;
        // The `template` keyword is required here because `card` has a type that depends on the
        // template parameter.
        for (const QLabel* label : card->template findChildren<QLabel*>())
            if (label->text() == title) return card;
    }
    return nullptr;
}

// The lines written under "pimbrook.board" while a test listens.
QStringList boardLines;
// Holds the handler that qInstallMessageHandler returned when keepBoardLines was installed, so
// messages outside the board's category can be passed on to it.
QtMessageHandler otherHandler = nullptr;

// Board messages are collected into boardLines and not forwarded. Every other message goes to
// otherHandler, or nowhere when otherHandler is null.
void keepBoardLines(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The category name must match exactly, so a sub-category such as "pimbrook.board.something"
    // would be forwarded rather than kept.
    if (context.category && QByteArray(context.category) == "pimbrook.board")
        boardLines.append(text);
    else if (otherHandler)
        otherHandler(type, context, text);
}

} // namespace

// Each slot drives real screens through a ScreenHarness connected to m_server, then checks both
// the widgets and the rows and files the server stored. cleanup() empties the three board tables
// after every test function and every data row.
class BoardScreensTest : public testsupport::ServerTest {
    Q_OBJECT

    QTemporaryDir m_files;
    QString m_pdf, m_png;

    // A form of the school, for everyone, asking for copies back.
    QJsonObject formRow(const QString& id, const QString& title) const {
        // The row has no target_audience key, so the form's audience is whatever the backend and
        // screens assume for a missing value. upload_date is the current time, and
        // requires_submission makes families offer a returned copy.
        return {{u"id"_s, id},
                {u"school_id"_s, m_school->schoolId},
                {u"title"_s, title},
                {u"file_type"_s, u"pdf"_s},
                {u"url"_s, u"https://example.org/"_s + id + u".pdf"_s},
                {u"upload_date"_s, models::toIsoLocalText(QDateTime::currentDateTime())},
                {u"requires_submission"_s, true}};
    }
    // Thin wrapper over the server's table read. The tests pass {} to read the whole table, or a
    // filter such as "id=eq.d1".
    QJsonArray stored(const QString& table, const QString& query) { return m_server->rows(table, query); }

    // The harness gets its client from `front`, so every request the screens send passes the
    // front's predicate. In every test the front is declared before this harness, so the harness
    // is destroyed first.
    std::unique_ptr<testsupport::ScreenHarness> deskThrough(testsupport::RefusingFront& front,
                                                            const testsupport::SeededUser& user) {
        return std::make_unique<testsupport::ScreenHarness>(front.client(user));
    }

    // The QTRY macros `return;` from the enclosing function when they fail, and that function must
    // return void. Wrapping the macro in a void lambda lets this helper return the sheet. After a
    // recorded failure it returns nullptr.
    template <typename Sheet> Sheet* openedSheet(testsupport::ScreenHarness& desk) {
        Sheet* sheet = nullptr;
        [&] { QTRY_VERIFY((sheet = desk.window()->findChild<Sheet*>())); }();
        return sheet;
    }

    // The path is queued for the next FilePicker call before the click, because the click opens
    // the picker.
    void pickFile(PickedFileButton* button, const QString& path) {
        FilePicker::setNextFileNames({path});
        QTest::mouseClick(button, Qt::LeftButton);
        // The file name is the text after the last '/', so ".../Iscrizione A&B.pdf" gives
        // "Iscrizione A&B.pdf". A path with no '/' gives -1 + 1 = 0, and the whole path is used.
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        // QTRY waits for the pick to reach the button, then checks that the accessible name and
        // the shown text both carry the plain file name.
        QTRY_COMPARE(testsupport::spokenName(button), name);
        QCOMPARE(button->text(), buttonText(name));
    }

    void chooseAudience(AudienceChoice* choice, const QString& text) {
        // The entry is looked up by its visible text. A text that is missing gives -1, which fails
        // the verify before any index is set.
        const int index = choice->audienceCombo()->findText(text);
        QVERIFY(index >= 0);
        // Setting the index in code still emits the combo's change signals. That is what shows or
        // hides the class combo (see the check that follows in uploadFormAsEducator).
        choice->audienceCombo()->setCurrentIndex(index);
    }

    // An educator's upload through the archive's composer: a PDF that families must return.
    void uploadFormAsEducator(const QString& title) {
        // The harness is local to this helper, so the educator's window is gone by the time the
        // caller opens another user's screens.
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        auto* page = desk.show<DocumentsScreen>();
        QTRY_VERIFY(page->uploadButton()->isVisible());
        QTest::mouseClick(page->uploadButton(), Qt::LeftButton);
        auto* composer = openedSheet<DocumentComposer>(desk);
        QTest::keyClicks(composer->titleField()->lineEdit(), title);
        // "Specifica Classe" targets one class. The educator's only class ends up on the stored
        // row, and parentReturnsACopy then checks it is classA.
        chooseAudience(composer->audience(), u"Specifica Classe"_s);
        QVERIFY(composer->audience()->classCombo()->isVisible());
        // Turning returns on is what makes the stored row carry requires_submission = true, so
        // parents are offered a return.
        composer->returnsSwitch()->setChecked(true);
        pickFile(composer->fileButton(), m_pdf);
        QTest::mouseClick(composer->uploadButton(), Qt::LeftButton);
        // The composer closing is the sign that the upload finished. The caller then reads
        // school_documents from the server.
        QTRY_VERIFY(!desk.window()->findChild<DocumentComposer*>());
    }

    // Freezes `front` once the server has answered `answers` more requests: those go through, the next
    // one is held. Checked at every turn of the event loop, so before the last answer reaches the app.
    void freezeAfter(testsupport::FrozenFront& front, int answers) {
        // With zero answers the front is frozen at once, so the press's very first request is
        // held.
        if (answers == 0) {
            front.freeze();
            return;
        }
        // The target counts from the requests already answered. For example, with 7 answered so
        // far and answers = 1, the front freezes once the counter reaches 8, which is after the
        // press's first request.
        const int until = m_server->answered() + answers;
        // The timer is a child of `front`, and the connection's context is `front` too. Both go
        // away when the front does, and the timer stops itself once it has frozen the front.
        auto* watch = new QTimer(&front);
        watch->setInterval(0);
        testsupport::TestServer* server = m_server.get();
        connect(watch, &QTimer::timeout, &front, [server, watch, &front, until] {
            if (server->answered() < until) return;
            front.freeze();
            watch->stop();
        });
        watch->start();
    }

private Q_SLOTS:
    // Runs once for the whole class. SystemOpener is switched to recording, so opened links are
    // only collected in openedUrls, and every tutorial session speaks through a
    // RecordingSpeechEngine.
    void initTestCase() {
        startServer();
        SystemOpener::setRecording(true);
        TutorialSession::setSpeechEngine(std::make_shared<RecordingSpeechEngine>());
        QVERIFY(m_files.isValid());
        // A name with "&": the button shows it and says it as it stands, never as a shortcut mark.
        m_pdf = m_files.filePath(u"Iscrizione A&B.pdf"_s);
        QFile pdf(m_pdf);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        // These exact bytes are compared again after upload, to show that a PDF attachment is
        // stored unchanged.
        pdf.write("%PDF-1.4\n% modulo di prova\n");
        pdf.close();
        // The extension is upper case on purpose. pictureAttachmentIsReencoded checks that the
        // stored name ends in lower-case ".png".
        m_png = m_files.filePath(u"Foto.PNG"_s);
        // A small 8x8 red picture is enough for the upload tests; they only look at its format and
        // extension.
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(m_png, "PNG"));
    }
    // Runs after each test function and each data row. It undoes the fixed clock, any queued
    // picker names and the recorded links, so nothing carries over into the next row.
    void cleanup() {
        Clock::reset();
        FilePicker::clearNextFileNames();
        SystemOpener::clearOpenedUrls();
        // Every test starts from an empty board and archive.
        for (const QString& table : {u"announcements"_s, u"document_submissions"_s, u"school_documents"_s}) {
            // The filter "id=not.is.null" matches every row, and the service key's headers are
            // sent with it. Any status of 300 or above fails the cleanup and prints the server's
            // body.
            const auto reply = m_server->send("DELETE", u"/rest/v1/"_s + table + u"?id=not.is.null"_s,
                                              m_server->headersFor(m_server->serviceKey()));
            QVERIFY2(reply.status < 300, reply.body.constData());
        }
    }

    // The backend hands a parent only the class rows of their children; the board narrows further to the
    // children they head, and an educator sees what is for the staff, the parents and their classes.
    void boardByViewer_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("titles");
        // Each row names a user key for the map in boardByViewer, together with the titles that
        // user must see in any order. The class B row and, for families, the educators' row must
        // stay hidden.
        QTest::newRow("parent of class A")
            << u"parent"_s << QStringList{u"Classe A"_s, u"Genitori"_s, u"Tutti"_s};
        QTest::newRow("parent of a child without class")
            << u"parentWithoutClass"_s << QStringList{u"Genitori"_s, u"Tutti"_s};
        // The delegate's child is in class A, yet the class A row is not expected. The screen
        // keeps only the class rows of the children a parent heads.
        QTest::newRow("delegate of a class A child")
            << u"delegate"_s << QStringList{u"Genitori"_s, u"Tutti"_s};
        QTest::newRow("educator of class A")
            << u"educator"_s << QStringList{u"Classe A"_s, u"Educatori"_s, u"Genitori"_s, u"Tutti"_s};
        QTest::newRow("educator without classes")
            << u"idleEducator"_s << QStringList{u"Educatori"_s, u"Genitori"_s, u"Tutti"_s};
    }
    void boardByViewer() {
        QFETCH(QString, who);
        QFETCH(QStringList, titles);
        const QString s = m_school->schoolId;
        // One announcement per audience, plus one for class B, which none of the seeded viewers
        // may see.
        m_server->seed(
            u"announcements"_s,
            QJsonArray{announcementRow(u"a1"_s, s, u"Classe A"_s, u"specificClass"_s, m_school->classA),
                       announcementRow(u"a2"_s, s, u"Classe B"_s, u"specificClass"_s, m_school->classB),
                       announcementRow(u"a3"_s, s, u"Educatori"_s, u"educators"_s),
                       announcementRow(u"a4"_s, s, u"Genitori"_s, u"parents"_s),
                       announcementRow(u"a5"_s, s, u"Tutti"_s, u"all"_s)});
        const QMap<QString, testsupport::SeededUser> users{
            {u"parent"_s, m_school->parent},
            {u"parentWithoutClass"_s, m_school->parentWithoutClass},
            {u"delegate"_s, m_school->delegate},
            {u"educator"_s, m_school->educator},
            {u"idleEducator"_s, m_school->idleEducator}};
        // Every data row uses a key present in this map, so `value` never falls back to a
        // default-constructed user.
        testsupport::ScreenHarness desk(*m_server, users.value(who));
        auto* page = desk.show<CommunicationsScreen>();
        // The board loads asynchronously. The test first waits for any title, then compares sorted
        // lists, because order is not what this test checks.
        QTRY_VERIFY(!shownTexts(page, u"announcementTitleLabel"_s).isEmpty());
        QCOMPARE(testsupport::sorted(shownTexts(page, u"announcementTitleLabel"_s)),
                 testsupport::sorted(titles));
        // Staff publish and delete; families only read.
        const bool staff = who.contains(u"ducator"_s);
        QCOMPARE(page->createButton()->isVisible(), staff);
        // Families get no delete button at all (a null pointer), not a hidden one. The "Tutti"
        // card is present for every viewer in the data.
        QCOMPARE(bool(cardTitled<AnnouncementCard>(page, u"Tutti"_s)->deleteButton()), staff);
    }

    // The board's two build lines carry the viewer's e-mail: written only once their category is enabled.
    void buildLinesOnlyWhenEnabled_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("written");
        // An empty rule string leaves the category at its defaults, and in that state the build
        // lines are not expected.
        QTest::newRow("no rule") << QString() << false;
        // In QLoggingCategory filter rules a later matching rule wins. The specific board rule
        // therefore switches the board's debug lines off again after the wildcard turned them on.
        QTest::newRow("all debug on but the board's")
            << u"*.debug=true\npimbrook.board.debug=false"_s << false;
        QTest::newRow("enabled") << u"pimbrook.board.debug=true"_s << true;
    }
    void buildLinesOnlyWhenEnabled() {
        QFETCH(QString, rules);
        QFETCH(bool, written);
        m_server->seed(
            u"announcements"_s,
            QJsonArray{announcementRow(u"a1"_s, m_school->schoolId, u"Tutti"_s, u"all"_s),
                       announcementRow(u"a2"_s, m_school->schoolId, u"Educatori"_s, u"educators"_s)});
        // The rules are set before the screen is built, so they are already in force when the
        // build lines would be written.
        QLoggingCategory::setFilterRules(rules);
        boardLines.clear();
        // The list is cleared before the handler goes in, so only lines from this row are
        // inspected.
        otherHandler = qInstallMessageHandler(keepBoardLines);
        // The guard restores the previous handler and clears the rules on every exit, including
        // the early return and failed checks.
        const auto restore = qScopeGuard([] {
            qInstallMessageHandler(otherHandler);
            QLoggingCategory::setFilterRules(QString());
        });
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        auto* page = desk.show<CommunicationsScreen>();
        // The parent sees only "Tutti" here: the educators' row is seeded but never reaches the
        // family.
        QTRY_COMPARE(shownTexts(page, u"announcementTitleLabel"_s), QStringList{u"Tutti"_s});
        if (!written) {
            QVERIFY(boardLines.isEmpty());
            return;
        }
        // Other board lines may come before the build lines, so only the last two are compared.
        // commsCount=1 is what the server returned; visibleCommsCount=1 is what is left after the
        // screen's own filter.
        QVERIFY(boardLines.size() >= 2);
        // The server hands a parent only what is for the families: the staff's announcement is not loaded.
        QCOMPARE(boardLines.mid(boardLines.size() - 2),
                 (QStringList{u"BUILD DEBUG: profile="_s + m_school->parent.email +
                                  u", role=parent, commsCount=1"_s,
                              u"BUILD DEBUG: visibleCommsCount=1"_s}));
    }

    // An educator publishes an important class announcement with a PDF; a parent of that class sees it.
    void educatorPublishesWithAttachment() {
        {
            // The educator's harness lives only in this block, so it is torn down before the
            // parent's harness opens the same board.
            testsupport::ScreenHarness desk(*m_server, m_school->educator);
            auto* page = desk.show<CommunicationsScreen>();
            QTRY_VERIFY(page->createButton()->isVisible());
            QTest::mouseClick(page->createButton(), Qt::LeftButton);
            auto* composer = openedSheet<AnnouncementComposer>(desk);
            // The educator's audiences, and only their own class to pick.
            QStringList audiences;
            // The combo is read item by item. The educator is offered no "Solo Educatori" entry,
            // which the administrator's composer does offer.
            for (int i = 0; i < composer->audience()->audienceCombo()->count(); ++i)
                audiences.append(composer->audience()->audienceCombo()->itemText(i));
            QCOMPARE(audiences,
                     (QStringList{u"Tutta la scuola"_s, u"Solo Genitori"_s, u"Specifica Classe"_s}));

            QTest::keyClicks(composer->titleField()->lineEdit(), u"Gita al parco"_s);
            // Only the title is filled in, so publishing is refused with the validation message
            // and nothing reaches the table.
            QTest::mouseClick(composer->publishButton(), Qt::LeftButton);
            QTRY_COMPARE(desk.messages(), QStringList{u"Compila tutti i campi!"_s});
            QCOMPARE(stored(u"announcements"_s, {}).size(), 0);

            composer->textEdit()->setPlainText(u"Portate il cappellino."_s);
            // The class combo stays hidden until "Specifica Classe" is chosen.
            QVERIFY(!composer->audience()->classCombo()->isVisible());
            chooseAudience(composer->audience(), u"Specifica Classe"_s);
            // The educator heads one class, so the combo holds exactly one entry, named after
            // classA.
            QCOMPARE(composer->audience()->classCombo()->count(), 1);
            QCOMPARE(composer->audience()->classCombo()->itemText(0), u"Sezione A"_s);
            composer->importantSwitch()->setChecked(true);
            pickFile(composer->fileButton(), m_pdf);
            QTest::mouseClick(composer->publishButton(), Qt::LeftButton);
            QTRY_VERIFY(!desk.window()->findChild<AnnouncementComposer*>());

            const QJsonArray rows = stored(u"announcements"_s, {});
            QCOMPARE(rows.size(), 1);
            const QJsonObject row = rows.first().toObject();
            // The new row's id is made by the app and starts with "ann_".
            QVERIFY(row.value(u"id"_s).toString().startsWith(u"ann_"_s));
            QCOMPARE(row.value(u"author_id"_s).toString(), m_school->educator.id);
            QCOMPARE(row.value(u"target_audience"_s).toString(), u"specificClass"_s);
            QCOMPARE(row.value(u"target_class_id"_s).toString(), m_school->classA);
            QCOMPARE(row.value(u"is_important"_s).toBool(), true);
            const QString attachment = row.value(u"attachment_url"_s).toString();
            // The attachment is stored under the school's folder of the documents bucket, and the
            // URL is printed if the check fails.
            QVERIFY2(attachment.contains(u"/documents/"_s + m_school->schoolId + u'/') &&
                         attachment.endsWith(u".pdf"_s),
                     qPrintable(attachment));
            // The fetched bytes equal the bytes written in initTestCase, so a PDF is uploaded
            // unchanged.
            QCOMPARE(fetchPublic(attachment).body, QByteArray("%PDF-1.4\n% modulo di prova\n"));
            // The educator's own board shows the new card without being reopened.
            QTRY_VERIFY(cardTitled<AnnouncementCard>(page, u"Gita al parco"_s));
        }
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        auto* page = desk.show<CommunicationsScreen>();
        AnnouncementCard* card = nullptr;
        QTRY_VERIFY((card = cardTitled<AnnouncementCard>(page, u"Gita al parco"_s)));
        // An important announcement carries a child named "importantMark" on its card.
        QVERIFY(card->findChild<QWidget*>(u"importantMark"_s));
        QVERIFY(!card->deleteButton());
        QVERIFY(shownTexts(card, u"announcementFooterLabel"_s).first().startsWith(u"Da: "_s));
        // The attachment opens through SystemOpener. In recording mode this only logs the URL, so
        // exactly one .pdf link is expected.
        QTest::mouseClick(card->attachmentButton(), Qt::LeftButton);
        QCOMPARE(SystemOpener::openedUrls().size(), 1);
        QVERIFY(SystemOpener::openedUrls().first().toString().endsWith(u".pdf"_s));
    }

    // A picture goes up re-encoded as JPEG, under the lower-case extension storage takes.
    void pictureAttachmentIsReencoded() {
        // The administrator's own board is used here. No audience is chosen, so the composer's
        // default one is stored.
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminCommunicationsScreen>();
        QTest::mouseClick(page->publishButton(), Qt::LeftButton);
        auto* composer = openedSheet<AnnouncementComposer>(desk);
        QTest::keyClicks(composer->titleField()->lineEdit(), u"Foto"_s);
        composer->textEdit()->setPlainText(u"Le foto della festa"_s);
        pickFile(composer->fileButton(), m_png);
        QTest::mouseClick(composer->publishButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<AnnouncementComposer*>());
        const QString attachment =
            stored(u"announcements"_s, {}).first().toObject().value(u"attachment_url"_s).toString();
        // The picked file was "Foto.PNG". The stored name ends in ".png", while the stored bytes
        // begin with the JPEG marker.
        QVERIFY2(attachment.endsWith(u".png"_s), qPrintable(attachment));
        QVERIFY(fetchPublic(attachment).body.startsWith("\xFF\xD8")); // a JPEG
    }

    // The administrator's audiences reach exactly their people: "Solo Genitori" the families,
    // "Solo Educatori" the staff.
    void administratorPublishesToOneAudience_data() {
        QTest::addColumn<QString>("audience");
        QTest::addColumn<bool>("parentsSee");
        QTest::addColumn<bool>("educatorsSee");
        QTest::addColumn<QString>("pill");
        // Educators see a parents-only announcement too, matching the educator row of
        // boardByViewer that lists "Genitori".
        QTest::newRow("parents only") << u"Solo Genitori"_s << true << true << u"Solo Genitori"_s;
        QTest::newRow("educators only") << u"Solo Educatori"_s << false << true << u"Solo Educatori"_s;
    }
    void administratorPublishesToOneAudience() {
        QFETCH(QString, audience);
        QFETCH(bool, parentsSee);
        QFETCH(bool, educatorsSee);
        QFETCH(QString, pill);
        {
            testsupport::ScreenHarness desk(*m_server, m_school->admin);
            auto* page = desk.show<AdminCommunicationsScreen>();
            // The board starts empty after cleanup, which shows that the new card below comes from
            // this publish.
            QTRY_COMPARE(shownTexts(page, u"noAnnouncementsLabel"_s),
                         QStringList{u"Nessun avviso pubblicato."_s});
            QTest::mouseClick(page->publishButton(), Qt::LeftButton);
            auto* composer = openedSheet<AnnouncementComposer>(desk);
            QTest::keyClicks(composer->titleField()->lineEdit(), u"Riunione"_s);
            composer->textEdit()->setPlainText(u"Giovedì alle 17."_s);
            chooseAudience(composer->audience(), audience);
            QTest::mouseClick(composer->publishButton(), Qt::LeftButton);
            QTRY_VERIFY(!desk.window()->findChild<AnnouncementComposer*>());
            AnnouncementCard* card = nullptr;
            QTRY_VERIFY((card = cardTitled<AnnouncementCard>(page, u"Riunione"_s)));
            // The card's audience pill repeats the chosen entry's text.
            QCOMPARE(shownTexts(card, u"audiencePillLabel"_s), QStringList{pill});
        }
        // Each call opens and closes its own harness for one user.
        const auto sees = [this](const testsupport::SeededUser& user) {
            testsupport::ScreenHarness desk(*m_server, user);
            auto* page = desk.show<CommunicationsScreen>();
            // The wait ends on either titles or the empty-board label, because a parent's board is
            // empty for an educators-only announcement. The inner void lambda lets QTRY be used
            // inside a lambda that returns bool.
            [&] {
                QTRY_VERIFY(!shownTexts(page, u"announcementTitleLabel"_s).isEmpty() ||
                            !shownTexts(page, u"noAnnouncementsLabel"_s).isEmpty());
            }();
            return shownTexts(page, u"announcementTitleLabel"_s).contains(u"Riunione"_s);
        };
        QCOMPARE(sees(m_school->parent), parentsSee);
        QCOMPARE(sees(m_school->educator), educatorsSee);
    }

    // The done path of a form: an educator uploads it, a parent of the class returns a copy, the educator
    // and the administrator see it come back.
    void parentReturnsACopy() {
        // The educator's upload runs first, and its stored row supplies the document id that the
        // copy must point to.
        uploadFormAsEducator(u"Autorizzazione gita"_s);
        const QJsonArray documents = stored(u"school_documents"_s, {});
        QCOMPARE(documents.size(), 1);
        const QJsonObject document = documents.first().toObject();
        QCOMPARE(document.value(u"file_type"_s).toString(), u"pdf"_s);
        QCOMPARE(document.value(u"requires_submission"_s).toBool(), true);
        QCOMPARE(document.value(u"target_class_id"_s).toString(), m_school->classA);
        const QString documentId = document.value(u"id"_s).toString();
        {
            testsupport::ScreenHarness desk(*m_server, m_school->parent);
            auto* page = desk.show<DocumentsScreen>();
            DocumentCard* card = nullptr;
            QTRY_VERIFY((card = cardTitled<DocumentCard>(page, u"Autorizzazione gita"_s)));
            // Parents get neither the archive's upload button nor the staff buttons for returns
            // and delete on the card.
            QVERIFY(!page->uploadButton()->isVisible());
            QVERIFY(!card->returnsButton() && !card->deleteButton());
            QTRY_COMPARE(card->statusLabel()->text(), u"Richiede compilazione"_s);
            QCOMPARE(card->returnButton()->text(), u"Invia Compilato"_s);

            // Cancelling the picker changes nothing.
            FilePicker::setNextFileNames({});
            QTest::mouseClick(card->returnButton(), Qt::LeftButton);
            testsupport::letNothingHappen();
            QVERIFY(!AppUI::topmostOverlay(desk.window()));

            // A PNG is returned against a PDF form, so the stored copy can be told apart by its
            // bytes.
            FilePicker::setNextFileNames({m_png});
            QTest::mouseClick(card->returnButton(), Qt::LeftButton);
            QTRY_COMPARE(desk.messages(), QStringList{u"Documento inviato con successo!"_s});
            // The card is looked up again on every try, because it may be rebuilt after the
            // return. Its button then reads "Riconsegna" and offers the parent's own copy.
            QTRY_VERIFY((card = cardTitled<DocumentCard>(page, u"Autorizzazione gita"_s)) &&
                        card->returnButton()->text() == u"Riconsegna"_s);
            QVERIFY(card->statusLabel()->text().contains(u"Caricato correttamente il "_s));
            QVERIFY(card->ownCopyButton()->isVisible());
        }
        const QJsonArray copies = stored(u"document_submissions"_s, {});
        QCOMPARE(copies.size(), 1);
        const QJsonObject copy = copies.first().toObject();
        // Copies get app-made ids starting with "sub_". child_name is the name of the parent's
        // child in class A.
        QVERIFY(copy.value(u"id"_s).toString().startsWith(u"sub_"_s));
        QCOMPARE(copy.value(u"document_id"_s).toString(), documentId);
        QCOMPARE(copy.value(u"parent_id"_s).toString(), m_school->parent.id);
        QCOMPARE(copy.value(u"child_name"_s).toString(), u"Anna Rossi"_s);
        // A returned copy goes up as it was made.
        const QString copyAddress = copy.value(u"file_url"_s).toString();
        QVERIFY(copyAddress.contains(u"/document_submissions/"_s));
        // The copy's bytes start with the PNG signature, so returned copies are not re-encoded the
        // way announcement pictures are.
        QVERIFY(fetchPublic(copyAddress).body.startsWith("\x89PNG"));

        {
            testsupport::ScreenHarness desk(*m_server, m_school->educator);
            auto* page = desk.show<DocumentsScreen>();
            DocumentCard* card = nullptr;
            // For staff the card counts the copies in its returns button and status, and offers no
            // return of its own.
            QTRY_VERIFY((card = cardTitled<DocumentCard>(page, u"Autorizzazione gita"_s)) &&
                        card->returnsButton() && card->returnsButton()->text() == u"Consegne (1)"_s);
            QVERIFY(!card->returnButton());
            QCOMPARE(card->statusLabel()->text(), u"Richiede compilazione (1 consegne)"_s);
            QTest::mouseClick(card->returnsButton(), Qt::LeftButton);
            auto* sheet = openedSheet<SubmissionsSheet>(desk);
            ListTile* row = nullptr;
            QTRY_VERIFY((row = sheet->findChild<ListTile*>(u"submissionTile"_s)));
            QCOMPARE(row->subtitles().first(), u"Bambino: Anna Rossi"_s);
            QTest::mouseClick(row->findChild<QToolButton*>(u"openSubmissionButton"_s), Qt::LeftButton);
            // Opening the tile's link records exactly the copy's stored URL.
            QCOMPARE(SystemOpener::openedUrls(), QList<QUrl>{QUrl(copyAddress)});
        }
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminDocumentsScreen>();
        AdminDocumentCard* card = nullptr;
        // The administrator's card shows the same count three ways: pill, badge and tooltip, plus
        // the class's name in its audience pill.
        QTRY_VERIFY((card = cardTitled<AdminDocumentCard>(page, u"Autorizzazione gita"_s)) &&
                    card->returnsPill()->text() == u"Consegne: 1"_s);
        QCOMPARE(card->returnsBadge()->count(), 1);
        QCOMPARE(card->returnsButton()->toolTip(), u"Vedi Consegne (1)"_s);
        QCOMPARE(shownTexts(card, u"audiencePillLabel"_s), QStringList{u"Classe: Sezione A"_s});
    }

    // A refused upload is said, nothing is written, and the composer stays open to try again.
    void refusedUploadIsReported_data() {
        QTest::addColumn<bool>("document");
        QTest::newRow("announcement attachment") << false;
        QTest::newRow("school document") << true;
    }
    void refusedUploadIsReported() {
        QFETCH(bool, document);
        // Every POST to a storage object path is refused, so any file upload fails and no row
        // request should follow it.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "POST" && e.path.startsWith(u"/storage/v1/object/"_s);
        });
        auto desk = deskThrough(front, m_school->admin);
        QWidget* composer = nullptr;
        ProgressButton* button = nullptr;
        if (document) {
            auto* page = desk->show<AdminDocumentsScreen>();
            QTest::mouseClick(page->uploadButton(), Qt::LeftButton);
            auto* sheet = openedSheet<DocumentComposer>(*desk);
            // Pressing with no title and no file first gives the validation message.
            QTest::mouseClick(sheet->uploadButton(), Qt::LeftButton);
            QTRY_COMPARE(desk->messages(), QStringList{u"Inserisci un titolo e seleziona un file!"_s});
            // The snackbars are cleared so that the later count of one message sees only the
            // upload's own result.
            Snackbar::clearAll(desk->window());
            QTest::keyClicks(sheet->titleField()->lineEdit(), u"Menu"_s);
            pickFile(sheet->fileButton(), m_pdf);
            composer = sheet;
            button = sheet->uploadButton();
        } else {
            auto* page = desk->show<AdminCommunicationsScreen>();
            QTest::mouseClick(page->publishButton(), Qt::LeftButton);
            auto* sheet = openedSheet<AnnouncementComposer>(*desk);
            QTest::keyClicks(sheet->titleField()->lineEdit(), u"Menu"_s);
            sheet->textEdit()->setPlainText(u"Il menu del mese"_s);
            pickFile(sheet->fileButton(), m_pdf);
            composer = sheet;
            button = sheet->publishButton();
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(desk->messages().size(), 1);
        // For documents the expected prefix is empty, so any message passes. For attachments it
        // must begin with "Errore durante il caricamento: ".
        QVERIFY2(desk->messages().first().startsWith(document ? u""_s : u"Errore durante il caricamento: "_s),
                 qPrintable(desk->messages().first()));
        // The button becomes usable again and the composer stays open, so the user can retry
        // without re-entering anything.
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(composer->isVisible());
        QCOMPARE(stored(u"announcements"_s, {}).size(), 0);
        QCOMPARE(stored(u"school_documents"_s, {}).size(), 0);
    }

    // A file that cannot go is named with the reason, before anything is sent: one over the school
    // documents' limit (past the server's body limit too, where the answer used to be a dropped connection
    // read as silence), and one deleted after it was picked. Nothing is written; the composer stays.
    void fileRefusalsNameTheFile_data() {
        QTest::addColumn<bool>("document");
        // The byte count is the file's size. -1 makes a 16-byte file that is then deleted between
        // the pick and the press.
        QTest::addColumn<qint64>("bytes"); // -1: deleted after the pick
        QTest::addColumn<QString>("expected");
        const QString tooLarge = u"grande.pdf è troppo grande per essere caricato: il limite è %1."_s;
        const QString gone =
            u"Impossibile leggere il file grande.pdf: non si trova più sul disco o non si può "
            u"aprire. Sceglilo di nuovo."_s;
        // 60 × 1024 × 1024 = 62,914,560 bytes, well past the 20 MB named in the message.
        QTest::newRow("document past the server's body limit")
            << true << qint64(60) * 1024 * 1024 << tooLarge.arg(u"20 MB"_s);
        QTest::newRow("document deleted after the pick") << true << qint64(-1) << gone;
        QTest::newRow("attachment over its 20 MB")
            << false << qint64(60) * 1024 * 1024 << tooLarge.arg(u"20 MB"_s);
        QTest::newRow("attachment deleted after the pick") << false << qint64(-1) << gone;
    }
    void fileRefusalsNameTheFile() {
        QFETCH(bool, document);
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        const QString path = m_files.filePath(u"grande.pdf"_s);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n");
            // Sparse: as large as needed, nothing written.
            QVERIFY(file.resize(std::max<qint64>(bytes, 16)));
        }
        // The file is removed after each row. In the deleted rows the removal simply finds
        // nothing.
        auto remover = qScopeGuard([path] { QFile::remove(path); });
        // The stored files of both buckets are noted before the press, to prove that no object was
        // added.
        const QStringList storedBefore =
            m_server->storedPaths(u"documents"_s) + m_server->storedPaths(u"school_documents"_s);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        QWidget* composer = nullptr;
        ProgressButton* button = nullptr;
        if (document) {
            auto* page = desk.show<AdminDocumentsScreen>();
            QTest::mouseClick(page->uploadButton(), Qt::LeftButton);
            auto* sheet = openedSheet<DocumentComposer>(desk);
            QTest::keyClicks(sheet->titleField()->lineEdit(), u"Menu"_s);
            pickFile(sheet->fileButton(), path);
            composer = sheet;
            button = sheet->uploadButton();
        } else {
            auto* page = desk.show<AdminCommunicationsScreen>();
            QTest::mouseClick(page->publishButton(), Qt::LeftButton);
            auto* sheet = openedSheet<AnnouncementComposer>(desk);
            QTest::keyClicks(sheet->titleField()->lineEdit(), u"Menu"_s);
            sheet->textEdit()->setPlainText(u"Il menu del mese"_s);
            pickFile(sheet->fileButton(), path);
            composer = sheet;
            button = sheet->publishButton();
        }
        // Deleting after the pick leaves the button naming a file that no longer exists when the
        // press reads it.
        if (bytes < 0) QVERIFY(QFile::remove(path));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 1);
        // The whole message is compared. Attachments carry the upload-error prefix before the
        // named reason; documents show the reason alone.
        QCOMPARE(desk.messages().first(),
                 (document ? u""_s : u"Errore durante il caricamento: "_s) + expected);
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(composer->isVisible());
        QCOMPARE(stored(u"announcements"_s, {}).size(), 0);
        QCOMPARE(stored(u"school_documents"_s, {}).size(), 0);
        QCOMPARE(m_server->storedPaths(u"documents"_s) + m_server->storedPaths(u"school_documents"_s),
                 storedBefore);
    }

    // A refused copy is said once the wait has closed, and nothing is written.
    void refusedReturnIsReported() {
        // A form for everyone that asks for copies, so the parent's card offers a return.
        m_server->seed(u"school_documents"_s, QJsonArray{formRow(u"doc_form"_s, u"Modulo allergie"_s)});
        // Only uploads into the document_submissions bucket are refused; the board's reads go
        // through.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "POST" && e.path.startsWith(u"/storage/v1/object/document_submissions"_s);
        });
        auto desk = deskThrough(front, m_school->parent);
        auto* page = desk->show<DocumentsScreen>();
        DocumentCard* card = nullptr;
        // The wait lasts until the card both exists and offers its return button.
        QTRY_VERIFY((card = cardTitled<DocumentCard>(page, u"Modulo allergie"_s)) && card->returnButton());
        FilePicker::setNextFileNames({m_pdf});
        QTest::mouseClick(card->returnButton(), Qt::LeftButton);
        QTRY_COMPARE(desk->messages().size(), 1);
        // Any message is accepted except the success text, and the waiting overlay must close.
        QVERIFY(desk->messages().first() != u"Documento inviato con successo!"_s);
        QTRY_VERIFY(!AppUI::topmostOverlay(desk->window()));
        QCOMPARE(stored(u"document_submissions"_s, {}).size(), 0);
    }

    // The office deletes the form, or moves it to another class, while the card still offers it: before
    // the press or while the copy goes up. The return says the document changed meanwhile, the card goes,
    // and no row nor stored file is left of the try.
    void returnToADocumentChangedMeanwhile_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("duringUpload");
        QTest::newRow("deleted before the press") << u"delete"_s << false;
        QTest::newRow("moved to another class before the press") << u"class"_s << false;
        QTest::newRow("deleted while the copy goes up") << u"delete"_s << true;
        QTest::newRow("moved while the copy goes up") << u"class"_s << true;
    }
    void returnToADocumentChangedMeanwhile() {
        QFETCH(QString, change);
        QFETCH(bool, duringUpload);
        // The form targets class A, where the seeded parent has a child, so the card is offered
        // before the change.
        QJsonObject form = formRow(u"doc_gone"_s, u"Modulo gita"_s);
        form.insert(u"target_audience"_s, u"specificClass"_s);
        form.insert(u"target_class_id"_s, m_school->classA);
        m_server->seed(u"school_documents"_s, QJsonArray{form});
        // The bucket's objects are noted to show that a copy uploaded during the change leaves
        // nothing behind.
        const QStringList filesBefore = m_server->storedObjects(u"document_submissions"_s);
        testsupport::TestServer* server = m_server.get();
        const QString classB = m_school->classB;
        // Straight to the backend: the front may call it while it answers the parent.
        const auto changeIt = [server, change, classB] {
            // A delete sends no body. A move PATCHes target_class_id to class B, which takes the
            // form away from this parent.
            const QByteArray body = change == u"delete"_s
                                        ? QByteArray()
                                        : QJsonDocument(QJsonObject{{u"target_class_id"_s, classB}})
                                              .toJson(QJsonDocument::Compact);
            const server::ApiResponse answer = server->backend().handle(
                server->exchange(change == u"delete"_s ? "DELETE" : "PATCH", u"/rest/v1/school_documents"_s,
                                 "id=eq.doc_gone", server->serviceKey(), body));
            // The verify sits inside the lambda, so a failure ends only the lambda and prints the
            // backend's body.
            QVERIFY2(answer.status < 300, answer.body.constData());
        };
        // The change lands as the copy's upload reaches the server.
        testsupport::RefusingFront front(*m_server, [duringUpload, changeIt](const server::HttpExchange& e) {
            // The predicate never refuses anything. It only serves as a hook that runs the change
            // when the copy's upload reaches the front.
            if (duringUpload && e.method == "POST" &&
                e.path.startsWith(u"/storage/v1/object/document_submissions"_s))
                changeIt();
            return false;
        });
        auto desk = deskThrough(front, m_school->parent);
        auto* page = desk->show<DocumentsScreen>();
        DocumentCard* card = nullptr;
        QTRY_VERIFY((card = cardTitled<DocumentCard>(page, u"Modulo gita"_s)) && card->returnButton());
        // In the before-the-press rows the change lands while the card, loaded earlier, still
        // shows the return button.
        if (!duringUpload) changeIt();
        FilePicker::setNextFileNames({m_pdf});
        QTest::mouseClick(card->returnButton(), Qt::LeftButton);
        QTRY_COMPARE(desk->messages().size(), 1);
        // Both timings must produce the same message about the document changing meanwhile.
        QVERIFY2(desk->messages().first().contains(u"modificato o eliminato nel frattempo"_s),
                 qPrintable(desk->messages().first()));
        QTRY_VERIFY(!AppUI::topmostOverlay(desk->window()));
        // The list is read again: the card no longer offers the return.
        QTRY_VERIFY(!cardTitled<DocumentCard>(page, u"Modulo gita"_s));
        QCOMPARE(stored(u"document_submissions"_s, {}).size(), 0);
        QCOMPARE(m_server->storedObjects(u"document_submissions"_s), filesBefore);
    }

    // A send the app gave up on (the office PC hung) that the server stored when it woke, pressed again:
    // one row under the first press's id, as the sheet holds it now, one stored file, and the page's own
    // success. What was lost: the file's upload or the row after it; what changed after the give-up: the
    // title, or a picture picked instead of the PDF (its object then replaces the PDF's).
    void sendGivenUpOnIsStoredOnce_data() {
        QTest::addColumn<QString>("form");   // announcement, attachment (an announcement with a file),
                                             // document, copy (a parent's returned copy)
        QTest::addColumn<int>("answered");   // requests of the press answered before the hang
        QTest::addColumn<QString>("change"); // after the give-up: "", "title" or "picture"
        // With 0 answered the freeze holds the press's first request. For attachments and
        // documents, 1 answered lets the file through and holds the row. For a copy the file is
        // lost at 1 and the row at 2.
        QTest::newRow("announcement") << u"announcement"_s << 0 << QString();
        QTest::newRow("announcement retitled") << u"announcement"_s << 0 << u"title"_s;
        QTest::newRow("attachment's file lost") << u"attachment"_s << 0 << QString();
        QTest::newRow("attachment's row lost, a picture instead") << u"attachment"_s << 1 << u"picture"_s;
        QTest::newRow("document's file lost, retitled") << u"document"_s << 0 << u"title"_s;
        QTest::newRow("document's row lost") << u"document"_s << 1 << QString();
        QTest::newRow("document's row lost, retitled") << u"document"_s << 1 << u"title"_s;
        QTest::newRow("copy's file lost") << u"copy"_s << 1 << QString();
        QTest::newRow("copy's row lost") << u"copy"_s << 2 << QString();
    }
    void sendGivenUpOnIsStoredOnce() {
        QFETCH(QString, form);
        QFETCH(int, answered);
        QFETCH(QString, change);
        // A plain announcement is the only form with no file. Announcements store their files in
        // the "documents" bucket and link them through attachment_url.
        const bool copy = form == u"copy"_s;
        const bool announcement = form == u"announcement"_s || form == u"attachment"_s;
        const QString table = copy           ? u"document_submissions"_s
                              : announcement ? u"announcements"_s
                                             : u"school_documents"_s;
        const QString bucket = copy           ? u"document_submissions"_s
                               : announcement ? u"documents"_s
                                              : u"school_documents"_s;
        const QString urlColumn = copy ? u"file_url"_s : announcement ? u"attachment_url"_s : u"url"_s;
        const bool withFile = form != u"announcement"_s;
        // A copy needs a form on the server to return against.
        if (copy) m_server->seed(u"school_documents"_s, QJsonArray{formRow(u"doc_once"_s, u"Modulo"_s)});
        const QStringList filesBefore = m_server->storedPaths(bucket);
        // The first send counts as landed once the table holds its row or the bucket has gained a
        // file. The table starts empty after cleanup, so one row means this send's row.
        const auto landed = [&] {
            return stored(table, {}).size() == 1 || m_server->storedPaths(bucket).size() > filesBefore.size();
        };

        testsupport::FrozenFront front(*m_server);
        auto client = front.client(copy ? m_school->parent : m_school->admin);
        // A 400 ms timeout makes the app give up on the held request quickly and report the server
        // as unreachable.
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        QWidget* sheet = nullptr;
        TextField* title = nullptr;
        PickedFileButton* file = nullptr;
        ProgressButton* send = nullptr;
        DocumentCard* card = nullptr;
        if (copy) {
            auto* page = desk.show<DocumentsScreen>();
            QTRY_VERIFY((card = cardTitled<DocumentCard>(page, u"Modulo"_s)) && card->returnButton());
        } else if (announcement) {
            auto* page = desk.show<AdminCommunicationsScreen>();
            QTest::mouseClick(page->publishButton(), Qt::LeftButton);
            auto* composer = openedSheet<AnnouncementComposer>(desk);
            composer->textEdit()->setPlainText(u"Portate il cappellino."_s);
            sheet = composer;
            title = composer->titleField();
            file = composer->fileButton();
            send = composer->publishButton();
        } else {
            auto* page = desk.show<AdminDocumentsScreen>();
            QTest::mouseClick(page->uploadButton(), Qt::LeftButton);
            auto* composer = openedSheet<DocumentComposer>(desk);
            sheet = composer;
            title = composer->titleField();
            file = composer->fileButton();
            send = composer->uploadButton();
        }
        // The sheet is destroyed after success, so it is later looked up by its object name
        // instead of through a pointer.
        const QString sheetName = sheet ? sheet->objectName() : QString();
        if (title) QTest::keyClicks(title->lineEdit(), u"Gita"_s);
        if (file && withFile) pickFile(file, m_pdf);
        // The server is settled before the answered count is taken, so only the press's own
        // requests count towards the freeze.
        testsupport::settle(*m_server);
        // Each press of a copy opens the picker again, so the PDF is queued before every click.
        const auto press = [&] {
            if (copy) {
                FilePicker::setNextFileNames({m_pdf});
                QTest::mouseClick(card->returnButton(), Qt::LeftButton);
            } else {
                QTest::mouseClick(send, Qt::LeftButton);
            }
        };

        // The app's clock is pinned at the first press. The stored id must carry this time: with
        // firstPress at 123456 ms since the epoch, a document's id is "doc_123456".
        const QDateTime firstPress = QDateTime::currentDateTime();
        Clock::setNow(firstPress);
        freezeAfter(front, answered);
        press();
        QTRY_COMPARE(desk.messages().size(), 1);
        // The give-up message ends with the error handler's unreachable-server text.
        QVERIFY2(desk.messages().first().endsWith(ErrorHandler::serverUnreachableMessage()),
                 qPrintable(desk.messages().first()));
        // A copy's waiting overlay closes. A composer stays open with its button usable again.
        if (copy) {
            QTRY_VERIFY(!AppUI::topmostOverlay(desk.window()));
        } else {
            QTRY_VERIFY(send->isEnabled());
            QVERIFY(sheet->isVisible());
        }
        // Waking lets the held request through, and the server stores it late; the test waits
        // until that has happened.
        front.wake();
        QTRY_VERIFY(landed());

        if (change == u"title"_s) {
            title->lineEdit()->clear();
            QTest::keyClicks(title->lineEdit(), u"Gita al lago"_s);
        } else if (change == u"picture"_s) {
            pickFile(file, m_png);
        }
        // Advancing the clock 40 s makes the second press happen at a later app time. A row id of
        // firstPress therefore shows that the first press's id was reused.
        Clock::advance(40 * 1000);
        press();
        // A copy waits for the success text among all the messages, because the earlier error
        // message stays in the list. Composers must close.
        if (copy)
            QTRY_VERIFY2(desk.messages().contains(u"Documento inviato con successo!"_s),
                         qPrintable(desk.messages().join(u" | "_s)));
        else
            QTRY_VERIFY(!desk.window()->findChild<QWidget*>(sheetName));
        testsupport::settle(*m_server);

        const QJsonArray rows = stored(table, {});
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        const QString prefix = copy ? u"sub_"_s : announcement ? u"ann_"_s : u"doc_"_s;
        // The id comes from the first press, while the title checked just below is the one the
        // sheet holds at the second press.
        QCOMPARE(row.value(u"id"_s).toString(), prefix + QString::number(firstPress.toMSecsSinceEpoch()));
        if (!copy)
            QCOMPARE(row.value(u"title"_s).toString(), change == u"title"_s ? u"Gita al lago"_s : u"Gita"_s);
        // Files that were present before are removed from the list, leaving only what this test
        // added.
        QStringList files = m_server->storedPaths(bucket);
        for (const QString& before : filesBefore)
            files.removeOne(before);
        if (!withFile) {
            QVERIFY(files.isEmpty());
            return;
        }
        QCOMPARE(files.size(), 1);
        const QString address = row.value(urlColumn).toString();
        // The URL must point at the one new object. After a picture was picked, its .png object
        // stands in place of the PDF's.
        QVERIFY2(address.endsWith(u'/' + bucket + u'/' + files.first()), qPrintable(address));
        QVERIFY(address.endsWith(change == u"picture"_s ? u".png"_s : u".pdf"_s));
    }

    // Opened for the tour, the board shows its one step after a moment and closes at its end; an empty
    // board has nothing to show, and stays.
    void tourClosesTheBoard_data() {
        QTest::addColumn<bool>("withAnnouncement");
        QTest::newRow("an announcement to point at") << true;
        QTest::newRow("empty board") << false;
    }
    void tourClosesTheBoard() {
        QFETCH(bool, withAnnouncement);
        if (withAnnouncement)
            m_server->seed(u"announcements"_s,
                           QJsonArray{announcementRow(u"t1"_s, m_school->schoolId, u"Tutti"_s, u"all"_s)});
        testsupport::ScreenHarness desk(*m_server, m_school->educator);
        // The second constructor argument opens the board for the tour. QPointer turns null once
        // the page is deleted, so the test can watch it close.
        QPointer<CommunicationsScreen> page = desk.show<CommunicationsScreen>(
            [](const ScreenContext& c) -> QWidget* { return new CommunicationsScreen(c, true); });
        if (!withAnnouncement) {
            QTRY_VERIFY(!shownTexts(page, u"noAnnouncementsLabel"_s).isEmpty());
            // The tour is tried once the board has loaded, and finds nothing to point at.
            QTRY_VERIFY(testsupport::tourSession(page));
            testsupport::letNothingHappen();
            QVERIFY(!testsupport::tourOverlay(page));
            QVERIFY(page && page->isVisible());
            return;
        }
        TourOverlay* overlay = nullptr;
        // Waits until the overlay is up and focused, and checks the page has not already closed.
        QTRY_VERIFY(page && (overlay = testsupport::tourOverlay(page)) && overlay->isFocused());
        QCOMPARE(qobject_cast<TourStepCard*>(overlay->card())->title(), u"📢 Avvisi Ricevuti"_s);
        // The board's tour has one step, so "next" ends it. The app goes to /home and deletes the
        // page.
        QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
        QTRY_COMPARE(desk.location(), u"/home"_s);
        QTRY_VERIFY(!page);
    }

    // With nothing beneath it (a parent's page opened on its own), the back arrow goes to the parent home.
    void backArrowFallsBackToTheParentHome() {
        testsupport::ScreenHarness desk(*m_server, m_school->parent);
        // The harness opens with a single route and starts on it; "/parent" is passed as the third
        // argument.
        desk.open({{u"/educator/documents"_s,
                    [](const ScreenContext& c) -> QWidget* { return new DocumentsScreen(c); }}},
                  u"/educator/documents"_s, {u"/parent"_s});
        // The documents page carries its own back button, found by object name.
        auto* back = desk.page<DocumentsScreen>()->findChild<QToolButton*>(u"backButton"_s);
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_COMPARE(desk.location(), u"/parent"_s);
    }

    // A year's board makes the cards near the view, not one per announcement, newest first; the oldest
    // comes once the board is scrolled to its end.
    void longBoardMakesCardsAsTheyScrollIntoView() {
        QJsonArray rows;
        // Sixty rows, each i days older than the one before, so "Avviso 0" is newest and "Avviso
        // 59" oldest.
        for (int i = 0; i < 60; ++i) {
            QJsonObject row =
                announcementRow(u"long%1"_s.arg(i), m_school->schoolId, u"Avviso %1"_s.arg(i), u"all"_s);
            row.insert(u"date"_s, models::toIsoLocalText(QDateTime::currentDateTime().addDays(-i)));
            rows.append(row);
        }
        m_server->seed(u"announcements"_s, rows);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminCommunicationsScreen>();
        QTRY_VERIFY(cardTitled<AnnouncementCard>(page, u"Avviso 0"_s));
        // The newest announcement is at the top of the list.
        QCOMPARE(shownTexts(page, u"announcementTitleLabel"_s).first(), u"Avviso 0"_s);
        // After a short wait no more cards should appear on their own. Fewer than 30 of the 60
        // cards existing shows that cards are made lazily.
        QTest::qWait(100); // any growing towards the view is over
        QVERIFY2(page->findChildren<AnnouncementCard*>().size() < 30,
                 qPrintable(QString::number(page->findChildren<AnnouncementCard*>().size())));
        auto* area = page->findChild<QScrollArea*>();
        QVERIFY(area);
        // The scroll bar's maximum grows as cards are made, so the bar is moved to the current
        // maximum repeatedly, up to 100 times, until the oldest card exists.
        for (int step = 0; step < 100 && !cardTitled<AnnouncementCard>(page, u"Avviso 59"_s); ++step) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            QTest::qWait(10);
        }
        QVERIFY(cardTitled<AnnouncementCard>(page, u"Avviso 59"_s));
        // The oldest announcement ends up at the bottom.
        QCOMPARE(shownTexts(page, u"announcementTitleLabel"_s).last(), u"Avviso 59"_s);
    }

    // Staff delete after a question on the shared board, at once on the administrator's.
    void deleting() {
        const QString s = m_school->schoolId;
        m_server->seed(u"announcements"_s, QJsonArray{announcementRow(u"d1"_s, s, u"Uno"_s, u"all"_s),
                                                      announcementRow(u"d2"_s, s, u"Due"_s, u"all"_s)});
        {
            testsupport::ScreenHarness desk(*m_server, m_school->educator);
            auto* page = desk.show<CommunicationsScreen>();
            AnnouncementCard* card = nullptr;
            QTRY_VERIFY((card = cardTitled<AnnouncementCard>(page, u"Uno"_s)));
            // On the shared board the delete first opens a modal question.
            QTest::mouseClick(card->deleteButton(), Qt::LeftButton);
            ModalOverlay* question = nullptr;
            QTRY_VERIFY((question = AppUI::topmostOverlay(desk.window())));
            QPushButton* confirm = nullptr;
            // The confirm button is found by its text "Elimina"; if several match, the last one
            // found is used.
            for (QPushButton* button : question->findChildren<QPushButton*>())
                if (button->text() == u"Elimina"_s) confirm = button;
            QVERIFY(confirm);
            QTest::mouseClick(confirm, Qt::LeftButton);
            QTRY_VERIFY(!cardTitled<AnnouncementCard>(page, u"Uno"_s));
            // Only d1 is gone from the server; d2 remains for the administrator's part.
            QCOMPARE(stored(u"announcements"_s, u"id=eq.d1"_s).size(), 0);
        }
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = desk.show<AdminCommunicationsScreen>();
        AnnouncementCard* card = nullptr;
        QTRY_VERIFY((card = cardTitled<AnnouncementCard>(page, u"Due"_s)));
        // On the administrator's board the delete starts at once, with no question overlay.
        QTest::mouseClick(card->deleteButton(), Qt::LeftButton);
        QVERIFY(!AppUI::topmostOverlay(desk.window()));
        // Deleting d2, the last row, leaves the empty-board label.
        QTRY_COMPARE(shownTexts(page, u"noAnnouncementsLabel"_s),
                     QStringList{u"Nessun avviso pubblicato."_s});
        QCOMPARE(stored(u"announcements"_s, {}).size(), 0);
    }

    // A delete the server refuses at once on the administrator's board: the reason is shown, the card
    // stays and its button works again.
    void refusedDeleteGivesTheButtonBack() {
        const QString s = m_school->schoolId;
        m_server->seed(u"announcements"_s, QJsonArray{announcementRow(u"r1"_s, s, u"Resta"_s, u"all"_s)});
        // Only deletes on the announcements table are refused, so the board still loads its row.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "DELETE" && e.path.startsWith(u"/rest/v1/announcements"_s);
        });
        auto desk = deskThrough(front, m_school->admin);
        auto* page = desk->show<AdminCommunicationsScreen>();
        AnnouncementCard* card = nullptr;
        QTRY_VERIFY((card = cardTitled<AnnouncementCard>(page, u"Resta"_s)));
        QTest::mouseClick(card->deleteButton(), Qt::LeftButton);
        // The button is disabled right after the click, while the request is still on its way.
        QVERIFY(!card->deleteButton()->isEnabled());
        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY2(desk->messages().first().startsWith(u"Errore durante l'eliminazione: "_s),
                 qPrintable(desk->messages().first()));
        // The card is looked up again, since it may have been rebuilt, and its delete button must
        // work again.
        QTRY_VERIFY((card = cardTitled<AnnouncementCard>(page, u"Resta"_s)) &&
                    card->deleteButton()->isEnabled());
        // The refused delete leaves the row stored.
        QCOMPARE(stored(u"announcements"_s, u"id=eq.r1"_s).size(), 1);
    }
};

PIMBROOK_TEST_CLASS(BoardScreensTest)
#include "test_board_screens.moc"
