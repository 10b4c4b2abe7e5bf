#include "screens/registration/unified_registration_screen.h"

#include "router/router.h"
#include "screens/auth/password_change_form.h"
#include "screens/registration/billing_step.h"
#include "screens/registration/child_step.h"
#include "screens/registration/parent_step.h"
#include "screens/registration/registration_fields.h"
#include "screens/registration/registration_step_band.h"
#include "screens/registration/second_parent_form.h"
#include "widgets/sliding_step_stack.h"
#include "services/family_registration.h"
#include "services/local_storage_service.h"
#include "services/providers.h"
#include "services/registration_rules.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/chip_group.h"
#include "widgets/error_handler.h"
#include "widgets/page_bar.h"
#include "widgets/school_ui_components.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/universal_icon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int lastStep = 2;
const QString loginLocation = u"/login"_s;

void notify(QWidget* context, const QString& text, SnackbarKind kind) {
    Snackbar::show(context, text, kind, Snackbar::defaultDurationMs);
}

} // namespace

UnifiedRegistrationScreen::UnifiedRegistrationScreen(bool isAdminMode, state::ProviderContainer& container,
                                                     Router& router, QWidget* parent)
    : QWidget(parent)
    , m_isAdminMode(isAdminMode)
    , m_container(container)
    , m_router(&router)
    , m_registration(std::make_shared<FamilyRegistration>()) {
    setObjectName(u"UnifiedRegistrationScreen"_s);
    auto* column = pageColumn(this);
    column->addWidget(new PageBar(u"Registrazione Famiglia"_s, [this] {
        if (m_router && m_router->canPop()) m_router->pop();
    }));

    m_body = new QStackedWidget(this);
    m_body->addWidget(buildWizard());
    m_body->addWidget(asyncLoadingView(m_body));
    column->addWidget(m_body, 1);

    loadSchoolCode();
    connect(m_parentStep->residence(), &TextField::textChanged, this,
            &UnifiedRegistrationScreen::followResidence);
    refreshControls();
}

UnifiedRegistrationScreen::~UnifiedRegistrationScreen() = default;

QWidget* UnifiedRegistrationScreen::buildWizard() {
    auto* wizard = new QWidget;
    auto* column = new QVBoxLayout(wizard);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_band = new RegistrationStepBand(wizard);
    connect(m_band, &RegistrationStepBand::stepTapped, this, &UnifiedRegistrationScreen::goToPage);
    column->addWidget(m_band);

    // Each e-mail field asks the backend through the service of the moment; the answer is not tied
    // to this page, which the field checks itself.
    state::ProviderContainer* container = &m_container;
    const auto checker = [container](QString email) {
        return container->read(supabaseAuthServiceProvider).checkEmailExists(std::move(email));
    };
    m_pages = new SlidingStepStack(wizard);
    m_parentStep = new ParentStep(!m_isAdminMode, checker);
    m_billingStep = new BillingStep;
    m_childStep = new ChildStep(checker);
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
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        u"QWidget#registrationBottomBar { background: white; border-top: 1px solid %1; }"_s.arg(
            AppTheme::css(AppTheme::divider)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);

    m_back = new QPushButton(u"Indietro"_s, bar);
    m_back->setObjectName(u"previousStepButton"_s);
    m_back->setAccessibleName(u"Indietro"_s);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setMinimumHeight(50);
    m_back->setStyleSheet(
        u"QPushButton { background: white; color: %1; border: 1px solid %2;"
        " border-radius: 14px; font-weight: 600; font-size: 15px; letter-spacing: 0px;"
        " padding: 0 16px; }"_s.arg(AppTheme::css(AppTheme::textDark), AppTheme::css(AppTheme::divider)));
    connect(m_back, &QPushButton::clicked, this, &UnifiedRegistrationScreen::prevPage);
    row->addWidget(m_back);

    // A plain button: the steps move at once, and while the family is submitted the whole body is a
    // progress circle.
    m_main = new QPushButton(bar);
    m_main->setObjectName(u"nextStepButton"_s);
    m_main->setCursor(Qt::PointingHandCursor);
    m_main->setMinimumHeight(50);
    m_main->setLayoutDirection(Qt::RightToLeft); // the icon after the label
    m_main->setFont(AppTheme::font(15, QFont::Bold));
    // Letters closer than the page's default button, so that the longest label fits a phone-sized window;
    // narrower still, the button gives way rather than widening the page.
    m_main->setSizePolicy(QSizePolicy::Ignored, m_main->sizePolicy().verticalPolicy());
    m_main->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                          " font-size: 15px; letter-spacing: 0px; padding: 0 16px; }"
                          " QPushButton:disabled { background: %2; }"_s.arg(
                              AppTheme::css(AppTheme::primary), AppTheme::css(AppTheme::divider)));
    connect(m_main, &QPushButton::clicked, this, [this] {
        auto task = nextPage();
        Q_UNUSED(task)
    });
    row->addWidget(m_main, 1);
    return bar;
}

void UnifiedRegistrationScreen::loadSchoolCode() {
    TextField* code = m_parentStep->schoolCode();
    if (!code) return;
    const auto stored = LocalStorageService::loadString(Preferences::selectedSchoolId.name);
    if (stored && !stored->isEmpty()) code->setText(*stored);
}

void UnifiedRegistrationScreen::followResidence(const QString& residence) {
    for (TextField* target : {m_billingStep->street(), m_childStep->address()}) {
        if (registration::residenceReplaces(target->text(), residence)) target->setText(residence);
    }
}

int UnifiedRegistrationScreen::currentStep() const {
    return m_pages->currentIndex();
}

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
    if (currentStep() > 0) moveTo(currentStep() - 1);
}

void UnifiedRegistrationScreen::goToPage(int step) {
    if (step >= 0 && step < currentStep()) moveTo(step);
}

QCoro::Task<> UnifiedRegistrationScreen::nextPage() {
    switch (currentStep()) {
    case 0: {
        const bool valid = m_parentStep->validate();
        const bool hasGender = m_parentStep->gender()->value().has_value();
        if (!hasGender) notify(this, u"Seleziona il sesso del genitore."_s, SnackbarKind::Warning);
        if (valid && hasGender) moveTo(1);
        co_return;
    }
    case 1:
        if (!m_billingStep->validate()) {
            notify(this, u"Controlla i campi di fatturazione evidenziati in rosso."_s, SnackbarKind::Warning);
            co_return;
        }
        m_fullBillingAddress = m_billingStep->fullAddress();
        moveTo(2);
        co_return;
    default:
        break;
    }

    const bool childValid = m_childStep->validate();
    if (!childValid || !m_childStep->gender()->value()) {
        notify(this,
               m_childStep->gender()->value() ? u"Controlla i dati del bambino in rosso."_s
                                              : u"Seleziona il sesso del bambino."_s,
               SnackbarKind::Warning);
        co_return;
    }
    if (m_childStep->hasSecondParent()) {
        SecondParentForm* second = m_childStep->secondParent();
        if (second->email()->isInUse()) {
            notify(this, FamilyRegistration::secondEmailInUseMessage, SnackbarKind::Warning);
            co_return;
        }
        const bool secondValid = second->validate();
        if (!secondValid || !second->gender()->value()) {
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

    const ParentStep* p = m_parentStep;
    const BillingStep* b = m_billingStep;
    request.first = ParentAccount{
        .documentId = p->documentId()->text(),
        .email = p->email()->text(),
        .firstName = p->firstName()->text(),
        .lastName = p->lastName()->text(),
        .password = p->password()->text(),
        .phone = p->phone()->text(),
        .fiscalCode = b->fiscalCode()->text(),
        .address = m_fullBillingAddress,
        .gender = p->gender()->value().value_or(QString()),
        .relation = p->relation()->value(),
        .billingName = b->holder()->text(),
        .vatNumber = b->vatNumber()->text(),
        .sdiCode = b->sdiCode()->text(),
        .pec = b->pec()->text(),
    };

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
        const SecondParentForm* s = c->secondParent();
        ParentAccount second;
        second.documentId = s->documentId()->text();
        second.email = s->email()->text();
        second.firstName = s->firstName()->text();
        second.lastName = s->lastName()->text();
        second.password = s->password()->text();
        second.phone = s->phone()->text();
        second.fiscalCode = s->fiscalCode()->text();
        second.address = s->address()->text();
        second.gender = s->gender()->value().value_or(QString());
        second.relation = s->relation()->value();
        request.second = second; // no billing details: those are the first parent's
        child.secondParentFirstName = s->firstName()->text().trimmed();
        child.secondParentLastName = s->lastName()->text().trimmed();
        child.secondParentGender = s->gender()->value();
        child.secondParentPhone = s->phone()->text().trimmed();
        child.secondParentFiscalCode = s->fiscalCode()->text().trimmed();
    }
    return request;
}

void UnifiedRegistrationScreen::setSubmitting(bool submitting) {
    m_submitting = submitting;
    m_body->setCurrentIndex(submitting ? 1 : 0);
}

void UnifiedRegistrationScreen::showRefusal(const QString& message, int emailInUseOf) {
    notify(this, message, SnackbarKind::Error);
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
    if (m_submitting) co_return;
    QPointer<UnifiedRegistrationScreen> self(this);
    const QPointer<Router> router = m_router;
    state::ProviderContainer& container = m_container;
    const bool adminMode = m_isAdminMode;
    const std::shared_ptr<FamilyRegistration> registration = m_registration;
    setSubmitting(true);

    std::optional<RegistrationRefusal> refusal;
    try {
        const SupabaseAuthService auth = container.read(supabaseAuthServiceProvider);
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        QString schoolId;
        if (adminMode) {
            const std::optional<AppUser> profile = co_await container.future(currentUserProfileProvider);
            if (!self) co_return;
            schoolId = profile ? profile->schoolId : QString();
        } else {
            schoolId = m_parentStep->schoolCode()->text().trimmed();
        }
        if (schoolId.isEmpty()) throw std::runtime_error("ID Scuola mancante");
        if (!adminMode) LocalStorageService::saveString(Preferences::selectedSchoolId.name, schoolId);

        co_await FamilyRegistration::run(registration, auth, data, collectRequest(schoolId));
        if (!self) co_return;
        if (adminMode) {
            notify(this, u"Famiglia registrata con successo!"_s, SnackbarKind::Success);
            if (router) router->pop();
        } else {
            notify(this,
                   u"Registrazione completata! Attendi l'approvazione della direzione per poter accedere."_s,
                   SnackbarKind::Success);
            if (router) router->go(loginLocation);
        }
    } catch (const RegistrationRefusal& error) {
        refusal = error;
    } catch (const std::exception& error) {
        if (self) ErrorHandler::showError(this, error);
    }
    if (!self) co_return;
    setSubmitting(false);
    if (refusal) showRefusal(refusal->message(), refusal->emailInUseOf());
}
