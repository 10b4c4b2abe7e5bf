/*
 * Checks the form's building blocks one at a time: a progress button that runs its action once
 * while busy and recovers from a throwing one, text put on buttons with its "&" kept, text fields
 * that validate only when asked, choice and filter chip groups, and a flow layout that wraps. Each
 * test slot builds its own widgets on the stack, so no state is shared between slots and their
 * order does not matter. The `_data` slots feed rows into the test body of the same name.
 */
#include "test_registry.h"
#include "widgets/chip_group.h"
#include "widgets/flow_layout.h"
#include "widgets/progress_button.h"
#include "widgets/progress_circle.h"
#include "widgets/text_field.h"
#include "widgets/user_text.h"

#include <QAccessible>
#include <QCheckBox>
#include <QCoroTimer>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

// There is no init or cleanup here, unlike the other widget tests, because every slot owns and
// destroys its own widgets.
class FormWidgetsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The action waits on a 150 ms timer, so both extra clicks below land while the first run is
    // still suspended; `runs` staying at 1 shows that neither of them started the action again.
    void progressButtonBlocksDoubleSubmitWhileRunning() {
        ProgressButton button(u"Salva"_s);
        button.show();
        int runs = 0;
        bool finished = false;
        button.setAction([&]() -> QCoro::Task<> {
            ++runs;
            // The timer lives in the coroutine frame, so it stays alive across the `co_await`
            // until it fires.
            QTimer timer;
            timer.start(150);
            co_await timer;
            finished = true;
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.isBusy());
        QVERIFY(!button.isEnabled());
        QVERIFY(button.progressCircle()->isVisible());
        QCOMPARE(button.accessibleName(), u"Salva"_s);
        QTest::mouseClick(&button, Qt::LeftButton); // ignored while busy
        button.click();
        // The QTRY forms are needed because the action finishes, and the busy state is cleared,
        // only once the event loop has delivered the timer.
        QTRY_VERIFY(finished);
        QTRY_VERIFY(!button.isBusy());
        QCOMPARE(runs, 1);
        QVERIFY(button.isEnabled());
        QCOMPARE(button.text(), u"Salva"_s);
        QVERIFY(!button.progressCircle()->isVisible());
    }

    // A button's spoken name is its text: a count changed later is read as shown, also while the button is
    // busy and its text hidden.
    void progressButtonSpeaksItsCurrentText() {
        ProgressButton button(u"Aggiungi 0 Selezionati"_s);
        // The interface is taken before the text changes, so the checks below read the name live
        // rather than as it was when the button was made.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&button);
        button.setText(u"Aggiungi 3 Selezionati"_s);
        QCOMPARE(spoken->text(QAccessible::Name), u"Aggiungi 3 Selezionati"_s);
        // Busy hides the text from view, but the spoken name must still be the last text set.
        button.setBusy(true);
        QCOMPARE(spoken->text(QAccessible::Name), u"Aggiungi 3 Selezionati"_s);
        button.setBusy(false);
        button.setText(u"Aggiungi 4 Selezionati"_s);
        QCOMPARE(spoken->text(QAccessible::Name), u"Aggiungi 4 Selezionati"_s);
    }

    // A person's text on a tick box, a radio button or a push button keeps its "&", shown and spoken.
    void userTextKeepsItsAmpersand_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("tick box") << u"check"_s;
        QTest::newRow("radio button") << u"radio"_s;
        QTest::newRow("push button") << u"push"_s;
    }
    void userTextKeepsItsAmpersand() {
        QFETCH(QString, kind);
        // A pointer to the common base lets one test body serve all three rows of button kinds.
        std::unique_ptr<QAbstractButton> button;
        if (kind == u"check"_s)
            button = std::make_unique<QCheckBox>();
        else if (kind == u"radio"_s)
            button = std::make_unique<QRadioButton>();
        else
            button = std::make_unique<QPushButton>();
        // A previous name is set first, so the check below shows that setUserText replaces it.
        button->setAccessibleName(u"vecchio"_s);
        setUserText(button.get(), u"Iscrizione A&B.pdf"_s);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button.get());
        QCOMPARE(spoken->text(QAccessible::Name), u"Iscrizione A&B.pdf"_s);
        // No shortcut: Alt+B does not press it.
        QVERIFY(button->shortcut().isEmpty());
        // Each "&" is doubled: the two in "Rossi && Figli" become four, which Qt then shows as two
        // literal ampersands.
        QCOMPARE(buttonText(u"Rossi && Figli"_s), u"Rossi &&&& Figli"_s);
    }

    void progressButtonRecoversFromAThrowingAction() {
        ProgressButton button(u"Invia"_s);
        // The `co_return` makes the lambda a coroutine, so the exception is raised inside the task
        // rather than when the lambda is called.
        button.setAction([]() -> QCoro::Task<> {
            throw std::runtime_error("rete assente");
            co_return;
        });
        // The test only goes on if the failed run leaves the button idle and enabled, with no
        // exception reaching the test.
        QCoro::waitFor(button.run());
        QVERIFY(!button.isBusy());
        QVERIFY(button.isEnabled());
    }

    void textFieldValidatesOnSubmit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QString() << u"Inserisci l'email"_s;
        // Blanks alone get the "enter it" message rather than "invalid", so the email check treats
        // whitespace as empty.
        QTest::newRow("blanks only") << u"   "_s << u"Inserisci l'email"_s;
        QTest::newRow("no at sign") << u"mario.rossi"_s << u"Email non valida"_s;
        // An at sign with no dot after it in the domain is still rejected.
        QTest::newRow("no domain dot") << u"mario@scuola"_s << u"Email non valida"_s;
        QTest::newRow("valid") << u"mario@scuola.it"_s << QString();
    }
    void textFieldValidatesOnSubmit() {
        QFETCH(QString, text);
        QFETCH(QString, error);
        TextField field(u"Email"_s, u"emailLineEdit"_s);
        field.setValidator(TextField::email(u"Inserisci l'email"_s, u"Email non valida"_s));
        field.show();
        // keyClicks types one key at a time, as a person would, rather than setting the text
        // directly.
        QTest::keyClicks(field.lineEdit(), text);
        // Nothing is shown before the form is submitted.
        QVERIFY(field.errorLabel()->isHidden());
        QCOMPARE(field.validate(), error.isEmpty());
        QCOMPARE(field.errorText(), error);
        QCOMPARE(field.errorLabel()->isVisible(), !error.isEmpty());
        // The error label's name is the line edit's name with "ErrorLabel" appended.
        QCOMPARE(field.errorLabel()->objectName(), u"emailLineEditErrorLabel"_s);
        QCOMPARE(field.lineEdit()->accessibleName(), u"Email"_s);
    }

    void validateAllShowsEveryError() {
        TextField name(u"Nome"_s);
        TextField password(u"Password"_s);
        name.setValidator(TextField::required(u"Obbligatorio"_s));
        password.setValidator(TextField::minLength(6, u"Almeno 6 caratteri"_s));
        password.setText(u"123"_s);
        // validateAll checks every field instead of stopping at the first failure, so both errors
        // are shown at once.
        QVERIFY(!TextField::validateAll({&name, &password}));
        QCOMPARE(name.errorText(), u"Obbligatorio"_s);
        QCOMPARE(password.errorText(), u"Almeno 6 caratteri"_s);
        name.setText(u"Anna"_s);
        password.setText(u"123456"_s);
        QVERIFY(TextField::validateAll({&name, &password}));
        // Validating again clears an error that was shown earlier.
        QVERIFY(name.errorText().isEmpty());
    }

    void passwordEyeTogglesVisibility() {
        TextField field(u"Password"_s, u"passwordLineEdit"_s);
        field.setPassword(true);
        field.show();
        // The eye button's name is the line edit's name with "ToggleButton" appended.
        auto* eye = field.findChild<QToolButton*>(u"passwordLineEditToggleButton"_s);
        QVERIFY(eye);
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->accessibleName(), u"Mostra password"_s);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->accessibleName(), u"Nascondi password"_s);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
    }

    // The suffix sits after the typed text, inside the field, and is never part of the value.
    void suffixStaysOutOfTheValue() {
        TextField field(u"Email"_s, u"emailLineEdit"_s);
        // A fixed width of 320 gives the suffix a known room, so the geometry checks below mean
        // something.
        field.resize(320, field.sizeHint().height());
        field.setSuffix(u"@scuola.example"_s);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QTest::keyClicks(field.lineEdit(), u"mario.rossi"_s);
        QCOMPARE(field.text(), u"mario.rossi"_s);
        QCOMPARE(field.suffix(), u"@scuola.example"_s);
        QCOMPARE(field.lineEdit()->accessibleDescription(), u"@scuola.example"_s);
        auto* suffix = field.findChild<QLabel*>(u"fieldSuffix"_s);
        QVERIFY(suffix && suffix->isVisible());
        // The text area is the line edit's rect minus its text margins; if it ends at or before
        // the suffix label, the field has reserved a right margin for the suffix.
        const QRect textArea = field.lineEdit()->rect().marginsRemoved(field.lineEdit()->textMargins());
        QVERIFY2(textArea.right() <= suffix->geometry().left(), "the text would run under the suffix");
        QVERIFY(suffix->geometry().right() <= field.lineEdit()->width());
        field.setSuffix(QString());
        QVERIFY(!suffix->isVisible());
        // Clearing the suffix gives the reserved right margin back, down to 0.
        QCOMPARE(field.lineEdit()->textMargins().right(), 0);
    }

    void choiceChipsKeepOneSelection() {
        ChipGroup group(ChipGroup::Mode::Choice);
        Chip* a = group.addChip(u"Pranzo"_s, u"lunch"_s);
        Chip* b = group.addChip(u"Merenda"_s, u"snack"_s);
        group.show();
        QSignalSpy changed(&group, &ChipGroup::selectionChanged);
        QTest::mouseClick(a, Qt::LeftButton);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(group.selectedValue().toString(), u"snack"_s);
        QVERIFY(!a->isChecked());
        QTest::mouseClick(b, Qt::LeftButton); // a choice cannot be cleared by default
        QCOMPARE(group.selectedValue().toString(), u"snack"_s);
        // Two changes: the click on a, then the click on b; the blocked click on the already
        // selected b emits nothing.
        QCOMPARE(changed.count(), 2);
        group.setAllowEmpty(true);
        // With empty allowed, clicking the selected chip clears it, and selectedValue becomes an
        // invalid QVariant.
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(!group.selectedValue().isValid());
        QCOMPARE(a->accessibleName(), u"Pranzo"_s);
    }

    void filterChipsSelectMany() {
        ChipGroup group(ChipGroup::Mode::Filter);
        group.addChip(u"A"_s, 1);
        Chip* b = group.addChip(u"B"_s, 2);
        Chip* c = group.addChip(u"C"_s, 3);
        group.show();
        QTest::mouseClick(c, Qt::LeftButton);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(group.selectedValues(), (QVariantList{2, 3})); // chip order, not click order
        // setSelectedValues replaces the whole selection rather than adding to it.
        group.setSelectedValues({1});
        QCOMPARE(group.selectedValues(), (QVariantList{1}));
    }

    void flowLayoutWrapsOntoNewLines() {
        QWidget box;
        // Traced from the checks below: 10 is the gap between items on a line and 6 the gap
        // between lines, since x = 220 = 2 × (100 + 10) and y = 36 = 30 + 6.
        auto* flow = new FlowLayout(&box, 10, 6);
        QList<QWidget*> items;
        for (int i = 0; i < 5; ++i) {
            auto* w = new QLabel(&box);
            w->setFixedSize(100, 30);
            flow->addWidget(w);
            items << w;
        }
        // 100 + 10 + 100 + 10 + 100 = 320 fits three per line in 330.
        QCOMPARE(flow->heightForWidth(330), 30 + 6 + 30);
        QCOMPARE(flow->heightForWidth(1000), 30);
        // At width 50 every 100-wide item still takes a line of its own: five lines with four gaps
        // of 6 between them.
        QCOMPARE(flow->heightForWidth(50), 5 * 30 + 4 * 6); // never fewer than one per line
        box.resize(330, 66);
        box.show();
        // The positions are only set once the shown box has been laid out through the event loop;
        // the fourth item wraps to the second line.
        QTRY_COMPARE(items[2]->pos(), QPoint(220, 0));
        QCOMPARE(items[3]->pos(), QPoint(0, 36));
        items[1]->hide(); // hidden items take no room: three left fit on one line
        items[4]->hide();
        // With two items hidden, the three left take 100 + 10 + 100 + 10 + 100 = 320, which fits
        // on one line within 330.
        QCOMPARE(flow->heightForWidth(330), 30);
    }
};

PIMBROOK_TEST_CLASS(FormWidgetsTest)
#include "test_form_widgets.moc"
