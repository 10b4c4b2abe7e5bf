/*
 * Builds the administrator's sheet for editing a parent's account. It has eight text fields from
 * parentFieldTable and a gender combo box. save() writes the profile first, guarded by m_opened,
 * and only then changes the sign-in e-mail through the auth service. One EmailRefusal is shared by
 * the dialog, by the shownInPlace predicate given to FormSave and by the write. When the e-mail
 * change fails after the profile was written, it records the error and whether any profile column
 * changed, so the dialog can tell that failure itself.
 */
#include "screens/admin/edit_parent_dialog.h"

#include "services/data/guarded_write.h"
#include "services/data/supabase_auth_service.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/error_handler.h"
#include "widgets/form_fields.h"
#include "widgets/form_save.h"
#include "widgets/gone_row.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using ParentTexts = EditParentDialog::Texts;

// The static table is built on the first call; the three entries flagged true are the ones given
// the required look. Each member pointer maps an entry to a Texts member for setValue and value.
const QList<FormField<ParentTexts>>& parentFieldTable() {
    const auto required = TextField::required(u"Richiesto"_s);
    static const QList<FormField<ParentTexts>> table{
        {u"firstName"_s, u"Nome"_s, MaterialIcons::person, true, &ParentTexts::firstName, required},
        {u"lastName"_s, u"Cognome"_s, MaterialIcons::person, true, &ParentTexts::lastName, required},
        {u"email"_s, u"Email"_s, MaterialIcons::email, true, &ParentTexts::email, required},
        {u"relation"_s, u"Ruolo / Parentela (es. Madre)"_s, MaterialIcons::family_restroom, false,
         &ParentTexts::relation},
        {u"phone"_s, u"Telefono"_s, MaterialIcons::phone, false, &ParentTexts::phone},
        {u"address"_s, u"Indirizzo"_s, MaterialIcons::home, false, &ParentTexts::address},
        {u"fiscalCode"_s, u"Codice Fiscale"_s, MaterialIcons::badge, false, &ParentTexts::fiscalCode},
        {u"documentId"_s, u"Documento Identità"_s, MaterialIcons::badge, false, &ParentTexts::documentId},
    };
    return table;
}

// One look for both section headings: bold large body text in the dark text colour.
QLabel* formSectionHeading(const QString& text, QWidget* parent) {
    return themedLabel(text, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, parent);
}

// Each pair is the label shown and the value stored; "Altro" is stored as written.
const QList<QPair<QString, QString>> genders{
    {u"Maschio"_s, u"M"_s}, {u"Femmina"_s, u"F"_s}, {u"Altro"_s, u"Altro"_s}};

} // namespace

// m_opened is computed from the account the same way a save computes its columns, so it records
// what the profile held when the sheet opened.
EditParentDialog::EditParentDialog(const ScreenContext& context, const AppUser& account, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_account(account)
    , m_opened(SupabaseDataService::profileColumns(UserProfileUpdate::of(account))) {
    setObjectName(u"EditParentDialog"_s);
    SheetScaffold scaffold(this, u"Modifica Dati"_s, QString(), {.spacing = 12, .scrolls = true});
    QWidget* body = scaffold.body();
    QVBoxLayout* column = scaffold.column();

    m_fields = std::make_unique<FormFields<ParentTexts>>(parentFieldTable(), body);
    // Aggregate order must follow Texts. Missing optional values show as empty text, and an empty
    // text is written back as "".
    m_fields->setValue({account.firstName, account.lastName, account.email,
                        account.relation.value_or(QString()), account.phoneNumber.value_or(QString()),
                        account.address.value_or(QString()), account.fiscalCode.value_or(QString()),
                        account.documentId.value_or(QString())});
    // Hints for on-screen keyboards only; they do not validate the text.
    field(u"email"_s)->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    field(u"phone"_s)->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    column->addWidget(formSectionHeading(u"Anagrafica"_s, body));
    column->addWidget(field(u"firstName"_s));
    column->addWidget(field(u"lastName"_s));
    column->addWidget(field(u"email"_s));
    const QString genderLabel = u"Sesso / Genere"_s;
    QLabel* genderCaption =
        themedLabel(genderLabel, AppTheme::font(TextStyle::body), AppTheme::textGrey, body);
    column->addWidget(genderCaption);
    m_gender = new QComboBox(body);
    genderCaption->setBuddy(m_gender);
    m_gender->setObjectName(u"genderComboBox"_s);
    m_gender->setAccessibleName(genderLabel);
    m_gender->setPlaceholderText(genderLabel);
    m_gender->setMinimumHeight(44);
    // The stored code rides along as item data, so findData and currentData work in codes while
    // the user sees labels.
    for (const auto& [label, value] : genders)
        m_gender->addItem(label, value);
    // A stored value the list does not offer shows no choice (and is kept on saving).
    m_gender->setCurrentIndex(account.gender ? m_gender->findData(*account.gender) : -1);
    column->addWidget(m_gender);
    column->addWidget(field(u"relation"_s));
    column->addWidget(formSectionHeading(u"Contatti e Documenti"_s, body));
    for (const QString& key : {u"phone"_s, u"address"_s, u"fiscalCode"_s, u"documentId"_s})
        column->addWidget(field(key));

    // A refused e-mail after the profile was written is said by the page: the rest is saved.
    m_saving = new FormSave(
        this, context,
        {.success = u"Dati modificati con successo!"_s,
         .shownInPlace = [refusal = m_emailRefusal](std::exception_ptr) { return bool(refusal->error); }});
    // The predicate given to FormSave above copies the shared pointer, so it sees the error the
    // write records. While one is set, FormSave is told the failure is shown in place, and save()
    // then reports it through tell().
    m_save = m_saving->saveButton(u"Salva Modifiche"_s, u"saveParentButton"_s,
                                  [this] { runDetached(this, save()); });
    scaffold.footer()->addWidget(m_save);
    m_saving->guard(m_fields->widgets());
    m_saving->guard({m_gender});
}

EditParentDialog::~EditParentDialog() = default;

TextField* EditParentDialog::field(const QString& key) const {
    return m_fields->field(key);
}

// A press while a write runs, or with invalid fields, does nothing.
QCoro::Task<> EditParentDialog::save() {
    if (m_saving->isSaving()) co_return;
    QPointer<EditParentDialog> self(this);
    if (!m_fields->validate()) co_return;
    const ParentTexts texts = m_fields->value();
    const QString email = texts.email.trimmed();
    const std::optional<QString> newEmail =
        email != m_account.email ? std::optional<QString>(email) : std::nullopt;
    // With no item chosen (index -1) the data is invalid, so gender stays nullopt and is not
    // written.
    const QVariant gender = m_gender->currentData();
    UserProfileUpdate update{.userId = m_account.id,
                             .firstName = texts.firstName.trimmed(),
                             .lastName = texts.lastName.trimmed(),
                             .phoneNumber = texts.phone.trimmed(),
                             .gender =
                                 gender.isValid() ? std::optional<QString>(gender.toString()) : std::nullopt,
                             .documentId = texts.documentId.trimmed(),
                             .fiscalCode = texts.fiscalCode.trimmed(),
                             .address = texts.address.trimmed(),
                             .relation = texts.relation.trimmed()};
    // Everything the write needs is copied into locals, so the lambda holds no pointer to the
    // dialog.
    const OpenedColumns opened = m_opened;
    state::ProviderContainer& container = m_context.container();
    const SupabaseAuthService auth = container.read(supabaseAuthServiceProvider);
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    // Cleared on each press, so an earlier refusal cannot be reported for this one.
    const EmailRefusal::Shared emailRefusal = m_emailRefusal;
    *emailRefusal = {};
    // An account deleted meanwhile cannot be made again here: said once, the editor closes and what was
    // typed is kept on the clipboard.
    const GoneRow gone(u"L'account è stato eliminato nel frattempo da qualcun altro: la scheda si chiude"_s,
                       u"i dati scritti sono stati copiati negli appunti"_s, m_fields->typedLines());
    // FormSave runs this. A thrown failure makes the awaited result false, and the e-mail step
    // runs only after the profile write has returned.
    std::function<QCoro::Task<>()> write = [auth, data, newEmail, update, opened, emailRefusal, gone,
                                            &container]() -> QCoro::Task<> {
        std::function<void()> reload = [&container] { container.invalidate(supabaseParentsProvider); };
        // The guarded profile write first: on a conflict nothing has changed, and the old sign-in e-mail
        // still works. Its opening moves on, so saving again after a refused e-mail sends only the e-mail.
        const QJsonObject openedBefore = opened.values();
        auto updating = reloadOnStale(data.updateUserProfile(update, opened), reload);
        co_await gone.guard(std::move(updating));
        emailRefusal->restSaved = opened.values() != openedBefore;
        if (newEmail) {
            try {
                co_await auth.adminUpdateUserEmail(update.userId, *newEmail);
            } catch (...) {
                // The error is kept for tell(), the parents reload so lists show the profile
                // already written, and the rethrow makes the save count as failed.
                emailRefusal->error = std::current_exception();
                reload();
                throw;
            }
        }
        reload();
    };
    auto running = m_saving->run(std::move(write));
    const bool saved = co_await std::move(running);
    if (!self) co_return;
    // Three outcomes: a deleted account dismisses the sheet, a success closes it with true, and a
    // failure is told here if it was an e-mail refusal.
    if (gone.keepTyped()) {
        ModalOverlay::dismiss(this);
    } else if (saved) {
        ModalOverlay::closeWith(this, true);
    } else {
        emailRefusal->tell(this);
    }
}
