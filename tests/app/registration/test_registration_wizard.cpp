/*
 * Tests the registration wizard's behaviour before submission: the live e-mail check and its
 * debounce, how billing address parts are composed, and how the residence feeds the other
 * addresses. It also covers moving between steps, where a warning is placed and how narrow the
 * page can be. Each test opens the self-registration page from the shared Fixture and drives it
 * through its widgets, mostly by clicks and typed text. cleanup() resets the clock after every
 * test because one test fixes the current time.
 */
#include "registration_fixture.h"
#include "screens/registration/registration_step_band.h"
#include "services/rules/registration_rules.h"
#include "test_registry.h"
#include "theme/app_theme.h"
#include "utils/clock.h"
#include "widgets/chip_group.h"
#include "widgets/snackbar.h"
#include "widgets/universal_icon.h"

#include <QAbstractButton>
#include <QPushButton>

using namespace registrationtest;

class RegistrationWizardTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Fixture> f;

    // A real left click, so the button reacts as it does for a user.
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<Fixture>(); }
    void init() { f->reset(); }
    // Undoes Clock::setNow from stepsMoveAndKeepEntries so later tests see the real time.
    void cleanup() { Clock::reset(); }

    // The live check of the first e-mail. `typed` are successive texts of the field; `switchTo` replaces
    // the text the moment the first question leaves, so its answer arrives for a text no longer there.
    // Whatever happens, the field never claims something untrue about the e-mail it holds.
    void emailCheck_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("switchTo");
        // questions is the number of profile lookups the log must show; inUse is the field's final
        // state.
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("continueError"); // empty: the step is left
        const QString fresh = u"nuova.famiglia@girasole.it"_s;
        // Capitals and blanks around the address must still match the seeded takenEmail.
        QTest::newRow("e-mail in use, typed with capitals and blanks")
            << QStringList{u" Taken@Girasole.IT "_s} << QString() << 1 << true
            << EmailCheckField::inUseMessage;
        QTest::newRow("free e-mail") << QStringList{fresh} << QString() << 1 << false << QString();
        // Four texts set at once fall within one debounce period, so only the last is asked about.
        QTest::newRow("quick typing asks once") << QStringList{u"n"_s, u"nuova@"_s, u"nuova.fam@gir"_s, fresh}
                                                << QString() << 1 << false << QString();
        QTest::newRow("text without @ is never asked")
            << QStringList{u"nuova.famiglia"_s} << QString() << 0 << false << EmailCheckField::invalidMessage;
        // The field asks about takenEmail, is switched to a fresh address as the question leaves,
        // and asks again: two lookups. The late in-use answer must not mark the fresh address.
        QTest::newRow("late in-use answer for an old text is dropped")
            << QStringList{takenEmail} << fresh << 2 << false << QString();
        // The opposite case: the late free answer must not clear the in-use state of takenEmail.
        QTest::newRow("late free answer for an old text is dropped")
            << QStringList{fresh} << takenEmail << 2 << true << EmailCheckField::inUseMessage;
    }
    void emailCheck() {
        QFETCH(QStringList, typed);
        QFETCH(QString, switchTo);
        QFETCH(int, questions);
        QFETCH(bool, inUse);
        QFETCH(QString, continueError);

        auto h = f->open(false);
        UnifiedRegistrationScreen* page = pageOf(*h);
        EmailCheckField* email = page->parentStep()->email();
        // The rest of the parent step is valid, so only the e-mail decides whether step 0 can be
        // left.
        fillParent(page, f->family());
        QTRY_VERIFY(settled(page));
        // The field is emptied and the log cleared, so only lookups caused by the texts below are
        // counted.
        email->field()->setText(QString());
        f->log.clear();

        QStringList untrue;
        // On every status change with no question pending and an '@' in the text, the in-use flag
        // must equal whether the normalized address is takenEmail. Any mismatch is recorded with
        // the text shown.
        connect(email, &EmailCheckField::statusChanged, this, [&] {
            if (email->isChecking() || !email->text().contains(u'@')) return;
            if (email->isInUse() != (email->email() == takenEmail))
                untrue.append(email->text() + (email->isInUse() ? u" in use"_s : u" free"_s));
        });
        bool switched = false;
        // Acts on the first question only; changing the text here makes that question's answer
        // arrive for a text no longer in the field.
        connect(email, &EmailCheckField::checkStarted, this, [&] {
            if (switchTo.isEmpty() || switched) return;
            switched = true;
            email->field()->setText(switchTo);
        });
        for (const QString& text : typed)
            email->field()->setText(text);
        // Waits past the debounce so the last text's question has left, then polls until its
        // answer is in.
        QTest::qWait(EmailCheckField::debounceMs + 150);
        QTRY_VERIFY(!email->isChecking());

        QCOMPARE(f->emailLookups(), questions);
        QVERIFY2(untrue.isEmpty(), qPrintable(untrue.join(u", "_s)));
        QCOMPARE(email->isInUse(), inUse);
        // While the address is in use the field shows the notice; pressing on replaces it with
        // inUseMessage, as checked below.
        QCOMPARE(email->field()->errorText(), inUse ? EmailCheckField::inUseNotice : QString());
        // The status icon appears only for a text with '@': red when in use, green when free.
        if (email->text().contains(u'@')) {
            QVERIFY(email->statusIcon()->isVisible());
            QCOMPARE(email->statusIcon()->resolvedColor(),
                     AppTheme::color(inUse ? AppTheme::errorRed : AppTheme::successGreen));
        } else {
            QVERIFY(!email->statusIcon()->isVisible());
        }

        await(page->nextPage());
        // Step 1 when the e-mail was accepted, otherwise still step 0.
        QCOMPARE(page->currentStep(), continueError.isEmpty() ? 1 : 0);
        if (!continueError.isEmpty()) QCOMPARE(email->field()->errorText(), continueError);
    }

    // Leaving the billing step composes the address from trimmed parts; a blank street or city stays.
    void billingAddress_data() {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("address"); // empty: refused
        QTest::newRow("parts trimmed")
            << u"  Via Po 3 "_s << u" Torino  "_s << u"Via Po 3, 10121 Torino (Italia)"_s;
        // A street or city of blanks only trims to empty, and the step is refused.
        QTest::newRow("blank street") << u"   "_s << u"Torino"_s << QString();
        QTest::newRow("blank city") << u"Via Po 3"_s << u"  "_s << QString();
    }
    void billingAddress() {
        QFETCH(QString, street);
        QFETCH(QString, city);
        QFETCH(QString, address);
        auto h = f->open(false);
        UnifiedRegistrationScreen* page = pageOf(*h);
        Family family = f->family();
        fillParent(page, family);
        QTRY_VERIFY(settled(page));
        // The parent step is left first; the billing fields are then filled and partly overridden
        // below.
        await(page->nextPage());
        QCOMPARE(page->currentStep(), 1);

        fillBilling(page, family);
        page->billingStep()->street()->setText(street);
        page->billingStep()->postCode()->setText(u" 10121 "_s);
        page->billingStep()->city()->setText(city);
        page->billingStep()->country()->setText(u"Italia "_s);
        await(page->nextPage());
        // A refusal keeps step 1, shows one notice and leaves no composed address.
        if (address.isEmpty()) {
            QCOMPARE(page->currentStep(), 1);
            QCOMPARE(h->messages(),
                     QStringList{u"Controlla i campi di fatturazione evidenziati in rosso."_s});
            QCOMPARE(page->fullBillingAddress(), QString());
        } else {
            QCOMPARE(page->currentStep(), 2);
            QCOMPARE(page->fullBillingAddress(), address);
        }
    }

    // Typing the residence fills the billing street and the child's address; a target edited to a
    // different text at least as long stays until the residence grows longer than it.
    void residenceFillsUntilEdited() {
        auto h = f->open(false);
        UnifiedRegistrationScreen* page = pageOf(*h);
        auto* residence = page->parentStep()->findChild<QLineEdit*>(u"residenceLineEdit"_s);
        TextField* street = page->billingStep()->street();
        TextField* childAddress = page->childStep()->address();

        // Both targets start empty, so each typed character copies the whole residence into them.
        QTest::keyClicks(residence, u"Via Roma 10"_s);
        QCOMPARE(street->text(), u"Via Roma 10"_s);
        QCOMPARE(childAddress->text(), u"Via Roma 10"_s);

        street->setText(u"Via X"_s);                        // shorter: follows again
        childAddress->setText(u"Piazza Duomo 1, Milano"_s); // 22 characters: the user's own
        QTest::keyClicks(residence, u" b, Milano"_s);       // 21 characters
        // The street held 5 characters, fewer than the residence's 21, so it follows.
        QCOMPARE(street->text(), u"Via Roma 10 b, Milano"_s);
        QCOMPARE(childAddress->text(), u"Piazza Duomo 1, Milano"_s);
        QTest::keyClick(residence, u'!'); // 22: as long, still the user's
        QCOMPARE(childAddress->text(), u"Piazza Duomo 1, Milano"_s);
        QTest::keyClick(residence, u'!'); // 23: longer, taken
        QCOMPARE(childAddress->text(), u"Via Roma 10 b, Milano!!"_s);
        QCOMPARE(street->text(), u"Via Roma 10 b, Milano!!"_s);
    }

    // Forward only through validation, back by the button or an earlier step's label, entries kept.
    void stepsMoveAndKeepEntries() {
        // Time is fixed at 5 March 2025, 10:00; the birth date button then shows one year earlier,
        // 5/3/2024.
        Clock::setNow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        auto h = f->open(false);
        UnifiedRegistrationScreen* page = pageOf(*h);
        RegistrationStepBand* band = page->stepBand();
        QCOMPARE(band->stepButton(0)->text(), u"1. Genitore"_s);
        QCOMPARE(band->stepButton(1)->text(), u"2. Fatturazione"_s);
        QCOMPARE(band->stepButton(2)->text(), u"3. Bambino & Famiglia"_s);
        QCOMPARE(page->mainButton()->text(), u"Continua Passo Successivo"_s);
        QVERIFY(page->backButton()->isHidden());
        QCOMPARE(page->billingStep()->country()->text(), u"Italia"_s);
        QCOMPARE(page->childStep()->birthDateButton()->accessibleName(), u"Data di nascita: 5/3/2024"_s);
        // Every button a person can reach has a name (the line edits' decorative icons take no focus).
        for (auto* button : page->findChildren<QAbstractButton*>()) {
            if (button->focusPolicy() == Qt::NoFocus) continue;
            QVERIFY2(!button->accessibleName().isEmpty(), button->metaObject()->className());
        }

        Family family = f->family();
        fillParent(page, family);
        auto* parentGender = page->parentStep()->findChild<GenderChoice*>(u"parentGenderChoice"_s);
        // The parent's gender is cleared after fillParent, so step 0 is refused for that reason
        // alone.
        parentGender->chips()->setSelectedValue(QVariant());
        QTRY_VERIFY(settled(page));
        click(page->mainButton());
        QTRY_COMPARE(h->messages(), QStringList{u"Seleziona il sesso del genitore."_s});
        QCOMPARE(page->currentStep(), 0);

        click(parentGender->chips()->chipFor(u"M"_s));
        click(page->mainButton());
        QTRY_COMPARE(page->currentStep(), 1);
        QVERIFY(!page->backButton()->isHidden());
        // The band lets the user go back to an earlier step but not jump to a later one.
        QVERIFY(band->stepButton(0)->isEnabled());
        QVERIFY(!band->stepButton(2)->isEnabled());

        // Going back needs no validation, and the entries stay, including the gender chosen by
        // click.
        click(band->stepButton(0));
        QCOMPARE(page->currentStep(), 0);
        QCOMPARE(page->parentStep()->value().firstName, u"Anna"_s);
        QCOMPARE(page->parentStep()->value().gender, u"M"_s);
        click(page->mainButton());
        QTRY_COMPARE(page->currentStep(), 1);
        fillBilling(page, family);
        click(page->mainButton());
        QTRY_COMPARE(page->currentStep(), 2);
        // On the last step the main button becomes the submit button.
        QCOMPARE(page->mainButton()->text(), u"Completa Registrazione 🚀"_s);
        click(page->backButton());
        QCOMPARE(page->currentStep(), 1);
        // The holder's blanks are still in the field after going back and forth.
        QCOMPARE(page->billingStep()->holder()->text(), u"  Anna Rossi SRL "_s);
        click(page->mainButton());
        QTRY_COMPARE(page->currentStep(), 2);

        // Clearing notices before each press leaves messages() with only the one that press shows.
        Snackbar::clearAll(h->window());
        // The child step is empty: the first refusal is about the missing gender and, once that is
        // set, the next is about the fields in red.
        click(page->mainButton());
        QTRY_COMPARE(h->messages(), QStringList{u"Seleziona il sesso del bambino."_s});
        page->childStep()->gender()->setValue(u"F"_s);
        Snackbar::clearAll(h->window());
        click(page->mainButton());
        QTRY_COMPARE(h->messages(), QStringList{u"Controlla i dati del bambino in rosso."_s});
        QCOMPARE(page->childStep()->firstName()->errorText(), registration::requiredMessage);
        QCOMPARE(page->currentStep(), 2);
        // Nothing reached account creation while the wizard refused.
        QCOMPARE(f->accountCalls(), 0);
    }

    // A step's warning stands clear of the bottom bar at the usual screen's size and the smallest window:
    // "Continua" stays in sight and can be pressed again at once.
    void warningLeavesTheButtonInSight_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("step");
        // Two window sizes times three steps give six rows, named like "step 1 at 1366x768".
        for (const QSize& size : {QSize(1366, 768), QSize(720, 560)})
            for (int step : {0, 1, 2})
                QTest::addRow("step %d at %dx%d", step + 1, size.width(), size.height()) << size << step;
    }
    void warningLeavesTheButtonInSight() {
        QFETCH(QSize, size);
        QFETCH(int, step);
        auto h = f->open(false);
        UnifiedRegistrationScreen* page = pageOf(*h);
        h->window()->resize(size);
        QTRY_COMPARE(h->window()->size(), size);
        // Valid data lets the earlier steps be passed to reach the step under test.
        if (step >= 1) {
            fillParent(page, f->family());
            QTRY_VERIFY(settled(page));
            click(page->mainButton());
            QTRY_COMPARE(page->currentStep(), 1);
        }
        if (step == 2) {
            fillBilling(page, f->family());
            click(page->mainButton());
            QTRY_COMPARE(page->currentStep(), 2);
            // With the gender chosen, the press on the empty child step gives one warning, about
            // the fields in red.
            page->childStep()->gender()->setValue(u"F"_s);
        }
        // The step under test is left unfilled, so this press is refused with a single warning.
        click(page->mainButton());
        QTRY_COMPARE(h->messages().size(), 1);
        SnackbarHost* notice = SnackbarHost::of(h->window(), false);
        QVERIFY(notice);
        QTRY_VERIFY(notice->isVisible());
        QWidget* button = page->mainButton();
        // The button's rectangle in window coordinates, tested against the notice's geometry; a
        // failure gives both positions.
        const QRect buttonRect(button->mapTo(h->window(), QPoint(0, 0)), button->size());
        QVERIFY2(!notice->geometry().intersects(buttonRect),
                 qPrintable(u"notice %1,%2 %3x%4 over the button at %5,%6"_s.arg(notice->x())
                                .arg(notice->y())
                                .arg(notice->width())
                                .arg(notice->height())
                                .arg(buttonRect.x())
                                .arg(buttonRect.y())));
    }

    // A phone-sized window holds every step, the second parent's form open: long labels wrap instead of
    // widening the page. The "&" of the last step's name is text, not a keyboard shortcut.
    void fitsANarrowWindow() {
        auto h = f->open(false);
        UnifiedRegistrationScreen* page = pageOf(*h);
        // The second parent's form is opened first so its fields count toward the width.
        page->childStep()->secondParentSwitch()->setChecked(true);
        h->window()->resize(420, 860);
        QTRY_COMPARE(h->window()->width(), 420);
        // The window's minimum width must not exceed 420; a failure prints the width it needs.
        QVERIFY2(h->window()->minimumSizeHint().width() <= 420,
                 qPrintable(QString::number(h->window()->minimumSizeHint().width())));
        // An empty shortcut on the third step's button shows that "&" is not read as a mnemonic.
        QVERIFY(page->stepBand()->stepButton(2)->shortcut().isEmpty());
    }
};

PIMBROOK_TEST_CLASS(RegistrationWizardTest)
#include "test_registration_wizard.moc"
