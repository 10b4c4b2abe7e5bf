#pragma once

// "Registrazione Famiglia": the three-step wizard that registers a family — the main parent with the
// billing details, optionally a second parent or guardian, and the first child linked to both.
//
// Self-registration ("/register", isAdminMode false): the family types the school code (prefilled with
// the school last used on this machine), the accounts wait for the direction's approval, and the end
// goes to "/login". Administrator mode: the school is the signed-in administrator's, the accounts are
// approved at once, and the end closes the page. Nothing is reloaded afterwards.
//
// Moving forward validates the step being left; moving back (the "Indietro" button or an earlier step's
// label) does not, and every entry is kept. While the family is submitted a progress circle covers the page;
// a failed submit leaves the wizard as it was, and pressing the button again goes on from where the failure
// stopped, without asking for the same accounts twice.

#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <memory>

class BillingStep;
class ChildStep;
class FamilyRegistration;
class FormSave;
class ModalOverlay;
class ParentStep;
class QPushButton;
class RegistrationStepBand;
class SlidingStepStack;
struct FamilyRegistrationRequest;

class UnifiedRegistrationScreen : public QWidget {
    Q_OBJECT

public:
    UnifiedRegistrationScreen(bool isAdminMode, const ScreenContext& context, QWidget* parent = nullptr);
    ~UnifiedRegistrationScreen() override;

    bool isAdminMode() const { return m_isAdminMode; }
    int currentStep() const;
    bool isSubmitting() const;
    // Composed when the billing step is left; empty before.
    QString fullBillingAddress() const { return m_fullBillingAddress; }

    ParentStep* parentStep() const { return m_parentStep; }
    BillingStep* billingStep() const { return m_billingStep; }
    ChildStep* childStep() const { return m_childStep; }
    RegistrationStepBand* stepBand() const { return m_band; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* mainButton() const { return m_main; }

    // What the main button runs: validates the current step and moves on, or submits on the last.
    QCoro::Task<> nextPage();
    void prevPage();
    // Only to a step before the current one.
    void goToPage(int step);
    // Creates the accounts and the child (tests await it).
    QCoro::Task<> submit();

private:
    QWidget* buildWizard();
    QWidget* buildBottomBar();
    void loadSchoolCode();
    void followResidence(const QString& residence);
    void moveTo(int step);
    void refreshControls();
    FamilyRegistrationRequest collectRequest(const QString& schoolId) const;
    void showRefusal(const QString& message, int emailInUseOf);

    const bool m_isAdminMode;
    ScreenContext m_context;
    std::shared_ptr<FamilyRegistration> m_registration;
    FormSave* m_save = nullptr;
    QPointer<ModalOverlay> m_wait; // covers the page while the family is submitted
    RegistrationStepBand* m_band = nullptr;
    SlidingStepStack* m_pages = nullptr;
    ParentStep* m_parentStep = nullptr;
    BillingStep* m_billingStep = nullptr;
    ChildStep* m_childStep = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_main = nullptr;
    QString m_fullBillingAddress;
};
