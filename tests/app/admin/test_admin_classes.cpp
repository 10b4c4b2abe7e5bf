// The administrator's class list against the in-process server: the choice tables, the cards, the class
// sheet's writes (defaults, an emoji, a trimmed name, a blank one, a refused one, a double click) and the
// optional tour that closes the page with its outcome.

#include "people_fixture.h"
#include "recording_speech_engine.h"
#include "screens/admin/admin_classes_screen.h"
#include "screens/admin/class_appearance_picker.h"
#include "screens/admin/class_sheet.h"
#include "services/platform/app_paths.h"
#include "settle.h"
#include "test_registry.h"
#include "theme/class_choices.h"
#include "tour_lookup.h"
#include "widgets/async_body.h"
#include "widgets/floating_action_button.h"
#include "widgets/premium_card.h"
#include "widgets/progress_button.h"
#include "widgets/text_field.h"
#include "widgets/tour_overlay.h"
#include "widgets/tour_step_card.h"
#include "widgets/tutorial_session.h"

#include <QAbstractButton>
#include <QTest>

using namespace admintest;

// Each test below builds its own ScreenHarness against the one server started in initTestCase, so
// rows written by one test are still there for the next. That is why tests that count rows either
// take a count first or look up a name only they use.
class AdminClassesTest : public AdminScreenTest {
    Q_OBJECT

    AdminClassesScreen* classesPage(testsupport::ScreenHarness& desk) {
        // Waits only until the body stops loading, so the helper also returns for an empty or
        // failed list and not just for one with data.
        auto* page = desk.show<AdminClassesScreen>();
        // QTRY_VERIFY returns from the enclosing function on failure, so it is wrapped in a void
        // lambda. This lets the helper still return a pointer.
        [&] { QTRY_VERIFY(page->body()->state() != AsyncBody::State::loading); }();
        return page;
    }
    ClassSheet* openNewSheet(testsupport::ScreenHarness& desk, AdminClassesScreen* page) {
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        ClassSheet* sheet = nullptr;
        // The sheet is searched for under the whole window, not under the page, and the same
        // lambda wrapping keeps the pointer return type valid.
        [&] { QTRY_VERIFY((sheet = desk.window()->findChild<ClassSheet*>())); }();
        return sheet;
    }
    // Gets every class row and filters by exact name on the client, so a stored name that was not
    // trimmed would not match.
    QList<QJsonObject> classesNamed(const QString& name) {
        QList<QJsonObject> found;
        for (const auto& row : m_server->rows(u"school_classes"_s))
            if (row.toObject().value(u"name"_s).toString() == name) found.append(row.toObject());
        return found;
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    // A new recording engine is installed before every test function and every data row, so speech
    // from one tour cannot carry into the next.
    void init() { TutorialSession::setSpeechEngine(std::make_shared<RecordingSpeechEngine>()); }

    void colourChoices_data() {
        QTest::addColumn<int>("index");
        // The colours are 32-bit ARGB with alpha FF, which read as negative once cast to signed.
        // For example, qint32(0xFF8BC34A) is 4287349578 − 4294967296 = −7617718.
        QTest::addColumn<qint64>("stored"); // the signed value a class row holds
        QTest::newRow("cyan first") << 0 << qint64(-16728876);
        QTest::newRow("light green") << 3 << qint64(qint32(0xFF8BC34A));
        QTest::newRow("deep purple") << 9 << qint64(qint32(0xFF673AB7));
        QTest::newRow("blue last") << 11 << qint64(qint32(0xFF2196F3));
    }
    void colourChoices() {
        QFETCH(int, index);
        QFETCH(qint64, stored);
        // Twelve choices, so index 11 in the rows above is the last one.
        QCOMPARE(classColorChoices().size(), 12);
        QCOMPARE(qint64(SchoolClass::storedColor(classColorChoices().at(index))), stored);
    }

    void iconChoices_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("codePoint");
        QTest::addColumn<QString>("family");
        QTest::newRow("star first") << 0 << 0xE838 << u"MaterialIcons"_s;
        // Indices 0 to 10 come from the icon font and 11 to 33 are emoji. Row 11 checks the
        // boundary from both sides.
        QTest::newRow("sailing closes the font's glyphs") << 10 << 0xE502 << u"MaterialIcons"_s;
        QTest::newRow("butterfly opens the emoji") << 11 << 129419 << u"Emoji"_s;
        QTest::newRow("owl") << 26 << 129417 << u"Emoji"_s;
        QTest::newRow("balloon last") << 33 << 127880 << u"Emoji"_s;
    }
    void iconChoices() {
        QFETCH(int, index);
        QFETCH(int, codePoint);
        QFETCH(QString, family);
        QCOMPARE(classIconChoices().size(), 34);
        QCOMPARE(classIconChoices().at(index).codePoint, codePoint);
        QCOMPARE(classIconChoices().at(index).fontFamily, std::optional<QString>(family));
        // Code points tell the choices apart: the edit sheet marks a tile by its code point alone.
        QSet<int> codes;
        for (const IconDescriptor& icon : classIconChoices())
            codes.insert(icon.codePoint);
        QCOMPARE(codes.size(), 34);
    }

    // The cards in the order the server gives, with their cloud id.
    void cardsShowTheClasses() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = classesPage(desk);
        // This is QTRY because the cards appear only after the async load. The order expected is
        // the server's order, not a sorted one.
        QTRY_COMPARE(texts(page, u"classNameLabel"_s), (QStringList{u"Sezione A"_s, u"Sezione B"_s}));
        QCOMPARE(texts(page, u"classIdLabel"_s),
                 (QStringList{u"ID Cloud: class_a"_s, u"ID Cloud: class_b"_s}));
        auto* card = named<PremiumCard>(page, u"Sezione B"_s);
        QVERIFY(card);
        // Clicking a card must route to the detail path built from that card's id, not from its
        // name.
        card->click();
        QTRY_COMPARE(desk.location(), AppPaths::adminClassDetail(u"class_b"_s));
    }

    void newClassStoresWhatWasChosen_data() {
        QTest::addColumn<QString>("typed");
        // With -1 there is no icon click, so the icon preselected by the sheet is the one stored.
        QTest::addColumn<int>("iconIndex"); // -1: the icons left alone
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("iconCode");
        QTest::addColumn<QString>("iconFamily");
        QTest::newRow("defaults: cyan and the star")
            << u"Api"_s << -1 << u"Api"_s << 0xE838 << u"MaterialIcons"_s;
        QTest::newRow("an emoji, the name trimmed")
            << u"  Farfalle "_s << 11 << u"Farfalle"_s << 129419 << u"Emoji"_s;
    }
    void newClassStoresWhatWasChosen() {
        QFETCH(QString, typed);
        QFETCH(int, iconIndex);
        QFETCH(QString, name);
        QFETCH(int, iconCode);
        QFETCH(QString, iconFamily);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = classesPage(desk);
        ClassSheet* sheet = openNewSheet(desk, page);
        QCOMPARE(sheet->windowTitle(), u"Nuova Classe"_s);
        QCOMPARE(sheet->saveButton()->text(), u"Crea Classe"_s);
        // A new sheet starts with the first colour and the first icon checked. That is why both
        // data rows expect the same stored colour, −16728876.
        QVERIFY(sheet->picker()->colourButtons().first()->isChecked());
        QVERIFY(sheet->picker()->iconButtons().first()->isChecked());
        // In the second row, index 11 replaces the preselected star with the first emoji.
        if (iconIndex >= 0) QTest::mouseClick(sheet->picker()->iconButtons().at(iconIndex), Qt::LeftButton);
        QTest::keyClicks(sheet->nameField()->lineEdit(), typed);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The sheet only disappears after a successful insert, so its absence marks the write as
        // done.
        QTRY_VERIFY(!desk.window()->findChild<ClassSheet*>());

        const QList<QJsonObject> stored = classesNamed(name);
        QCOMPARE(stored.size(), 1);
        // The id is not known in advance, so only its prefix is checked.
        QVERIFY(stored.first().value(u"id"_s).toString().startsWith(u"class_"_s));
        QCOMPARE(stored.first().value(u"school_id"_s).toString(), schoolId());
        QCOMPARE(stored.first().value(u"color"_s).toInteger(), qint64(-16728876));
        QCOMPARE(stored.first().value(u"icon_code"_s).toInt(), iconCode);
        QCOMPARE(stored.first().value(u"icon_family"_s).toString(), iconFamily);
        // The list shows the new class at once; a creation says nothing more.
        QTRY_VERIFY(texts(page, u"classNameLabel"_s).contains(name));
        QVERIFY(desk.messages().isEmpty());
    }

    void blankNameIsRefused() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        ClassSheet* sheet = openNewSheet(desk, classesPage(desk));
        // Only spaces are typed, so the name is refused after trimming. The row count taken here
        // shows that no insert happened.
        const qsizetype before = m_server->rows(u"school_classes"_s).size();
        QTest::keyClicks(sheet->nameField()->lineEdit(), u"   "_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The refusal is a message with the sheet still open, so the user can correct the name
        // there.
        QTRY_COMPARE(desk.messages(), QStringList{u"Inserisci il nome della classe"_s});
        QVERIFY(desk.window()->findChild<ClassSheet*>());
        QCOMPARE(m_server->rows(u"school_classes"_s).size(), before);
    }

    // The button is off while the insert runs: two quick clicks make one class.
    void doubleClickMakesOneClass() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        ClassSheet* sheet = openNewSheet(desk, classesPage(desk));
        QTest::keyClicks(sheet->nameField()->lineEdit(), u"Coccinelle"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // Checked right after the first click without waiting. The button must already be
        // disabled, so the second click lands on a disabled button.
        QVERIFY(!sheet->saveButton()->isEnabled());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<ClassSheet*>());
        // Lets any outstanding request finish before counting, so a second insert that arrived
        // late would still be counted.
        testsupport::settle(*m_server);
        QCOMPARE(classesNamed(u"Coccinelle"_s).size(), 1);
    }

    void refusedInsertKeepsTheSheet() {
        // The predicate returns true only for requests the front should refuse. Only the insert is
        // refused, so the list still loads.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "POST" && e.path.endsWith(u"/school_classes"_s);
        });
        auto desk = adminThrough(front);
        ClassSheet* sheet = openNewSheet(*desk, classesPage(*desk));
        QTest::keyClicks(sheet->nameField()->lineEdit(), u"Bruchi"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY(desk->window()->findChild<ClassSheet*>());
        // After the refusal the typed name is kept, and the button turns back on so the user can
        // retry.
        QCOMPARE(sheet->nameField()->text(), u"Bruchi"_s);
        QTRY_VERIFY(sheet->saveButton()->isEnabled());
        QVERIFY(classesNamed(u"Bruchi"_s).isEmpty());
    }

    // An empty school: the two-line text, which the tour's first step highlights; the tour's end closes the
    // page with true, "CHIUDI" with false; without the request there is no tour.
    void tourClosesThePage_data() {
        QTest::addColumn<bool>("skip");
        QTest::newRow("followed to the end") << false;
        QTest::newRow("closed") << true;
    }
    void tourClosesThePage() {
        QFETCH(bool, skip);
        // The static counter gives each data row its own empty school id and admin address instead
        // of reusing the first row's.
        static int schools = 0;
        const QString empty = m_server->createSchool(u"Vuota"_s, u"school_empty_%1"_s.arg(++schools));
        const auto admin = m_server->createUser(empty, u"ADMIN"_s, u"admin%1@vuota.it"_s.arg(schools));
        testsupport::ScreenHarness desk(*m_server, admin);
        // Only /classes is registered, built with the tour request set to true, and the desk
        // starts on /home with it in the history. The page is then pushed on top of it.
        desk.open({{u"/classes"_s,
                    [](const ScreenContext& c) -> QWidget* { return new AdminClassesScreen(c, true); }}},
                  u"/home"_s, {u"/home"_s});
        // The push yields a pending result that the page completes when it closes. It is awaited
        // at the end.
        auto pushed = desk.router().push(u"/classes"_s);
        QPointer<AdminClassesScreen> page = desk.page<AdminClassesScreen>();
        QVERIFY(page);
        QTRY_COMPARE(
            texts(page, u"noClassesLabel"_s),
            QStringList{u"Nessuna classe esistente nel Cloud.\nPremi il tasto + per crearne una."_s});

        TourOverlay* overlay = nullptr;
        // Waits both for the overlay to exist and for it to take focus before its card is read.
        QTRY_VERIFY((overlay = testsupport::tourOverlay(page)) && overlay->isFocused());
        QCOMPARE(qobject_cast<TourStepCard*>(overlay->card())->title(), u"🏫 Elenco Sezioni"_s);
        // The first step's first target must be the empty-list label itself.
        QCOMPARE(overlay->targets().first().key.data(), page->findChild<QLabel*>(u"noClassesLabel"_s));
        if (skip) {
            QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourCloseButton"_s), Qt::LeftButton);
        } else {
            QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
            // After the first "next" the overlay must move to index 1 and keep focus. The second
            // "next" on this last step ends the tour.
            QTRY_VERIFY(overlay->isFocused() && overlay->currentIndex() == 1);
            QCOMPARE(qobject_cast<TourStepCard*>(overlay->card())->title(), u"➕ Nuova Classe"_s);
            QTest::mouseClick(overlay->findChild<QPushButton*>(u"tourNextButton"_s), Qt::LeftButton);
        }
        // The tour's end or its close button must close the page, which the QPointer shows by
        // becoming null.
        QTRY_VERIFY(!page);
        const std::optional<QVariant> result = testsupport::await(std::move(pushed));
        QVERIFY(result.has_value());
        // A tour followed to the end yields true; closing it yields false.
        QCOMPARE(result->toBool(), !skip);
    }

    void noTourWithoutTheRequest() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = classesPage(desk);
        QTRY_VERIFY(page->body()->state() != AsyncBody::State::loading);
        // Gives a tour time to appear if the page were going to start one, so the absence checks
        // below are meaningful.
        testsupport::letNothingHappen();
        QVERIFY(!testsupport::tourOverlay(page));
        QVERIFY(!testsupport::tourSession(page));
    }
};

PIMBROOK_TEST_CLASS(AdminClassesTest)
#include "test_admin_classes.moc"
