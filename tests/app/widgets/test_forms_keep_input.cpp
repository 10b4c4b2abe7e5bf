// A form keeps what was typed: a page or sheet holding unsaved input asks before a stray Escape, back key,
// close button or tap beside it closes it; the focus goes back to the control that opened a sheet; a combo
// box takes Enter and Down for itself; a field's error goes once the field is right; no panel is
// see-through.

#include "await_task.h"
#include "overlay_window.h"
#include "router/router.h"
#include "router/router_view.h"
#include "screens/shared/board/picked_file_button.h"
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"
#include "settle.h"
#include "state/provider_container.h"
#include "test_registry.h"
#include "theme/app_theme.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/birth_date_button.h"
#include "widgets/chip_group.h"
#include "widgets/date_pickers.h"
#include "widgets/desktop_input.h"
#include "widgets/file_picker.h"
#include "widgets/image_picker.h"
#include "widgets/page_scaffold.h"
#include "widgets/screen_context.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"
#include "widgets/unsaved_input.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using testsupport::press;

namespace {

// A sheet with a name field, notes, a combo box and a default save button.
QWidget* childSheet(ModalOverlay& sheet) {
    auto* box = new QWidget;
    SheetScaffold scaffold(box, u"Registra Bambino"_s);
    auto* name = new QLineEdit(box);
    name->setObjectName(u"nameLineEdit"_s);
    auto* notes = new QPlainTextEdit(box);
    notes->setObjectName(u"notesTextEdit"_s);
    auto* gender = new QComboBox(box);
    gender->setObjectName(u"genderCombo"_s);
    gender->addItems({u"Maschio"_s, u"Femmina"_s, u"Altro"_s});
    auto* save = new QPushButton(u"Salva"_s, box);
    save->setDefault(true);
    for (QWidget* w : QList<QWidget*>{name, notes, gender, save})
        scaffold.column()->addWidget(w);
    QObject::connect(save, &QPushButton::clicked, &sheet, [&sheet] { sheet.closeWith(u"saved"_s); });
    return box;
}

// A sheet whose input is only picked: a tick box, a switch, a chip and a date picked with "CAMBIA".
QWidget* pickedSheet(ModalOverlay&) {
    auto* box = new QWidget;
    SheetScaffold scaffold(box, u"Modifica Bambino"_s);
    auto* tick = new QCheckBox(u"Pranzo"_s, box);
    tick->setObjectName(u"lunchCheckBox"_s);
    auto* toggle = new ToggleSwitch(box);
    toggle->setObjectName(u"therapySwitch"_s);
    auto* chips = new ChipGroup(ChipGroup::Mode::Choice, box);
    chips->setObjectName(u"classChips"_s);
    chips->addChip(u"Girasoli"_s, u"K1"_s);
    chips->addChip(u"Tulipani"_s, u"K2"_s);
    auto* change = new QPushButton(u"CAMBIA"_s, box);
    change->setObjectName(u"changeBirthDateButton"_s);
    QObject::connect(change, &QPushButton::clicked, box, [box] {
        runDetached(box, [](QWidget* over) -> QCoro::Task<> {
            co_await DatePicker::pick(over, QDate(2022, 3, 4));
        }(box));
    });
    auto* photo = new ImagePicker(ImagePicker::Shape::circle, 80, u"Scegli foto"_s, u"Scegli la foto"_s, box);
    photo->setObjectName(u"photoPicker"_s);
    auto* file = new PickedFileButton(u"Allega un file"_s, box);
    for (QWidget* w : QList<QWidget*>{tick, toggle, chips, change, photo, file})
        scaffold.column()->addWidget(w);
    return box;
}

class FormPage : public QWidget {
    Q_OBJECT

public:
    explicit FormPage(const ScreenContext& context) {
        PageScaffold scaffold(this, u"Registra Bambino"_s, context, {.backArrow = true});
        auto* body = new QWidget(this);
        auto* column = new QVBoxLayout(body);
        auto* name = new QLineEdit(body);
        name->setObjectName(u"nameLineEdit"_s);
        column->addWidget(name);
        auto* therapy = new ToggleSwitch(body);
        therapy->setObjectName(u"therapySwitch"_s);
        column->addWidget(therapy);
        column->addWidget(TextField::searchBox(u"searchLineEdit"_s, u"Cerca…"_s, body));
        scaffold.setBody(body);
    }
};

} // namespace

class FormsKeepInputTest : public testsupport::OverlayWindowTest {
    Q_OBJECT
    QTemporaryDir m_preferences;

    // The open "Uscire senza salvare?" question, answered with `button` ("Esci" or "Resta").
    bool answerLeaveQuestion(const QString& button) {
        ModalOverlay* question = overlay();
        if (!question || question->accessibleName() != u"Uscire senza salvare?"_s) return false;
        for (QPushButton* candidate : question->findChildren<QPushButton*>())
            if (candidate->text() == button) {
                candidate->click();
                return true;
            }
        return false;
    }

    // Tries to leave `sheet` by Escape, its close button or a tap beside it.
    void leave(ModalOverlay* sheet, const QString& how) {
        if (how == u"escape"_s)
            press(m_window.get(), Qt::Key_Escape);
        else if (how == u"close"_s)
            sheet->closeButton()->click();
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
    }

private Q_SLOTS:
    void initTestCase() {
        desktop_input::install();
        // The file picker remembers its folder among the preferences.
        testsupport::awaitTask(LocalStorageService::init(m_preferences.filePath(u"forms.ini"_s),
                                                         std::make_shared<MemoryCredentialStore>()));
    }
    void init() { openWindow(); }
    void cleanup() {
        FilePicker::clearNextFileNames();
        closeWindow();
    }

    // What was typed into a sheet survives Escape, its close button and a tap beside it until the person
    // says to leave; an untouched sheet closes at once.
    void sheetAsksBeforeLosingInput_data() {
        QTest::addColumn<QString>("typedInto");
        QTest::addColumn<QString>("how");
        QTest::newRow("nothing typed, Escape") << QString() << u"escape"_s;
        QTest::newRow("a name, Escape") << u"nameLineEdit"_s << u"escape"_s;
        QTest::newRow("notes, the close button") << u"notesTextEdit"_s << u"close"_s;
        QTest::newRow("a name, a tap beside the sheet") << u"nameLineEdit"_s << u"tap"_s;
    }
    void sheetAsksBeforeLosingInput() {
        QFETCH(QString, typedInto);
        QFETCH(QString, how);
        auto task = AppUI::showModalBottomSheet(m_window.get(), childSheet);
        QPointer<ModalOverlay> sheet = overlay();
        if (!typedInto.isEmpty()) {
            QWidget* field = inOverlay(typedInto);
            field->setFocus(Qt::MouseFocusReason); // a person clicks into a field before typing
            QTest::keyClicks(field, u"Anna"_s);
        }
        const auto close = [&] { leave(sheet, how); };
        close();
        if (typedInto.isEmpty()) {
            QVERIFY(!QCoro::waitFor(std::move(task)).has_value());
            return;
        }
        QVERIFY(sheet && !sheet->isClosing());
        QVERIFY(answerLeaveQuestion(u"Resta"_s));
        QTRY_COMPARE(overlay(), sheet.data());
        QVERIFY(!sheet->isClosing());
        close();
        QVERIFY(answerLeaveQuestion(u"Esci"_s));
        QVERIFY(!QCoro::waitFor(std::move(task)).has_value());
    }

    // A value picked, not typed, is input too: every picked control × every way out of the sheet asks
    // before it is lost.
    void pickedValueAsksBeforeLeaving_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("how");
        for (const QString& control : {u"lunchCheckBox"_s, u"therapySwitch"_s, u"chip"_s,
                                       u"changeBirthDateButton"_s, u"photoPicker"_s, u"pickFileButton"_s})
            for (const QString& how : {u"escape"_s, u"close"_s, u"tap"_s})
                QTest::addRow("%s, %s", qPrintable(control), qPrintable(how)) << control << how;
    }
    void pickedValueAsksBeforeLeaving() {
        QFETCH(QString, control);
        QFETCH(QString, how);
        auto task = AppUI::showModalBottomSheet(m_window.get(), pickedSheet);
        QPointer<ModalOverlay> sheet = overlay();
        if (control == u"chip"_s) {
            QTest::mouseClick(inOverlay<ChipGroup>(u"classChips"_s)->chips().at(1), Qt::LeftButton);
        } else if (control == u"changeBirthDateButton"_s) {
            QTest::mouseClick(inOverlay<QPushButton>(control), Qt::LeftButton);
            QTRY_VERIFY(overlay() != sheet.data());
            QTest::mouseClick(overlay()->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
            QTRY_COMPARE(overlay(), sheet.data());
            QTRY_VERIFY(unsaved_input::holdsUnsaved(sheet));
        } else if (control == u"photoPicker"_s || control == u"pickFileButton"_s) {
            // A picture that is really one: the photo picker refuses anything else at the pick.
            const QString picked = QDir::temp().filePath(u"Iscrizione A&B.png"_s);
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(picked, "png"));
            FilePicker::setNextFileNames({picked});
            QTest::mouseClick(inOverlay<QWidget>(control), Qt::LeftButton);
            QTRY_VERIFY(unsaved_input::holdsUnsaved(sheet));
        } else {
            auto* button = inOverlay<QAbstractButton>(control);
            // A tick box takes a click on its box, at its left.
            const QPoint where =
                qobject_cast<QCheckBox*>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
            QTest::mouseClick(button, Qt::LeftButton, {}, where);
            QVERIFY(button->isChecked());
            QVERIFY(unsaved_input::holdsUnsaved(sheet));
        }
        leave(sheet, how);
        QVERIFY(sheet && !sheet->isClosing());
        QVERIFY(answerLeaveQuestion(u"Esci"_s));
        QVERIFY(!QCoro::waitFor(std::move(task)).has_value());
    }

    // On a page: the back arrow, Alt+Left and the mouse's back button ask over a typed name or a switch
    // turned; a search typed is nothing to keep.
    void pageAsksBeforeLosingInput_data() {
        QTest::addColumn<QString>("typedInto");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("asks");
        QTest::newRow("a name, Alt+Left") << u"nameLineEdit"_s << u"key"_s << true;
        QTest::newRow("a name, the mouse's back button") << u"nameLineEdit"_s << u"mouse"_s << true;
        QTest::newRow("a name, the back arrow") << u"nameLineEdit"_s << u"arrow"_s << true;
        QTest::newRow("a switch, the back arrow") << u"therapySwitch"_s << u"arrow"_s << true;
        QTest::newRow("a switch, Alt+Left") << u"therapySwitch"_s << u"key"_s << true;
        QTest::newRow("a search, Alt+Left") << u"searchLineEdit"_s << u"key"_s << false;
    }
    void pageAsksBeforeLosingInput() {
        QFETCH(QString, typedInto);
        QFETCH(QString, how);
        QFETCH(bool, asks);
        m_window.reset();
        state::ProviderContainer container;
        Router* router = nullptr;
        Router shown(RouteTable{GoRoute{u"/"_s,
                                        [](const RouteState&) -> QWidget* { return new QWidget; },
                                        {GoRoute{u"child"_s,
                                                 [&](const RouteState&) -> QWidget* {
                                                     return new FormPage({container, *router});
                                                 }}}}},
                     u"/"_s);
        router = &shown;
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 800);
        (new QVBoxLayout(m_window.get()))->addWidget(new RouterView(shown, m_window.get()));
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto pushed = shown.push(u"/child"_s);
        Q_UNUSED(pushed)
        QTRY_VERIFY(qobject_cast<FormPage*>(shown.currentPage()));
        QWidget* page = shown.currentPage();
        QTRY_VERIFY(page->isVisible());
        auto* field = page->findChild<QLineEdit*>(typedInto);
        if (field) {
            field->setFocus();
            QTest::keyClicks(field, u"Anna"_s);
        } else {
            QTest::mouseClick(page->findChild<ToggleSwitch*>(typedInto), Qt::LeftButton);
        }
        const auto back = [&] {
            if (how == u"key"_s)
                press(m_window.get(), Qt::Key_Left, Qt::AltModifier);
            else if (how == u"mouse"_s)
                QTest::mouseClick(page, Qt::BackButton, {}, QRect(QPoint(), page->size()).center());
            else
                page->findChild<QToolButton*>(u"backButton"_s)->click();
        };
        back();
        if (asks) {
            testsupport::letNothingHappen();
            QCOMPARE(shown.location(), u"/child"_s);
            QVERIFY(answerLeaveQuestion(u"Resta"_s));
            testsupport::letNothingHappen();
            QCOMPARE(shown.location(), u"/child"_s);
            if (field) QCOMPARE(field->text(), u"Anna"_s);
            back();
            QVERIFY(answerLeaveQuestion(u"Esci"_s));
        }
        QTRY_COMPARE(shown.location(), u"/"_s);
        m_window.reset();
    }

    // Once a sheet closes, the keyboard is back on the button that opened it.
    void focusReturnsToTheOpener() {
        auto* opener = new QPushButton(u"Nuovo Bambino"_s, m_window.get());
        opener->show();
        opener->setFocus();
        auto task = AppUI::showModalBottomSheet(m_window.get(), childSheet);
        QVERIFY(QApplication::focusWidget() != opener);
        press(m_window.get(), Qt::Key_Escape);
        QVERIFY(!QCoro::waitFor(std::move(task)).has_value());
        QCOMPARE(QApplication::focusWidget(), opener);
    }

    // Down picks the next value; Enter on a combo box opens its list and never saves the form.
    void comboTakesItsKeys() {
        auto task = AppUI::showModalBottomSheet(m_window.get(), childSheet);
        auto* combo = inOverlay<QComboBox>(u"genderCombo"_s);
        combo->setFocus(Qt::TabFocusReason);
        press(m_window.get(), Qt::Key_Down);
        QCOMPARE(combo->currentText(), u"Femmina"_s);
        press(m_window.get(), Qt::Key_Return);
        QVERIFY(overlay() && !overlay()->isClosing());
        combo->hidePopup();
        overlay()->dismiss();
        QVERIFY(!QCoro::waitFor(std::move(task)).has_value());
    }

    // An error under a field goes as soon as an edit makes the field right, and only then.
    void fieldErrorClearsOnceFixed() {
        TextField field(u"Password"_s, u"passwordLineEdit"_s, m_window.get());
        field.setValidator(TextField::minLength(6, u"Inserisci una password"_s));
        field.show();
        QVERIFY(!field.validate());
        QVERIFY(field.errorLabel()->isVisible());
        QTest::keyClicks(field.lineEdit(), u"abc"_s);
        QVERIFY(field.errorLabel()->isVisible());
        QTest::keyClicks(field.lineEdit(), u"def"_s);
        QVERIFY(!field.errorLabel()->isVisible());
    }

    // Enter after a typed year keeps the picker open on that year; OK then gives the date in it.
    void typedYearIsApplied() {
        auto task =
            DatePicker::pick(m_window.get(), QDate(2025, 6, 15), QDate(2010, 1, 1), QDate(2026, 12, 31));
        auto* calendar = inOverlay<QCalendarWidget>(u"pickerCalendar"_s);
        QTest::mouseClick(calendar->findChild<QToolButton*>(u"qt_calendar_yearbutton"_s), Qt::LeftButton);
        auto* yearEdit = calendar->findChild<QSpinBox*>(u"qt_calendar_yearedit"_s);
        QTRY_VERIFY(yearEdit->isVisible());
        yearEdit->setFocus();
        yearEdit->selectAll();
        QTest::keyClicks(yearEdit, u"2021"_s);
        press(m_window.get(), Qt::Key_Return);
        QVERIFY(overlay() && !overlay()->isClosing());
        QCOMPARE(calendar->selectedDate(), QDate(2021, 6, 15));
        inOverlay<QPushButton>(u"pickerOkButton"_s)->click();
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional(QDate(2021, 6, 15)));
    }

    // A birth date not yet given opens the picker on a child's age, not on today.
    void birthDateOpensOnAChildsAge() {
        auto* button = new BirthDateButton(u"Data di Nascita"_s, u"birthDateButton"_s, m_window.get());
        button->show();
        button->click();
        QTRY_VERIFY(inOverlay<QCalendarWidget>(u"pickerCalendar"_s));
        QCOMPARE(inOverlay<QCalendarWidget>(u"pickerCalendar"_s)->selectedDate(),
                 Clock::today().addYears(-3));
        overlay()->dismiss();
    }

    // A sheet asking for a see-through fill still hides the page beneath: its panel is the surface colour.
    void panelsAreOpaque() {
        auto* page = new QLabel(m_window.get());
        page->setAutoFillBackground(true);
        QPalette palette = page->palette();
        palette.setColor(QPalette::Window, Qt::red);
        page->setPalette(palette);
        page->setGeometry(m_window->rect());
        page->show();
        auto task = AppUI::showModalBottomSheet(m_window.get(),
                                                [](ModalOverlay&) -> QWidget* {
                                                    auto* box = new QWidget;
                                                    box->setMinimumHeight(300);
                                                    return box;
                                                },
                                                {.backgroundColor = QColor(Qt::transparent)});
        QPointer<ModalOverlay> sheet = overlay();
        QTRY_COMPARE(sheet->slideProgress(), 1.0);
        const QPoint inside = sheet->panel()->geometry().center();
        QCOMPARE(m_window->grab().toImage().pixelColor(inside), AppTheme::color(AppTheme::surface));
        sheet->dismiss();
        QVERIFY(!QCoro::waitFor(std::move(task)).has_value());
    }
};

PIMBROOK_TEST_CLASS(FormsKeepInputTest)
#include "test_forms_keep_input.moc"
