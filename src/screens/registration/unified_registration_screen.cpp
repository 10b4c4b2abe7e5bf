/*
 * Puts the step band, a sliding stack of three scrolled step pages and a bottom bar into a page,
 * and keeps them matched through refreshControls, which runs after every move. The main button
 * runs nextPage detached: steps 0 and 1 validate and move on; step 2 checks the child and the
 * optional second parent, then awaits submit. submit builds a FamilyRegistrationRequest from the
 * steps and runs the write through FormSave, whose busy callback covers the page with a wait
 * overlay. Afterwards it either points the user at the refused field or reports success and
 * navigates. One FamilyRegistration object lives as long as the screen and is passed to every
 * submit.
 */
#include "screens/registration/unified_registration_screen.h"

#include "screens/registration/billing_step.h"
#include "screens/registration/child_step.h"
#include "screens/registration/parent_step.h"
#include "screens/registration/registration_fields.h"
#include "screens/registration/registration_step_band.h"
#include "screens/registration/second_parent_form.h"
#include "services/data/family_registration.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/registration_rules.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/box_layouts.h"
#include "widgets/chip_group.h"
#include "widgets/form_save.h"
#include "widgets/page_bar.h"
#include "widgets/page_scaffold.h"
#include "widgets/sliding_step_stack.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/universal_icon.h"
#include "widgets/wait_overlay.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The index of the child page, the third one added in buildWizard; on it the main button submits
// instead of moving on.
constexpr int lastStep = 2;
const QString loginLocation = u"/login"_s;

void notify(QWidget* context, const QString& text, SnackbarKind kind) {
    Snackbar::show(context, text, kind, Snackbar::defaultDurationMs);
}

} // namespace

UnifiedRegistrationScreen::UnifiedRegistrationScreen(bool isAdminMode, const ScreenContext& context,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_isAdminMode(isAdminMode)
    , m_context(context)
    , m_registration(std::make_shared<FamilyRegistration>()) {
    PageScaffold scaffold(this, u"Registrazione Famiglia"_s, context);
    scaffold.setBody(buildWizard());

    m_save = new FormSave(this, context, {});
    // Busy state is shown by covering the page with a wait overlay, not by disabling controls;
    // m_wait is a QPointer, so an overlay already gone is not dismissed twice.
    m_save->setBusyLook([this](bool busy) {
        if (busy)
            m_wait = showWait(this); // the page stays as it is beneath it
        else if (m_wait)
            m_wait->dismiss();
    });

    loadSchoolCode();
    connect(m_parentStep, &ParentStep::residenceChanged, this, &UnifiedRegistrationScreen::followResidence);
    // Sets the band, the back button and the main button's label for step 0.
    refreshControls();
}

UnifiedRegistrationScreen::~UnifiedRegistrationScreen() {
    // The wait belongs to the window: it must not outlive the page it covers.
    if (m_wait) m_wait->dismiss();
}

QWidget* UnifiedRegistrationScreen::buildWizard() {
    auto* wizard = new QWidget;
    auto* column = columnLayout(wizard, 0);
    m_band = new RegistrationStepBand(wizard);
    connect(m_band, &RegistrationStepBand::stepTapped, this, &UnifiedRegistrationScreen::goToPage);
    column->addWidget(m_band);

    // Each e-mail field asks the backend through the service of the moment; the answer is not tied
    // to this page, which the field checks itself.
    state::ProviderContainer* container = &m_context.container();
    const auto checker = [container](QString email) {
        return container->read(supabaseAuthServiceProvider).checkEmailExists(std::move(email));
    };
    m_pages = new SlidingStepStack(wizard);
    // `!m_isAdminMode` is passed on; loadSchoolCode fills the school code only when the step
    // reports it has one.
    m_parentStep = new ParentStep(!m_isAdminMode, checker);
    m_billingStep = new BillingStep;
    m_childStep = new ChildStep(checker);
    // The order of addWidget fixes the page indices 0, 1 and 2 that currentStep and nextPage's
    // switch depend on.
    m_pages->addWidget(registration::scrollingPage(m_parentStep, u"parentStepPage"_s, m_pages));
    m_pages->addWidget(registration::scrollingPage(m_billingStep, u"billingStepPage"_s, m_pages));
    m_pages->addWidget(registration::scrollingPage(m_childStep, u"childStepPage"_s, m_pages));
    column->addWidget(m_pages, 1);
    column->addWidget(buildBottomBar());
    return wizard;
}

QWidget* UnifiedRegistrationScreen::buildBottomBar() {
    auto* bar = new QWidget;
    bar->setObjectName(u"registrationBottomBar"_s);
    Snackbar::keepClear(bar);
    Style::surface(
        bar,
        {.background = Qt::white, .border = AppTheme::color(AppTheme::divider), .borderOnTopOnly = true});
    auto* row = rowLayout(bar, 12, {16, 12, 16, 12});

    m_back = new QPushButton(u"Indietro"_s, bar);
    m_back->setObjectName(u"previousStepButton"_s);
    m_back->setAccessibleName(u"Indietro"_s);
    m_back->setMinimumHeight(50);
    Style::button(m_back, ButtonVariant::secondary, {.size = ButtonSize::compact});
    connect(m_back, &QPushButton::clicked, this, &UnifiedRegistrationScreen::prevPage);
    row->addWidget(m_back);

    // A plain button: the steps move at once, and while the family is submitted a progress circle covers
    // the page.
    m_main = new QPushButton(bar);
    m_main->setObjectName(u"nextStepButton"_s);
    m_main->setMinimumHeight(50);
    m_main->setLayoutDirection(Qt::RightToLeft); // the icon after the label
    m_main->setFont(AppTheme::font(TextStyle::callout, QFont::Bold));
    // Letters closer than the page's default button, so that the longest label fits a phone-sized window;
    // narrower still, the button gives way rather than widening the page.
    m_main->setSizePolicy(QSizePolicy::Ignored, m_main->sizePolicy().verticalPolicy());
    Style::button(m_main, ButtonVariant::primary, {.size = ButtonSize::compact});
    // A click handler cannot await, so the task runs detached with this page as its context.
    connect(m_main, &QPushButton::clicked, this, [this] { runDetached(this, nextPage()); });
    row->addWidget(m_main, 1);
    return bar;
}

void UnifiedRegistrationScreen::loadSchoolCode() {
    if (!m_parentStep->hasSchoolCode()) return;
    // A missing or empty stored value leaves the field as it is.
    const auto stored = LocalStorageService::loadString(Preferences::selectedSchoolId.name);
    if (stored && !stored->isEmpty()) m_parentStep->setSchoolCode(*stored);
}

void UnifiedRegistrationScreen::followResidence(const QString& residence) {
    for (TextField* target : {m_billingStep->street(), m_childStep->address()}) {
        // registration::residenceReplaces decides for each target on its own whether the new
        // residence overwrites what it holds.
        if (registration::residenceReplaces(target->text(), residence)) target->setText(residence);
    }
}

int UnifiedRegistrationScreen::currentStep() const {
    return m_pages->currentIndex();
}

// slideTo changes the index at once, so refreshControls already reads the new step while the pages
// are still sliding.
void UnifiedRegistrationScreen::moveTo(int step) {
    m_pages->slideTo(step);
    refreshControls();
}

void UnifiedRegistrationScreen::refreshControls() {
    const int step = currentStep();
    m_band->setCurrentStep(step);
    m_back->setVisible(step > 0);
    const bool last = step == lastStep;
    const QString text = last ? u"Completa Registrazione 🚀"_s : u"Continua Passo Successivo"_s;
    m_main->setText(text);
    m_main->setAccessibleName(text);
    m_main->setIcon(
        UniversalIcon::toIcon(last ? MaterialIcons::check : MaterialIcons::arrow_forward, Qt::white, 20));
}

void UnifiedRegistrationScreen::prevPage() {
    // Moving back never validates, and each step keeps what was typed.
    if (currentStep() > 0) moveTo(currentStep() - 1);
}

void UnifiedRegistrationScreen::goToPage(int step) {
    if (step >= 0 && step < currentStep()) moveTo(step);
}

QCoro::Task<> UnifiedRegistrationScreen::nextPage() {
    switch (currentStep()) {
    case 0: {
        const bool valid = m_parentStep->validate();
        // The gender is not part of validate; both checks run, so the field errors and the gender
        // warning appear together.
        const bool hasGender = !m_parentStep->value().gender.isEmpty();
        if (!hasGender) notify(this, u"Seleziona il sesso del genitore."_s, SnackbarKind::Warning);
        if (valid && hasGender) moveTo(1);
        co_return;
    }
    case 1:
        if (!m_billingStep->validate()) {
            notify(this, u"Controlla i campi di fatturazione evidenziati in rosso."_s, SnackbarKind::Warning);
            co_return;
        }
        // Composed when step 1 is left and recomputed on every later exit; collectRequest reads
        // this copy, not the billing fields.
        m_fullBillingAddress = m_billingStep->fullAddress();
        moveTo(2);
        co_return;
    // Step 2 goes on to the submission checks below.
    default:
        break;
    }

    const bool childValid = m_childStep->validate();
    // The message is chosen by the gender alone: no gender gives "Seleziona il sesso del bambino."
    // even when fields are also invalid.
    if (!childValid || !m_childStep->gender()->value()) {
        notify(this,
               m_childStep->gender()->value() ? u"Controlla i dati del bambino in rosso."_s
                                              : u"Seleziona il sesso del bambino."_s,
               SnackbarKind::Warning);
        co_return;
    }
    if (m_childStep->hasSecondParent()) {
        SecondParentForm* second = m_childStep->secondParent();
        // An address already known to be in use stops here with its own message, before the form
        // is validated.
        if (second->email()->isInUse()) {
            notify(this, FamilyRegistration::secondEmailInUseMessage, SnackbarKind::Warning);
            co_return;
        }
        const bool secondValid = second->validate();
        if (!secondValid || second->value().gender.isEmpty()) {
            notify(this, u"Controlla i dati del genitore secondario in rosso."_s, SnackbarKind::Warning);
            co_return;
        }
    }
    co_await submit();
}

FamilyRegistrationRequest UnifiedRegistrationScreen::collectRequest(const QString& schoolId) const {
    FamilyRegistrationRequest request;
    request.schoolId = schoolId;
    request.approved = m_isAdminMode;

    const BillingStep* b = m_billingStep;
    // The main parent's own entries, then overwritten with the billing step's tax code and
    // composed address.
    request.first = m_parentStep->value();
    // The account's tax code and address are the billing ones; the billing details go with it.
    request.first.fiscalCode = b->fiscalCode()->text();
    request.first.address = m_fullBillingAddress;
    request.first.billingName = b->holder()->text();
    request.first.vatNumber = b->vatNumber()->text();
    request.first.sdiCode = b->sdiCode()->text();
    request.first.pec = b->pec()->text();

    const ChildStep* c = m_childStep;
    ChildInfo& child = request.child;
    child.firstName = c->firstName()->text().trimmed();
    child.lastName = c->lastName()->text().trimmed();
    child.dateOfBirth = c->dateOfBirth();
    child.fiscalCode = c->fiscalCode()->text().trimmed();
    child.address = c->address()->text().trimmed();
    child.allergiesAndNotes = c->notes()->text().trimmed();
    child.gender = c->gender()->value();
    child.requiresTherapy = false;

    if (c->hasSecondParent()) {
        const ParentAccount second = c->secondParent()->value();
        request.second = second; // no billing details: those are the first parent's
        child.secondParentFirstName = second.firstName.trimmed();
        child.secondParentLastName = second.lastName.trimmed();
        // An empty gender becomes nullopt rather than an empty string.
        child.secondParentGender =
            second.gender.isEmpty() ? std::nullopt : std::optional<QString>(second.gender);
        child.secondParentPhone = second.phone.trimmed();
        child.secondParentFiscalCode = second.fiscalCode.trimmed();
    }
    return request;
}

bool UnifiedRegistrationScreen::isSubmitting() const {
    return m_save->isSaving();
}

void UnifiedRegistrationScreen::showRefusal(const QString& message, int emailInUseOf) {
    notify(this, message, SnackbarKind::Error);
    // 1 is the main parent, whose field is on step 0, so the page moves back there; 2 is the
    // second parent, on the current page.
    if (emailInUseOf == 1) {
        m_parentStep->email()->markInUse();
        goToPage(0);
    } else if (emailInUseOf == 2) {
        m_childStep->secondParent()->email()->markInUse();
    } else if (message == FamilyRegistration::sameEmailMessage) {
        m_childStep->secondParent()->email()->field()->setErrorText(message);
    }
}

QCoro::Task<> UnifiedRegistrationScreen::submit() {
    // A press during a running save does nothing, so the family is not sent twice at once.
    if (m_save->isSaving()) co_return;
    QPointer<UnifiedRegistrationScreen> self(this);
    const ScreenContext context = m_context;
    const bool adminMode = m_isAdminMode;
    // The write holds copies (the page may go meanwhile) and hands a refusal back rather than throwing it:
    // a refusal points at the field it is about.
    auto refusal = std::make_shared<std::optional<RegistrationRefusal>>();
    // The request is collected now, before any await; in administrator mode its school ID starts
    // empty and is filled from the signed-in school.
    auto write = [self, &container = m_context.container(), adminMode, registration = m_registration,
                  request = collectRequest(adminMode ? QString() : m_parentStep->schoolCode().trimmed()),
                  refusal]() mutable -> QCoro::Task<> {
        try {
            const SupabaseAuthService auth = container.read(supabaseAuthServiceProvider);
            const SupabaseDataService data = container.read(supabaseDataServiceProvider);
            if (adminMode) {
                const std::optional<SignedInSchool> school = co_await signedInSchool(container);
                // If the page was destroyed while the school was being fetched, the write stops.
                if (!self) co_return;
                request.schoolId = school ? school->schoolId : QString();
            }
            // An empty school ID in either mode throws a std::runtime_error, which is not a
            // RegistrationRefusal and so leaves the lambda to m_save->run.
            if (request.schoolId.isEmpty()) throw std::runtime_error("ID Scuola mancante");
            // Stored before the write so a later self-registration on this machine starts with
            // this school code.
            if (!adminMode)
                LocalStorageService::saveString(Preferences::selectedSchoolId.name, request.schoolId);
            // The same m_registration is passed on every attempt, so a retry works on the same
            // object.
            co_await FamilyRegistration::run(registration, auth, data, request);
        } catch (const RegistrationRefusal& error) {
            *refusal = error;
        }
    };
    auto saving = m_save->run(std::move(write));
    const bool saved = co_await std::move(saving);
    if (!self) co_return;
    // A refusal is handled first, before the saved result is looked at.
    if (*refusal) {
        showRefusal((*refusal)->message(), (*refusal)->emailInUseOf());
    } else if (saved && adminMode) {
        notify(this, u"Famiglia registrata con successo!"_s, SnackbarKind::Success);
        // Administrator mode closes the page; self-registration goes to the login screen.
        context.pop();
    } else if (saved) {
        notify(this,
               u"Registrazione completata! Attendi l'approvazione della direzione per poter accedere."_s,
               SnackbarKind::Success);
        context.go(loginLocation);
    }
}
