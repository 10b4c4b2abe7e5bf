/*
 * Collects a new delegate's or second parent's details and asks the backend to add that account to
 * a family's children. The constructor lays out a relation drop-down and, for a second parent
 * only, a gender drop-down. The text fields from fieldTable follow, then a send button made by
 * FormSave, which guards those inputs while a request runs. For delegates, a draft shared with the
 * opening page fills the form on open, and keepDraft rewrites it on each change. send validates,
 * stops in demo mode, builds a FamilyMemberRequest and runs the write through FormSave; it closes
 * the sheet with the first name, or marks the e-mail field when the address is taken.
 */
#include "screens/parent/family_member_sheet.h"

#include "services/data/family_members.h"
#include "services/data/guarded_write.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/family_management.h"
#include "services/rules/registration_rules.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/account_errors.h"
#include "widgets/box_layouts.h"
#include "widgets/form_fields.h"
#include "widgets/form_save.h"
#include "widgets/icon_combo_box.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using MemberTexts = FamilyMemberTexts;
using Kind = FamilyMemberSheet::Kind;

// Every text field but the password uses this required rule with the shared message.
TextField::Validator requiredTrimmed() {
    return TextField::required(u"Campo obbligatorio"_s);
}

// The key holder refuses a shorter password with a text of its own that the user could not read.
TextField::Validator passwordRule() {
    // Blank or whitespace-only input is reported as required. Otherwise, text shorter than
    // registration::minPasswordLength gets the length message, and an empty string means valid.
    // The length counts the untrimmed text, spaces included.
    return [](const QString& text) {
        if (text.trimmed().isEmpty()) return u"Campo obbligatorio"_s;
        return text.size() < registration::minPasswordLength ? u"Minimo 6 caratteri"_s : QString();
    };
}

// Both kinds share six fields, all required, and the delegate variant only relabels e-mail and
// document. A second parent also gets the fiscal code as a seventh field.
QList<FormField<MemberTexts>> fieldTable(Kind kind) {
    const bool delegate = kind == Kind::delegate;
    QList<FormField<MemberTexts>> table{
        {u"firstName"_s, u"Nome"_s, 0, true, &MemberTexts::firstName, requiredTrimmed()},
        {u"lastName"_s, u"Cognome"_s, 0, true, &MemberTexts::lastName, requiredTrimmed()},
        {u"email"_s, delegate ? u"Email di accesso"_s : u"Email"_s, MaterialIcons::email, true,
         &MemberTexts::email, requiredTrimmed()},
        {u"password"_s, u"Password"_s, MaterialIcons::lock, true, &MemberTexts::password, passwordRule()},
        {u"phone"_s, u"Telefono"_s, MaterialIcons::phone, true, &MemberTexts::phone, requiredTrimmed()},
        {u"documentId"_s, delegate ? u"Documento ID (carta identità)"_s : u"Documento ID"_s,
         MaterialIcons::badge, true, &MemberTexts::documentId, requiredTrimmed()},
    };
    if (!delegate)
        table.append(
            {u"fiscalCode"_s, u"Codice Fiscale"_s, 0, true, &MemberTexts::fiscalCode, requiredTrimmed()});
    return table;
}

// A drop-down's caption over it, linked to it: on Linux a combo box is spoken by its value, and by its
// caption only through the label that names it.
QLabel* dropDownCaption(QComboBox* box, QWidget* parent) {
    // The caption text is the drop-down's accessible name, so that name must be set before this is
    // called, as the constructor does.
    QLabel* caption =
        themedLabel(box->accessibleName(), AppTheme::font(TextStyle::body), AppTheme::textGrey, parent);
    caption->setBuddy(box);
    return caption;
}

// The delegate-only notice that an administrator must approve the account before it can be used,
// on a light blue surface with an info icon.
QWidget* approvalNote(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(u"approvalNote"_s);
    Style::surface(box, {.background = AppTheme::withOpacity(Palette::blue500, 0.10), .radius = 12});
    auto* row = rowLayout(box, 10, {12, 10, 12, 10});
    row->addWidget(new UniversalIcon(IconData::material(MaterialIcons::info_outline),
                                     AppTheme::color(Palette::blue500), 20, box),
                   0, Qt::AlignTop);
    row->addWidget(
        wrappedLabel(u"Il delegato dovrà essere approvato dall'amministratore prima di poter accedere."_s,
                     AppTheme::font(TextStyle::caption), AppTheme::color(Palette::blue800), box),
        1);
    return box;
}

} // namespace

FamilyMemberTexts FamilyMemberSheet::emptyDelegateDraft() {
    // Only the relation is preset, to the first delegate relation; every other text keeps its
    // default value.
    return {.relation = familyManagement::delegateRelations().first()};
}

FamilyMemberSheet::FamilyMemberSheet(const ScreenContext& context, Kind kind, QList<ChildProfile> family,
                                     std::shared_ptr<FamilyMemberTexts> draft, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_kind(kind)
    , m_family(std::move(family))
    , m_draft(kind == Kind::delegate ? std::move(draft) : nullptr) {
    const bool delegate = kind == Kind::delegate;
    setObjectName(delegate ? u"addDelegateSheet"_s : u"addSecondParentSheet"_s);
    const QColor accent = AppTheme::color(delegate ? Palette::purple500 : Palette::blue500);
    SheetScaffold scaffold(this, delegate ? u"Aggiungi Delegato"_s : u"Aggiungi 2° Genitore"_s,
                           delegate ? u"Potrà solo accompagnare i bambini"_s : u"Mamma o Papà aggiuntivo"_s,
                           {.icon = IconData::material(MaterialIcons::person_add),
                            .iconColour = accent,
                            .spacing = 12,
                            .scrolls = true});
    QWidget* body = scaffold.body();
    QVBoxLayout* column = scaffold.column();

    m_relation = new IconComboBox(MaterialIcons::family_restroom, body);
    m_relation->setObjectName(u"relationComboBox"_s);
    m_relation->setAccessibleName(delegate ? u"Ruolo / Parentela"_s : u"Parentela"_s);
    // The placeholder repeats the accessible name, the same text the caption above shows.
    m_relation->setPlaceholderText(m_relation->accessibleName());
    m_relation->setMinimumHeight(44);
    // A second parent chooses between mother and father; delegates get the rule layer's list of
    // relations.
    m_relation->addItems(delegate ? familyManagement::delegateRelations()
                                  : QStringList{u"Madre"_s, u"Padre"_s});
    column->addWidget(dropDownCaption(m_relation, body));
    column->addWidget(m_relation);

    if (!delegate) {
        auto* genderBox = new QVBoxLayout;
        genderBox->setSpacing(2);
        m_gender = new IconComboBox(MaterialIcons::wc, body);
        m_gender->setObjectName(u"genderComboBox"_s);
        m_gender->setAccessibleName(u"Sesso"_s);
        m_gender->setPlaceholderText(u"Sesso"_s);
        m_gender->setMinimumHeight(44);
        m_gender->addItem(u"Maschio"_s, u"M"_s);
        m_gender->addItem(u"Femmina"_s, u"F"_s);
        // No gender is chosen at first, so send can detect a missing choice by index -1.
        m_gender->setCurrentIndex(-1);
        genderBox->addWidget(dropDownCaption(m_gender, body));
        genderBox->addWidget(m_gender);
        m_genderError = themedLabel(u"Seleziona il sesso"_s, AppTheme::font(TextStyle::caption),
                                    AppTheme::errorRed, body);
        m_genderError->setObjectName(u"genderErrorLabel"_s);
        m_genderError->hide();
        // Any new choice hides the gender error that send may have shown.
        connect(m_gender, &QComboBox::currentIndexChanged, m_genderError, &QWidget::hide);
        genderBox->addWidget(m_genderError);
        column->addLayout(genderBox);
    }

    // Made after the drop-downs above them, so that Tab walks the form top to bottom.
    m_fields = std::make_unique<FormFields<MemberTexts>>(fieldTable(kind), body);
    // Input hints suit the keyboard to e-mail and phone entry; the password field is masked.
    field(u"email"_s)->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    field(u"phone"_s)->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    field(u"password"_s)->setPassword(true);
    // Only the delegate form shows the password length hint under the field.
    if (delegate) field(u"password"_s)->setHint(u"Min. 6 caratteri"_s);

    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    names->addWidget(field(u"firstName"_s), 1, Qt::AlignTop);
    names->addWidget(field(u"lastName"_s), 1, Qt::AlignTop);
    column->addLayout(names);
    for (const QString& key : {u"email"_s, u"password"_s, u"phone"_s, u"documentId"_s})
        column->addWidget(field(key));
    // The fiscal code field exists only in a second parent's table, so it is only placed then.
    if (!delegate) column->addWidget(field(u"fiscalCode"_s));
    if (delegate) column->addWidget(approvalNote(body));

    // A taken e-mail is said once, under its field.
    m_saving = new FormSave(
        this, context, {.shownInPlace = [](std::exception_ptr e) { return accountErrors::isEmailTaken(e); }});
    // The button runs send detached; send's own isSaving check stops a second request while one is
    // still running.
    m_send = m_saving->saveButton(delegate ? u"Invia Richiesta Delegato"_s : u"Invia Richiesta"_s,
                                  u"sendRequestButton"_s, [this] { runDetached(this, send()); });
    m_send->setIcon(UniversalIcon::toIcon(MaterialIcons::send, Qt::white, 20));
    m_send->setIconSize(QSize(20, 20));
    Style::button(m_send, ButtonVariant::primary, {.colour = accent});
    scaffold.footer()->addWidget(m_send);
    // The guarded inputs are the text fields and the drop-downs, the gender one only where it
    // exists.
    m_saving->guard(m_fields->widgets());
    m_saving->guard(m_relation);
    if (m_gender) m_saving->guard(m_gender);

    if (m_draft) {
        // The draft is restored before the change signals are connected, so filling the form does
        // not write back into the draft.
        m_fields->setValue(*m_draft);
        // A stored relation not in the list falls back to the first item: findText gives -1 and
        // qMax raises it to 0.
        m_relation->setCurrentIndex(qMax(0, m_relation->findText(m_draft->relation)));
        for (TextField* input : m_fields->fields())
            connect(input, &TextField::textChanged, this, &FamilyMemberSheet::keepDraft);
        connect(m_relation, &QComboBox::currentIndexChanged, this, &FamilyMemberSheet::keepDraft);
    } else {
        // Without a draft, as for a second parent, the relation starts on Padre.
        m_relation->setCurrentText(u"Padre"_s);
    }
}

FamilyMemberSheet::~FamilyMemberSheet() = default;

TextField* FamilyMemberSheet::field(const QString& key) const {
    return m_fields->field(key);
}

FamilyMemberTexts FamilyMemberSheet::texts() const {
    // The relation comes from the drop-down's current text and every other text from the fields.
    return m_fields->value({.relation = m_relation->currentText()});
}

void FamilyMemberSheet::keepDraft() {
    // A request under way has the form disabled; its success clears the draft, which must stay cleared.
    if (m_saving->isSaving()) return;
    *m_draft = texts();
}

QCoro::Task<> FamilyMemberSheet::send() {
    // A press while a request is saving is ignored.
    if (m_saving->isSaving()) co_return;
    QPointer<FamilyMemberSheet> self(this);
    // The fields and the gender choice are all checked before returning, so every error shows at
    // once.
    bool valid = m_fields->validate();
    if (m_gender && m_gender->currentIndex() < 0) {
        m_genderError->show();
        valid = false;
    }
    if (!valid) {
        // Only the second-parent form adds a snackbar; the delegate form relies on the errors
        // under its fields.
        if (m_kind == Kind::secondParent) Snackbar::show(this, u"Compila tutti i campi obbligatori"_s);
        co_return;
    }
    // The demo's family is not on the backend: no account is made for it.
    if (m_context.container().read(isDemoModeProvider)) {
        Snackbar::show(this, demo::nothingSentText(), SnackbarKind::Warning);
        co_return;
    }

    const MemberTexts t = texts();
    // The role string is DELEGATE or PARENT, following the sheet's kind.
    FamilyMemberRequest request{.role = m_kind == Kind::delegate ? u"DELEGATE"_s : u"PARENT"_s,
                                .firstName = t.firstName,
                                .lastName = t.lastName,
                                .email = t.email,
                                .password = t.password,
                                .phone = t.phone,
                                .documentId = t.documentId,
                                .relation = t.relation};
    // Gender and fiscal code are sent only by the second-parent form, the only one with a gender
    // drop-down.
    if (m_gender) {
        request.gender = m_gender->currentData().toString();
        request.fiscalCode = t.fiscalCode;
    }
    state::ProviderContainer& container = m_context.container();
    const SupabaseAuthService auth = container.read(supabaseAuthServiceProvider);
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    // Everything the write needs is copied into locals so the write lambda reads none of the
    // sheet's members.
    const QList<ChildProfile> family = m_family;
    const std::shared_ptr<FamilyMemberTexts> draft = m_draft;
    // The text of the error thrown when no signed-in school is found.
    const char* const missing = m_kind == Kind::delegate ? "Utente non trovato" : "Profilo non trovato";
    // The write sets this shared flag, and it is read after run returns to decide whether the
    // e-mail field shows its error.
    auto emailTaken = std::make_shared<bool>(false);
    std::function<QCoro::Task<>()> write = [&container, auth, data, family, request, draft, missing,
                                            emailTaken]() -> QCoro::Task<> {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        // With no signed-in school the write fails with that message and nothing is added.
        if (!school) throw std::runtime_error(missing);
        // The new adult's tile needs the accounts list as much as the children's links.
        std::function<void()> reload = [&container] {
            container.invalidate(supabaseChildrenProvider);
            container.invalidate(supabaseParentsProvider);
        };
        auto adding = familyMembers::add(auth, data, school->schoolId, family, request);
        try {
            co_await std::move(adding);
        } catch (const std::exception& refusal) {
            *emailTaken = accountErrors::isEmailTaken(refusal);
            if (dynamic_cast<const StaleWriteError*>(&refusal)) reload();
            throw;
        }
        // Success clears the shared draft, so the next delegate sheet opens empty; a second-parent
        // sheet has no draft to clear.
        if (draft) *draft = emptyDelegateDraft();
        reload();
    };
    // run yields whether the write succeeded.
    auto running = m_saving->run(std::move(write));
    const bool sent = co_await std::move(running);
    if (!self) co_return;
    // On success the sheet closes with the first name, which the opening page puts in its
    // snackbar. On failure, only a taken e-mail is written under the e-mail field here.
    if (sent)
        ModalOverlay::closeWith(this, QVariant(t.firstName));
    else if (*emailTaken)
        field(u"email"_s)->setErrorText(accountErrors::emailTakenForParent());
}
