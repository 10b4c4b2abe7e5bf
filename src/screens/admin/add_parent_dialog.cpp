/*
 * Builds the administrator's enrolment sheet for a new family, with the parent's account, billing
 * details and an optional first child. One static field table feeds FormFields, and the
 * constructor arranges its widgets into three headed sections. residenceChanged() copies the
 * residence into the billing street and the child's address; buildClasses() keeps the chosen class
 * in m_classId. save() validates, builds the account options and the optional child, and hands a
 * write closure to FormSave. Across presses, m_accounts and m_childId let a retry reuse the
 * account already made and the same child id.
 */
#include "screens/admin/add_parent_dialog.h"

#include "models/child_profile.h"
#include "screens/admin/child_form_parts.h"
#include "services/data/supabase_auth_service.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/account_email_domain.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/registration_rules.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/account_errors.h"
#include "widgets/async_body.h"
#include "widgets/chip_group.h"
#include "widgets/form_fields.h"
#include "widgets/form_save.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using AddedParentTexts = AddParentDialog::Texts;

// Three 365-day years before now: a child of nursery age.
constexpr qint64 defaultAgeSeconds = 1095LL * 24 * 60 * 60;

// Built on the first call and shared by every sheet after. The required-text rule is used only for
// that first build.
const QList<FormField<AddedParentTexts>>& addedParentFieldTable() {
    const auto required = TextField::filled(u"Richiesto"_s);
    static const QList<FormField<AddedParentTexts>> table{
        {u"parentFirstName"_s, u"Nome"_s, 0, true, &AddedParentTexts::parentFirstName, required},
        {u"parentLastName"_s, u"Cognome"_s, 0, true, &AddedParentTexts::parentLastName, required},
        {u"phone"_s, u"Telefono"_s, MaterialIcons::phone, true, &AddedParentTexts::phone, required},
        {u"document"_s, u"Documento (Opz.)"_s, 0, false, &AddedParentTexts::document},
        {u"residence"_s, u"Indirizzo Residenza"_s, MaterialIcons::home, true, &AddedParentTexts::residence,
         required},
        {u"email"_s, u"Email di Accesso"_s, MaterialIcons::email, true, &AddedParentTexts::email,
         TextField::filled(u"Inserisci la prima parte dell'email"_s)},
        // Checked as it will be sent: trimmed.
        {u"password"_s, u"Password Provvisoria"_s, MaterialIcons::lock, true, &AddedParentTexts::password,
         [](const QString& text) {
             // Checked as it will be sent. Example: "abc12" typed with surrounding spaces is
             // measured as five characters, so the spaces do not count toward the minimum.
             return text.trimmed().size() < registration::minPasswordLength ? u"Minimo 6 caratteri"_s
                                                                            : QString();
         }},
        {u"billingName"_s, u"Intestatario Fattura (Ragione Sociale/Nome)"_s, 0, true,
         &AddedParentTexts::billingName, required},
        {u"fiscalCode"_s, u"Codice Fiscale"_s, 0, true, &AddedParentTexts::fiscalCode, required},
        {u"street"_s, u"Via/Piazza e civico"_s, 0, true, &AddedParentTexts::street, required},
        {u"postCode"_s, u"CAP"_s, 0, true, &AddedParentTexts::postCode, required},
        {u"city"_s, u"Città"_s, 0, true, &AddedParentTexts::city, required},
        {u"country"_s, u"Paese"_s, 0, true, &AddedParentTexts::country, required},
        {u"childFirstName"_s, u"Nome"_s, 0, false, &AddedParentTexts::childFirstName},
        {u"childLastName"_s, u"Cognome"_s, 0, false, &AddedParentTexts::childLastName},
        {u"childFiscalCode"_s, u"Codice Fiscale Bambino"_s, 0, false, &AddedParentTexts::childFiscalCode},
        {u"childAddress"_s, u"Indirizzo Bambino"_s, 0, false, &AddedParentTexts::childAddress},
        {.key = u"gender"_s,
         .label = u"Sesso"_s,
         .required = true,
         .member = &AddedParentTexts::gender,
         .look = {.kind = FieldKind::choice,
                  .hint = u"Sesso"_s,
                  .missing = u"Richiesto"_s,
                  .choices = {{u"Maschio"_s, u"M"_s}, {u"Femmina"_s, u"F"_s}, {u"Altro"_s, u"Altro"_s}},
                  .caption = FieldLook::Caption::none}},
        {.key = u"birthDate"_s,
         .label = u"Data di Nascita"_s,
         .member = &AddedParentTexts::birthDate,
         .look = childForm::birthDateLook()},
    };
    return table;
}

// The typed local part with the installation's domain; a typed full address is taken as it is.
QString accountEmail(const QString& typed, const QString& domain) {
    const QString email = typed.trimmed();
    return email.contains(u'@') ? email : email + u'@' + domain;
}

} // namespace

// One child id per sheet: every press of save sends the same id for the child.
AddParentDialog::AddParentDialog(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_childId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    setObjectName(u"AddParentDialog"_s);
    SheetScaffold scaffold(this, u"Nuova Iscrizione"_s, QString(), {.spacing = 12, .scrolls = true});
    QWidget* body = scaffold.body();
    QVBoxLayout* column = scaffold.column();

    m_fields = std::make_unique<FormFields<AddedParentTexts>>(addedParentFieldTable(), body);
    // Only the country and birth date are prefilled. The birth date is the date three 365-day
    // years before the clock's now.
    m_fields->setValue(
        {.country = u"Italia"_s, .birthDate = Clock::now().addSecs(-defaultAgeSeconds).date()});
    const QString domain = accountEmailDomain(context.container());
    field(u"email"_s)->setSuffix(u"@"_s + domain);
    field(u"email"_s)->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    field(u"phone"_s)->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    field(u"password"_s)->setPassword(true);
    // Each edit of the residence is offered to the billing street and the child's address.
    connect(field(u"residence"_s), &TextField::textChanged, this, &AddParentDialog::residenceChanged);

    // Puts two table fields side by side, top-aligned. The right one's stretch defaults to 1, and
    // the CAP/Città row uses 2 to give the city twice the width.
    const auto pair = [&](const QString& left, const QString& right, int rightStretch = 1) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(m_fields->widget(left), 1, Qt::AlignTop);
        row->addWidget(m_fields->widget(right), rightStretch, Qt::AlignTop);
        column->addLayout(row);
    };

    column->addWidget(childForm::heading(u"Dati Genitore (Accesso App)"_s, body));
    pair(u"parentFirstName"_s, u"parentLastName"_s);
    pair(u"gender"_s, u"phone"_s);
    pair(u"document"_s, u"residence"_s);
    column->addWidget(field(u"email"_s));
    column->addWidget(field(u"password"_s));

    column->addWidget(childForm::heading(u"Dati Fatturazione (Obbligatori)"_s, body));
    column->addWidget(field(u"billingName"_s));
    column->addWidget(field(u"fiscalCode"_s));
    column->addWidget(field(u"street"_s));
    pair(u"postCode"_s, u"city"_s, 2);
    column->addWidget(field(u"country"_s));

    column->addWidget(childForm::heading(u"Dati Bambino"_s, body));
    pair(u"childFirstName"_s, u"childLastName"_s);
    pair(u"childFiscalCode"_s, u"childAddress"_s);
    column->addWidget(m_fields->widget(u"birthDate"_s));

    // The chosen class is held in m_classId by buildClasses, and the child's class is taken from
    // there.
    m_classes = childForm::addClassChoice(
        column, body, context, [this](const QList<SchoolClass>& classes) { return buildClasses(classes); });

    // A taken e-mail is said once, under its field.
    m_saving =
        new FormSave(this, context,
                     {.success = u"Genitore e Bambino creati con successo!"_s,
                      .shownInPlace = [](std::exception_ptr e) { return accountErrors::isEmailTaken(e); }});
    // The press runs save() detached, tied to this sheet.
    m_save = m_saving->saveButton(u"Iscrivi Genitore e Bambino"_s, u"enrolFamilyButton"_s,
                                  [this] { runDetached(this, save()); });
    scaffold.footer()->addWidget(m_save);
    m_saving->guard(m_fields->widgets());
    m_saving->guard(m_classes);
}

AddParentDialog::~AddParentDialog() = default;

TextField* AddParentDialog::field(const QString& key) const {
    return m_fields->field(key);
}

QComboBox* AddParentDialog::genderPicker() const {
    return m_fields->control<QComboBox>(u"gender"_s);
}

QLabel* AddParentDialog::genderError() const {
    return m_fields->widget(u"gender"_s)->findChild<QLabel*>(u"genderErrorLabel"_s);
}

QLabel* AddParentDialog::birthDateLabel() const {
    return m_fields->widget(u"birthDate"_s)->findChild<QLabel*>(u"birthDateLabel"_s);
}

QPushButton* AddParentDialog::changeDateButton() const {
    return m_fields->control<QPushButton>(u"birthDate"_s);
}

void AddParentDialog::residenceChanged(const QString& residence) {
    // The residenceReplaces rule decides for each target whether its current text gives way to the
    // new residence.
    for (const QString& key : {u"street"_s, u"childAddress"_s}) {
        TextField* target = field(key);
        if (registration::residenceReplaces(target->text(), residence)) target->setText(residence);
    }
}

// Runs on each class load. A remembered class id is selected again only if that class is still in
// the new list; otherwise the choice is dropped.
QWidget* AddParentDialog::buildClasses(const QList<SchoolClass>& classes) {
    ChipGroup* chips = childForm::classChips(classes);
    // A class chosen before a reload stays chosen while it still exists.
    bool kept = false;
    if (m_classId)
        for (const SchoolClass& schoolClass : classes)
            kept = kept || schoolClass.id == *m_classId;
    if (kept)
        chips->setSelectedValue(*m_classId);
    else
        m_classId.reset();
    // A cleared selection gives an invalid value, which resets m_classId, so the child is saved
    // without a class.
    connect(chips, &ChipGroup::selectionChanged, this, [this, chips] {
        const QVariant value = chips->selectedValue();
        m_classId = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    });
    m_classChips = chips;
    return chips;
}

QCoro::Task<> AddParentDialog::save() {
    // A second press during a running save does nothing.
    if (m_saving->isSaving()) co_return;
    QPointer<AddParentDialog> self(this);
    if (!m_fields->validate()) co_return;

    const AddedParentTexts t = m_fields->value();
    const QString domain = accountEmailDomain(m_context.container());
    const QString email = accountEmail(t.email, domain);
    // An empty or blank document is sent as "N/A".
    const QString documentId = t.document.trimmed().isEmpty() ? u"N/A"_s : t.document.trimmed();
    FamilyAccountOptions options{
        .address = registration::composeBillingAddress(t.street, t.postCode, t.city, t.country),
        .billingName = t.billingName.trimmed(),
        .fiscalCode = t.fiscalCode.trimmed(),
        .gender = t.gender};
    std::optional<ChildProfile> child;
    // The child is created only when a first name is given. Its id is the sheet's fixed one, its
    // birth date is set at midnight, and its notes default to "Nessuna".
    if (!t.childFirstName.trimmed().isEmpty()) {
        ChildProfile c;
        c.id = m_childId;
        c.childInfo.firstName = t.childFirstName.trimmed();
        c.childInfo.lastName = t.childLastName.trimmed();
        c.childInfo.dateOfBirth = QDateTime(t.birthDate, QTime(0, 0));
        c.childInfo.allergiesAndNotes = u"Nessuna"_s;
        c.childInfo.fiscalCode = t.childFiscalCode.trimmed();
        c.childInfo.address = t.childAddress.trimmed();
        c.assignedClassId = m_classId;
        child = c;
    }

    state::ProviderContainer& container = m_context.container();
    const SupabaseAuthService auth = container.read(supabaseAuthServiceProvider);
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    // The key holder refuses an e-mail any account of the school already signs in with (staff too).
    auto emailTaken = std::make_shared<bool>(false);
    std::function<QCoro::Task<>()> write = [auth, data, t, email, documentId, options, child, emailTaken,
                                            accounts = m_accounts, &container]() -> QCoro::Task<> {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (!school) throw std::runtime_error("Admin non trovato");
        const QString firstName = t.parentFirstName.trimmed();
        const QString lastName = t.parentLastName.trimmed();
        const QString password = t.password.trimmed();
        const QString phone = t.phone.trimmed();
        const QString role = u"PARENT"_s;
        auto signingUp = auth.adminSignUpUserWithoutLogout(documentId, email, firstName, lastName, password,
                                                           phone, role, school->schoolId, options);
        QString accountId;
        // Example: a first press makes account A, then adding the child fails. On the next press
        // the sign-up is refused as a taken e-mail, but m_accounts maps this e-mail to A, so the
        // write goes on to add the child with the same id.
        try {
            accountId = co_await std::move(signingUp);
        } catch (const std::exception& refusal) {
            // The account an earlier press made is this family's: once its child is linked (a send that
            // got no answer may have arrived) the key holder no longer takes the e-mail as this retry's.
            accountId = accounts->value(email);
            *emailTaken = accountErrors::isEmailTaken(refusal) && accountId.isEmpty();
            // Any other refusal, or a taken e-mail without a recorded account, fails the save.
            if (accountId.isEmpty() || !accountErrors::isEmailTaken(refusal)) throw;
        }
        // Remembered for later presses from this sheet, keyed by the full address.
        accounts->insert(email, accountId);
        // No child is written without a first name or without an account id.
        if (!accountId.isEmpty() && child) {
            ChildProfile linked = *child;
            linked.parentId = accountId;
            linked.guardianIds = {accountId};
            co_await data.addChild(linked, school->schoolId);
        }
        // Parents and children reload after the write, including when no child was added.
        container.invalidate(supabaseParentsProvider);
        container.invalidate(supabaseChildrenProvider);
    };
    auto running = m_saving->run(std::move(write));
    const bool saved = co_await std::move(running);
    if (!self) co_return;
    // On success the sheet closes. A failure caused by the e-mail being taken is shown under the
    // e-mail field.
    if (saved)
        ModalOverlay::closeWith(this, true);
    else if (*emailTaken)
        field(u"email"_s)->setErrorText(accountErrors::emailTakenForOffice());
}
