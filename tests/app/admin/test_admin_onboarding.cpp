// The first-run set-up wizard against the in-process server: required fields, what a completed set-up
// stores, the stored values it starts from, "Salta per ora", the logo and where it goes at the end.

#include "admin_fixture.h"
#include "screens/admin/admin_onboarding_screen.h"
#include "screens/admin/onboarding_canteen_page.h"
#include "screens/admin/onboarding_details_page.h"
#include "services/platform/app_paths.h"
#include "services/providers/providers.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/file_picker.h"
#include "widgets/image_picker.h"
#include "widgets/modal_overlay.h"
#include "widgets/network_image.h"
#include "widgets/progress_button.h"
#include "widgets/sliding_step_stack.h"
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"
#include "widgets/weekly_hours_editor.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QJsonDocument>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>

using namespace admintest;

namespace {

// Every completed or skipped set-up reached at sign-in is expected to end here; the path comes
// from AppPaths for the "admin" role.
const QString transition = AppPaths::schoolTransition(u"admin"_s);

// Route builder handed to desk.open: it makes a new wizard from the context it gets, so each
// harness gets its own screen.
QWidget* wizard(const ScreenContext& c) {
    return new AdminOnboardingScreen(c);
}

} // namespace

// The server is started once for the class, and init() resets the school before every case, so one
// case's writes never reach the next.
class AdminOnboardingTest : public AdminScreenTest {
    Q_OBJECT

    // Reached at sign-in: the wizard is the only page.
    AdminOnboardingScreen* openAtSignIn(testsupport::ScreenHarness& desk) {
        // The wizard is the only route given a builder, and the harness starts at its path;
        // locations reached after it are read back through desk.location().
        desk.open({{AppPaths::adminOnboarding, wizard}}, AppPaths::adminOnboarding,
                  {u"/school_transition"_s, AppPaths::login});
        // Null when no wizard was built; the wait below is then skipped, and callers that go on
        // would crash on the pointer.
        auto* page = desk.page<AdminOnboardingScreen>();
        // Checked by the caller through isLoaded().
        if (page) (void)QTest::qWaitFor([page] { return page->isLoaded(); }, 5000);
        return page;
    }
    // The key picks a field of the first step's details page; setText replaces the whole text at
    // once, with no key events.
    void type(AdminOnboardingScreen* page, const QString& key, const QString& text) {
        page->detailsPage()->field(key)->setText(text);
    }
    // These five fields are enough for Next to leave the first step; the VAT number, for example,
    // is not among them and is not required.
    void fillRequired(AdminOnboardingScreen* page) {
        type(page, u"name"_s, u"Asilo Girasoli"_s);
        type(page, u"phone"_s, u"02 1234567"_s);
        type(page, u"email"_s, u"info@girasoli.it"_s);
        type(page, u"address"_s, u"Via Roma 1, Milano"_s);
        type(page, u"fiscal_code"_s, u"RSSMRA80A01H501U"_s);
    }
    // The same button moves to the next step and, on the last step, starts the write.
    void next(AdminOnboardingScreen* page) { QTest::mouseClick(page->nextButton(), Qt::LeftButton); }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() { resetSchool(); }
    // A file name queued for the picker but never taken must not answer the next case's picker.
    void cleanup() { FilePicker::clearNextFileNames(); }

    // Emptying one required field keeps the first step and marks only that field; the optional VAT
    // field gets no error. Going back keeps the text exactly as typed, spaces included.
    void requiredFieldsKeepThePage() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = openAtSignIn(desk);
        fillRequired(page);
        type(page, u"phone"_s, QString());
        next(page);
        QCOMPARE(page->currentPage(), 0);
        QCOMPARE(page->detailsPage()->field(u"phone"_s)->errorText(), u"Campo obbligatorio"_s);
        QCOMPARE(page->detailsPage()->field(u"vat_number"_s)->errorText(), QString());
        // Blanks count as filled.
        type(page, u"phone"_s, u"  "_s);
        next(page);
        QCOMPARE(page->currentPage(), 1);
        QVERIFY(page->backButton()->isVisible());
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QCOMPARE(page->currentPage(), 0);
        QCOMPARE(page->detailsPage()->field(u"phone"_s)->text(), u"  "_s);
    }

    // The school starts with an empty phone and a null IBAN, so the check below can tell values
    // the wizard wrote from values it left alone.
    void completingStoresTheSchool() {
        resetSchool({{u"phone"_s, QString()}, {u"iban"_s, QJsonValue::Null}});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = openAtSignIn(desk);
        // The step stack slides between pages over 300 ms.
        QCOMPARE(page->findChild<SlidingStepStack*>()->slideDuration(), 300);
        fillRequired(page);
        type(page, u"phone"_s, u"  "_s);
        // The field takes this text as typed and stores it unchanged; no format is checked on the
        // way.
        type(page, u"sdi_code"_s, u"amministrazione@pec.girasoli.it"_s);
        next(page);

        WeeklyHoursEditor* week = page->hoursEditor();
        // Day 6 was closed: switching it on shows the default 08:00–16:00, and those times are
        // then stored.
        QTest::mouseClick(week->daySwitch(6), Qt::LeftButton);
        QCOMPARE(week->timeButton(6, true)->text(), u"08:00"_s);
        QCOMPARE(week->timeButton(6, false)->text(), u"16:00"_s);
        // Day 5 was open (it is stored closed after this one click), so switching it off stores it
        // with null start and end times.
        QTest::mouseClick(week->daySwitch(5), Qt::LeftButton);
        next(page);

        // On the third and last step the advancing button reads "Completa Configurazione", and
        // pressing it completes the set-up.
        QCOMPARE(page->nextButton()->text(), u"Completa Configurazione"_s);
        OnboardingCanteenPage* canteen = page->canteenPage();
        QVERIFY(canteen->deadlineCard()->isVisible());
        // The deadline card shows only while the canteen is on; turning the canteen off is stored
        // as canteen_enabled false.
        QTest::mouseClick(canteen->canteenSwitch(), Qt::LeftButton);
        QVERIFY(!canteen->deadlineCard()->isVisible());
        next(page);
        // Polled, because the write and the move away happen some time after the click.
        QTRY_COMPARE(desk.location(), transition);

        // The raw row is read for the weekly schedule and logo_url, which are compared as JSON;
        // the typed SchoolTenant covers the other fields.
        const QJsonObject row = storedRow();
        const SchoolTenant stored = SchoolTenant::fromJson(row);
        QVERIFY(stored.isSetupCompleted);
        QCOMPARE(stored.name, std::optional(u"Asilo Girasoli"_s));
        QCOMPARE(stored.phone, std::optional(u"  "_s));
        QCOMPARE(stored.address, std::optional(u"Via Roma 1, Milano"_s));
        QCOMPARE(stored.sdiCode, std::optional<QString>(u"amministrazione@pec.girasoli.it"_s));
        // Fields left as the pages showed them are not written: the empty VAT number and IBAN stay none,
        // and so does the deadline, shown (and read) as 09:30.
        QCOMPARE(stored.vatNumber, std::nullopt);
        QCOMPARE(stored.iban, std::nullopt);
        QCOMPARE(stored.canteenBookingDeadline, std::nullopt);
        // Never written by the wizard: the PEC, the city and, without a picked logo, the logo.
        QCOMPARE(stored.pec, std::optional<QString>(u"girasoli@pec.it"_s));
        QCOMPARE(stored.city, u"Milano"_s);
        QCOMPARE(row.value(u"logo_url"_s), QJsonValue(QJsonValue::Null));
        QVERIFY(!stored.canteenEnabled);
        // Days are keyed by their number as a string, and each holds is_open, start_time and
        // end_time.
        const QJsonObject days = row.value(u"weekly_schedule"_s).toObject();
        QCOMPARE(
            days.value(u"6"_s).toObject(),
            (QJsonObject{{u"is_open"_s, true}, {u"start_time"_s, u"08:00"_s}, {u"end_time"_s, u"16:00"_s}}));
        QCOMPARE(days.value(u"5"_s).toObject(), (QJsonObject{{u"is_open"_s, false},
                                                             {u"start_time"_s, QJsonValue::Null},
                                                             {u"end_time"_s, QJsonValue::Null}}));
    }

    // The stored deadline "07:05:00" shows as "07:05" and goes back unchanged, and the open day 6
    // with no times keeps no times. Day 1 is missing from the stored week, so it shows closed.
    void storedValuesFillThePages() {
        resetSchool({{u"name"_s, u"Girasoli"_s},
                     {u"canteen_enabled"_s, false},
                     {u"canteen_booking_deadline"_s, u"07:05:00"_s},
                     {u"weekly_schedule"_s, QJsonObject{{u"6"_s, QJsonObject{{u"is_open"_s, true}}}}}});
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = openAtSignIn(desk);
        QCOMPARE(page->detailsPage()->field(u"name"_s)->text(), u"Girasoli"_s);
        WeeklyHoursEditor* week = page->hoursEditor();
        // A day missing from the stored week is closed; an open day without times shows none.
        QVERIFY(!week->daySwitch(1)->isChecked());
        QCOMPARE(week->timeButton(6, true)->text(), u"--:--"_s);
        QCOMPARE(week->timeButton(6, false)->text(), u"--:--"_s);
        QVERIFY(!page->canteenPage()->canteenEnabled());
        QCOMPARE(page->canteenPage()->deadlineButton()->text(), u"07:05"_s);

        // Three presses pass the details step, the hours step and the canteen step, and the last
        // of them completes the set-up.
        fillRequired(page);
        next(page);
        next(page);
        next(page);
        QTRY_COMPARE(desk.location(), transition);
        const SchoolTenant stored = storedSchool();
        QCOMPARE(stored.canteenBookingDeadline, std::optional<QString>(u"07:05:00"_s));
        QCOMPARE(stored.weeklySchedule->days.value(6), (DaySchedule{true, std::nullopt, std::nullopt}));
        // A day that was never stored comes back as the default DaySchedule and is not written as
        // an explicit entry.
        QCOMPARE(stored.weeklySchedule->days.value(1), DaySchedule{});
    }

    // Picking 10:15 in the deadline picker is stored with seconds added: "10:15:00".
    void pickedDeadlineIsWritten() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = openAtSignIn(desk);
        fillRequired(page);
        next(page);
        next(page);
        QTest::mouseClick(page->canteenPage()->deadlineButton(), Qt::LeftButton);
        ModalOverlay* picker = nullptr;
        // The assignment inside QTRY_VERIFY is repeated until an overlay is on top, and that
        // overlay is then used as the picker.
        QTRY_VERIFY((picker = AppUI::topmostOverlay(page)));
        // The picker opens at the hour of the deadline shown, which is 09 here.
        QCOMPARE(picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->text(), u"09"_s);
        picker->findChild<QSpinBox*>(u"hourSpinBox"_s)->setValue(10);
        picker->findChild<QSpinBox*>(u"minuteSpinBox"_s)->setValue(15);
        QTest::mouseClick(picker->findChild<QPushButton*>(u"pickerOkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(page->canteenPage()->deadlineButton()->text(), u"10:15"_s);
        next(page);
        QTRY_COMPARE(desk.location(), transition);
        QCOMPARE(storedSchool().canteenBookingDeadline, std::optional<QString>(u"10:15:00"_s));
    }

    // Skipping drops the name typed on the page; the stored name stays the one set by resetSchool,
    // and the schedule and deadline stay unset. Only the completed flag is written.
    void skippingKeepsOnlyTheFlag() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = openAtSignIn(desk);
        type(page, u"name"_s, u"Nome mai salvato"_s);
        QTest::mouseClick(page->skipButton(), Qt::LeftButton);
        // While the write runs nothing else can start one.
        QVERIFY(page->isSaving());
        QVERIFY(!page->skipButton()->isEnabled());
        QVERIFY(page->nextButton()->isBusy());
        QTRY_COMPARE(desk.location(), transition);
        const SchoolTenant stored = storedSchool();
        QVERIFY(stored.isSetupCompleted);
        QCOMPARE(stored.name, std::optional(u"Girasoli"_s));
        QVERIFY(!stored.weeklySchedule && !stored.canteenBookingDeadline);
    }

    // Opened by a push from the settings page, the wizard goes back there when it ends, not to the
    // transition path.
    void pushedWizardGoesBack() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        desk.open({{AppPaths::adminOnboarding, wizard}}, u"/admin_settings"_s, {u"/admin_settings"_s});
        // The result of the push is not needed; the page is found through the harness instead.
        auto pushed = desk.router().push(AppPaths::adminOnboarding);
        (void)pushed;
        auto* page = desk.page<AdminOnboardingScreen>();
        QTRY_VERIFY(page->isLoaded());
        QTest::mouseClick(page->skipButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.location(), u"/admin_settings"_s);
        // Polled rather than read once, so the stored flag is given time to appear.
        QTRY_VERIFY(storedSchool().isSetupCompleted);
    }

    // A picked logo is held on the device until completion. It is then uploaded as logo_<school
    // id>.png in the avatars store, with the extension lower-cased from "Stemma.PNG".
    void pickedLogoIsUploadedOnCompletion() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = openAtSignIn(desk);
        // The queued name answers the next picker opened, which here is the one opened by the logo
        // click.
        FilePicker::setNextFileNames({picture(u"Stemma.PNG"_s, Qt::red)});
        QTest::mouseClick(page->detailsPage()->logo(), Qt::LeftButton);
        QTRY_VERIFY(page->detailsPage()->logo()->pickedFile());
        // Nothing leaves the machine before the end.
        QVERIFY(!objectsIn(u"avatars"_s).contains(u"logo_"_s + schoolId() + u".png"_s));
        fillRequired(page);
        next(page);
        next(page);
        next(page);
        QTRY_COMPARE(desk.location(), transition);
        const auto logo = storedSchool().logoUrl;
        QVERIFY(logo && QUrl(*logo).path().endsWith(u"/avatars/logo_"_s + schoolId() + u".png"_s));
        QVERIFY(objectsIn(u"avatars"_s).contains(u"logo_"_s + schoolId() + u".png"_s));
    }

    // A refused write leaves the wizard where it was: same page, what was typed, the set-up not marked
    // done, every button usable for another try, and the reason on screen.
    void refusedSaveKeepsTheWizard() {
        // Only PATCH requests to school_tenants are refused; every other request reaches the
        // server, so loading the school and moving through the steps still work.
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "PATCH" && e.path.endsWith(u"/school_tenants"_s);
        });
        auto desk = adminThrough(front);
        auto* page = openAtSignIn(*desk);
        QVERIFY(page && page->isLoaded());
        fillRequired(page);
        next(page);
        next(page);
        next(page);
        // One message exactly, and it is not empty: the refusal is reported once.
        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY(!desk->messages().first().isEmpty());
        QCOMPARE(desk->location(), AppPaths::adminOnboarding);
        // Page index 2 is the third step, where the completing press was made.
        QCOMPARE(page->currentPage(), 2);
        QCOMPARE(page->detailsPage()->field(u"name"_s)->text(), u"Asilo Girasoli"_s);
        QVERIFY(!page->isSaving());
        QVERIFY(page->skipButton()->isEnabled());
        QVERIFY(page->backButton()->isEnabled());
        QVERIFY(page->nextButton()->isEnabled() && !page->nextButton()->isBusy());
        QVERIFY(page->detailsPage()->field(u"name"_s)->isEnabled());
        QVERIFY(!storedSchool().isSetupCompleted);
        QCOMPARE(storedSchool().name, std::optional(u"Girasoli"_s));
    }

    // Another administrator saves the profile page while the wizard is open. Fields the wizard left
    // alone keep that save (the IBAN among them, which fees need); a field both changed is a conflict
    // said in the wizard's words, nothing is written, and pressing again replaces it knowingly.
    void completedAfterAnotherAdministratorsSave_data() {
        // Each row runs the whole case once: the wizard leaves the name alone, or changes the same
        // field the other administrator saves.
        QTest::addColumn<bool>("renamedHere");
        QTest::newRow("untouched fields") << false;
        QTest::newRow("the name changed here too") << true;
    }
    void completedAfterAnotherAdministratorsSave() {
        QFETCH(bool, renamedHere);
        resetSchool({{u"phone"_s, u"02 1"_s},
                     {u"email"_s, u"vecchia@girasoli.it"_s},
                     {u"fiscal_code"_s, u"RSSMRA80A01H501U"_s},
                     {u"iban"_s, QJsonValue::Null}});
        // The address differs per row (…0 or …1), so the two rows do not try to create the same
        // account.
        const auto other =
            m_server->createUser(schoolId(), u"ADMIN"_s, u"seconda%1@girasoli.it"_s.arg(int(renamedHere)));
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = openAtSignIn(desk);
        QVERIFY(page && page->isLoaded());
        if (renamedHere) type(page, u"name"_s, u"Asilo Girasoli A"_s);
        next(page);
        QTest::mouseClick(page->hoursEditor()->daySwitch(6), Qt::LeftButton);
        next(page);

        // The other administrator changes the name, phone, e-mail and IBAN while the wizard is
        // open and already past the details step.
        const QJsonObject saved{{u"name"_s, u"Girasoli B"_s},
                                {u"phone"_s, u"02 2"_s},
                                {u"email"_s, u"nuova@girasoli.it"_s},
                                {u"iban"_s, u"IT60X0542811101000000123456"_s}};
        const auto answer =
            m_server->send("PATCH", u"/rest/v1/school_tenants?id=eq."_s + schoolId(),
                           m_server->headersFor(m_server->signIn(other)), QJsonDocument(saved).toJson());
        // 204 means the other administrator's PATCH was accepted and the row changed.
        QCOMPARE(answer.status, 204);

        // Without a rename this press completes at once and keeps the other save; with a rename
        // the name clashes, so nothing is written and a message names the field and its new value.
        next(page);
        if (renamedHere) {
            QTRY_COMPARE(desk.messages().size(), 1);
            QCOMPARE(desk.messages().first(),
                     u"Nel frattempo un altro amministratore ha modificato questi dati: «Nome Scuola» ora è "
                     u"«Girasoli B». Le tue modifiche non sono state salvate: controlla e premi di nuovo "
                     u"«Completa Configurazione» per sostituirli."_s);
            QCOMPARE(desk.location(), AppPaths::adminOnboarding);
            const SchoolTenant untouched = storedSchool();
            QVERIFY(!untouched.isSetupCompleted && !untouched.weeklySchedule);
            QCOMPARE(untouched.name, std::optional(u"Girasoli B"_s));
            QTRY_VERIFY(page->nextButton()->isEnabled());
            // The second press comes after the conflict has been shown, and this time the wizard's
            // name replaces the other one.
            next(page);
        }
        QTRY_COMPARE(desk.location(), transition);
        const SchoolTenant stored = storedSchool();
        QVERIFY(stored.isSetupCompleted);
        // Worked example: after a rename the stored name is "Asilo Girasoli A"; without one it is
        // "Girasoli B". The phone, e-mail and IBAN keep the other save in both rows.
        QCOMPARE(stored.name, std::optional(renamedHere ? u"Asilo Girasoli A"_s : u"Girasoli B"_s));
        QCOMPARE(stored.phone, std::optional(u"02 2"_s));
        QCOMPARE(stored.email, std::optional(u"nuova@girasoli.it"_s));
        QCOMPARE(stored.iban, std::optional(u"IT60X0542811101000000123456"_s));
        QVERIFY(stored.weeklySchedule && stored.weeklySchedule->days.value(6).isOpen);
    }

    // The wizard starts from the row as stored now, not from a school record cached before a change
    // (a profile saved a moment ago would otherwise be written back as it was).
    void readsTheSchoolAsStoredNow() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        // The empty listener keeps the provider alive, and holder bounds its life. The provider
        // loads and caches the school before the row is changed below.
        QObject holder;
        desk.container().listen(currentSchoolTenantProvider, &holder, [](const auto&) {});
        QTRY_VERIFY(desk.container().read(currentSchoolTenantProvider).hasValue());
        // The change lands after the cached value was read, so the fields below show whether the
        // wizard read the row again.
        resetSchool({{u"fiscal_code"_s, u"NUOVOCF"_s}, {u"iban"_s, u"IT00X"_s}});
        auto* page = openAtSignIn(desk);
        QVERIFY(page && page->isLoaded());
        QCOMPARE(page->detailsPage()->field(u"fiscal_code"_s)->text(), u"NUOVOCF"_s);
        QCOMPARE(page->detailsPage()->field(u"iban"_s)->text(), u"IT00X"_s);
    }

    // A day switched through a screen reader's toggle action is saved as the switch shows it.
    void dayToggledByAssistiveTechnologyIsSaved() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = openAtSignIn(desk);
        fillRequired(page);
        next(page);
        // Day 6 is the Saturday switch.
        ToggleSwitch* saturday = page->hoursEditor()->daySwitch(6);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(saturday);
        QVERIFY(node && node->actionInterface());
        // The switch is toggled through its accessibility action, not by a click; the stored day
        // must still be open with the default times.
        node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(saturday->isChecked());
        // The time buttons show only for an open day.
        QVERIFY(page->hoursEditor()->timeButton(6, true)->isVisible());
        next(page);
        next(page);
        QTRY_COMPARE(desk.location(), transition);
        const QJsonObject days = storedRow().value(u"weekly_schedule"_s).toObject();
        QCOMPARE(
            days.value(u"6"_s).toObject(),
            (QJsonObject{{u"is_open"_s, true}, {u"start_time"_s, u"08:00"_s}, {u"end_time"_s, u"16:00"_s}}));
    }

    // The same object name holds the new picture: the stored address changes by its version, and the
    // picture cached for the old address is dropped, so nothing keeps showing the old logo.
    void replacedLogoIsNotServedFromTheCache() {
        // The first harness completes the set-up with a red logo; a second harness then replaces
        // it with a blue one.
        testsupport::ScreenHarness first(*m_server, m_school->admin);
        auto* page = openAtSignIn(first);
        FilePicker::setNextFileNames({picture(u"rosso.png"_s, Qt::red)});
        QTest::mouseClick(page->detailsPage()->logo(), Qt::LeftButton);
        QTRY_VERIFY(page->detailsPage()->logo()->pickedFile());
        fillRequired(page);
        next(page);
        next(page);
        next(page);
        QTRY_COMPARE(first.location(), transition);
        const QString old = *storedSchool().logoUrl;
        // The stored address carries a ?v= version after the fixed object name.
        QVERIFY2(old.contains(u"/avatars/logo_"_s + schoolId() + u".png?v="_s), qPrintable(old));
        QObject receiver;
        bool cached = false;
        // Loading the old address fills ImageCache, so the check at the end proves the entry was
        // removed and not just never cached.
        ImageCache::instance().load(QUrl(old), &receiver, [&](const QImage&, bool ok) { cached = ok; });
        QTRY_VERIFY(cached && ImageCache::instance().contains(QUrl(old)));

        QTest::qWait(5); // another millisecond, another version
        testsupport::ScreenHarness second(*m_server, m_school->admin);
        page = openAtSignIn(second);
        // The second wizard starts from the logo address that is stored.
        QCOMPARE(page->detailsPage()->logo()->currentUrl(), std::optional(old));
        FilePicker::setNextFileNames({picture(u"blu.png"_s, Qt::blue)});
        QTest::mouseClick(page->detailsPage()->logo(), Qt::LeftButton);
        QTRY_VERIFY(page->detailsPage()->logo()->pickedFile());
        next(page);
        next(page);
        next(page);
        QTRY_COMPARE(second.location(), transition);
        const QString replaced = *storedSchool().logoUrl;
        QVERIFY(replaced != old);
        // Same object path, different query: only the version changed.
        QCOMPARE(QUrl(replaced).path(), QUrl(old).path());
        QVERIFY(!ImageCache::instance().contains(QUrl(old)));
    }

    // With no signed-in user there is no profile to load, so the wizard leaves for the sign-in
    // page.
    void withoutProfileThePageCloses() {
        testsupport::ScreenHarness desk(*m_server);
        desk.open({{AppPaths::adminOnboarding, wizard}}, AppPaths::adminOnboarding, {AppPaths::login});
        QTRY_COMPARE(desk.location(), AppPaths::login);
    }
};

PIMBROOK_TEST_CLASS(AdminOnboardingTest)
#include "test_admin_onboarding.moc"
