/*
 * Builds the administrator's sheet for creating or editing an educator account and runs its save.
 * A field table decides which text fields exist. The constructor lays them out, adds a gender
 * picker only for a new account, and adds class chips that are rebuilt each time the class list
 * loads. Chip taps keep m_selected up to date through toggle(), and buildChips() seeds each chip's
 * tick from that list. save() validates, copies everything into a write closure and hands it to
 * FormSave. m_created, m_openedNames and the shared e-mail refusal carry state from one save
 * attempt to the next.
 */
#include "screens/admin/add_educator_dialog.h"

#include "services/data/guarded_write.h"
#include "services/providers/account_email_domain.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/educator_account.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "widgets/account_errors.h"
#include "widgets/async_body.h"
#include "widgets/chip_group.h"
#include "widgets/error_handler.h"
#include "widgets/form_save.h"
#include "widgets/icon_combo_box.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using Typed = AddEducatorDialog::Typed;

// An edit offers only the name and the e-mail. Telephone and temporary password exist only while
// creating, so lookups of "phone" or "password" are valid only in that mode.
QList<FormField<Typed>> fieldTable(bool editing) {
    QList<FormField<Typed>> table{
        {u"name"_s, u"Nome e Cognome"_s, MaterialIcons::person, true, &Typed::name,
         TextField::filled(u"Inserisci un nome"_s)},
        {u"email"_s, u"Email"_s, MaterialIcons::email, true, &Typed::email,
         TextField::filled(u"Inserisci la prima parte dell'email"_s)},
    };
    if (!editing) {
        // The fourth entry is the required flag: the telephone may stay empty, while the password
        // is checked by the new-password rule.
        table.append(FormField<Typed>{u"phone"_s, u"Telefono"_s, MaterialIcons::phone, false, &Typed::phone});
        table.append(FormField<Typed>{u"password"_s, u"Password Temporanea"_s, MaterialIcons::lock, true,
                                      &Typed::password,
                                      accountErrors::newPassword(u"Inserisci una password"_s)});
    }
    return table;
}

} // namespace

AddEducatorDialog::AddEducatorDialog(const ScreenContext& context,
                                     std::optional<EducatorProfile> educatorToEdit, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_educator(std::move(educatorToEdit))
    , m_domain(accountEmailDomain(context.container())) {
    setObjectName(u"AddEducatorDialog"_s);
    const bool editing = isEditing();
    SheetScaffold scaffold(this, editing ? u"Modifica Educatore"_s : u"Nuovo Educatore"_s, QString(),
                           {.titleStyle = TextStyle::headline, .spacing = 14, .scrolls = true});
    QWidget* body = scaffold.body();
    QVBoxLayout* column = scaffold.column();

    m_fields = std::make_unique<FormFields<Typed>>(fieldTable(editing), body);
    TextField* email = m_fields->field(u"email"_s);
    // The field holds only what is typed, and the school's domain is shown after it. save() joins
    // the two through completeEmail.
    email->setSuffix(u"@"_s + m_domain);
    email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(m_fields->field(u"name"_s));
    column->addWidget(email);

    if (editing) {
        // The names as the sheet opened with them, kept for its life: a conflict moves them on, so the
        // next save replaces knowingly.
        if (!m_educator->firstName.isEmpty() || !m_educator->lastName.isEmpty())
            m_openedNames = OpenedColumns(QJsonObject{{u"first_name"_s, m_educator->firstName},
                                                      {u"last_name"_s, m_educator->lastName}});
        // The e-mail is shown as shownEmail derives it against the domain. The phone and password
        // slots stay empty because those fields do not exist when editing. Ticks start from the
        // stored classes.
        m_fields->setValue(
            {m_educator->name, educatorAccount::shownEmail(m_educator->email, m_domain), {}, {}});
        m_selected = m_educator->assignedClasses;
    } else {
        // Gender is asked only for a new account, so m_gender and m_genderError stay null when
        // editing, and save() checks for that.
        auto* genderLabel = themedLabel(u"Sesso / Genere"_s, AppTheme::font(TextStyle::body, QFont::DemiBold),
                                        AppTheme::textDark, body);
        m_gender = new IconComboBox(MaterialIcons::wc, body);
        m_gender->setObjectName(u"genderComboBox"_s);
        m_gender->setAccessibleName(u"Sesso / Genere"_s);
        m_gender->setFont(AppTheme::bodyLarge());
        m_gender->addItem(u"Maschio"_s, u"M"_s);
        m_gender->addItem(u"Femmina"_s, u"F"_s);
        m_gender->addItem(u"Altro"_s, u"Altro"_s);
        // Starting with no choice forces an explicit pick: save() refuses while the index is -1.
        m_gender->setCurrentIndex(-1);
        genderLabel->setBuddy(m_gender);
        m_genderError = themedLabel(QString(), AppTheme::font(TextStyle::footnote), AppTheme::errorRed, body);
        m_genderError->setObjectName(u"genderErrorLabel"_s);
        m_genderError->hide();
        // Any new pick clears an earlier "Seleziona un sesso" error.
        connect(m_gender, &QComboBox::currentIndexChanged, m_genderError, &QWidget::hide);
        auto* gender = new QVBoxLayout;
        gender->setSpacing(6);
        gender->addWidget(genderLabel);
        gender->addWidget(m_gender);
        gender->addWidget(m_genderError);
        column->addLayout(gender);
        TextField* phone = m_fields->field(u"phone"_s);
        phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        column->addWidget(phone);
        TextField* password = m_fields->field(u"password"_s);
        password->setPassword(true);
        column->addWidget(password);
    }

    column->addSpacing(6);
    column->addWidget(themedLabel(u"Classi Assegnate"_s, AppTheme::font(TextStyle::bodyLarge, QFont::Bold),
                                  AppTheme::textDark, body));
    // The chips follow the classes provider. buildChips runs on each load, and an empty list shows
    // a blank widget.
    m_classes = new AsyncBody(
        context, supabaseClassesProvider,
        [this](const QList<SchoolClass>& classes) { return buildChips(classes); },
        {.errorPrefix = QString(), .empty = [] { return new QWidget; }}, body);
    m_classes->setObjectName(u"educatorClassesBody"_s);
    column->addWidget(m_classes);

    m_save = new ProgressButton(editing ? u"Salva Modifiche"_s : u"Crea Profilo"_s, this);
    m_save->setObjectName(u"saveEducatorButton"_s);
    m_save->setMinimumHeight(50);
    Style::button(m_save, ButtonVariant::primary);
    m_save->setDefault(true);
    scaffold.footer()->addWidget(m_save);

    // The refusal handle is captured by value, so the predicate reads the same object save()
    // fills. When an e-mail change failed, the failure counts as shown in place, and save()
    // reports it through tell().
    m_saving = new FormSave(
        this, context,
        {.errorPrefix = u"Errore durante il salvataggio: "_s,
         .shownInPlace = [refusal = m_emailRefusal](std::exception_ptr) { return bool(refusal->error); }});
    m_saving->guard(m_save);
    m_saving->guard(m_fields->widgets());
    m_saving->setBusyLook([this](bool busy) { m_save->setBusy(busy); });
    // Pressing the button starts save(). save() itself returns at once while a save is already
    // running.
    m_save->setAction([this] { return save(); });
}

AddEducatorDialog::~AddEducatorDialog() = default;

// Called again on every class reload and replaces m_chips. Ticks come from m_selected, so choices
// made before a reload survive it.
QWidget* AddEducatorDialog::buildChips(const QList<SchoolClass>& classes) {
    m_chips = new ChipGroup(ChipGroup::Mode::Filter);
    m_chips->setObjectName(u"educatorClassChips"_s);
    for (const SchoolClass& schoolClass : classes) {
        Chip* chip = m_chips->addChip(schoolClass.name, schoolClass.id, IconData::from(schoolClass.icon),
                                      schoolClass.color);
        // Chosen by id: the stored educator's classes are other records than the list's.
        const bool chosen = std::any_of(m_selected.cbegin(), m_selected.cend(),
                                        [&](const SchoolClass& c) { return sameClass(c, schoolClass); });
        chip->setChecked(chosen);
        connect(chip, &Chip::toggled, this, [this, schoolClass](bool on) { toggle(schoolClass, on); });
    }
    return m_chips;
}

// Unticking removes every entry of that class. Ticking appends only when the class is absent, so a
// stored class re-ticked after a reload is not listed twice.
void AddEducatorDialog::toggle(const SchoolClass& schoolClass, bool selected) {
    if (!selected) {
        m_selected.removeIf([&](const SchoolClass& c) { return sameClass(c, schoolClass); });
        return;
    }
    const bool known = std::any_of(m_selected.cbegin(), m_selected.cend(),
                                   [&](const SchoolClass& c) { return sameClass(c, schoolClass); });
    if (!known) m_selected.append(schoolClass);
}

// The text fields are validated before the gender check, so both kinds of error appear together.
// The class requirement is checked only once they pass.
QCoro::Task<> AddEducatorDialog::save() {
    if (m_saving->isSaving()) co_return;
    const bool fieldsValid = m_fields->validate();
    bool genderValid = true;
    if (m_gender && m_gender->currentIndex() < 0) {
        genderValid = false;
        m_genderError->setText(u"Seleziona un sesso"_s);
        m_genderError->show();
    }
    if (!fieldsValid || !genderValid) co_return;
    if (m_selected.isEmpty()) {
        Snackbar::show(this, u"Seleziona almeno una classe"_s);
        co_return;
    }

    // Everything the write needs is copied: the sheet may be closed while it runs.
    QPointer<AddEducatorDialog> self(this);
    state::ProviderContainer* container = &m_context.container();
    const Typed typed = m_fields->value();
    const educatorAccount::NameParts name = educatorAccount::splitName(typed.name);
    const QString email = educatorAccount::completeEmail(typed.email, m_domain);
    const QList<SchoolClass> classes = m_selected;
    // A retry after the account was made but its links were not goes on from that account: making it
    // again would only be refused (its e-mail is taken).
    const std::optional<EducatorProfile> educator = m_educator ? m_educator : m_created;
    const QString gender = m_gender ? m_gender->currentData().toString() : QString();
    const OpenedColumns openedNames = m_openedNames;
    // The shared refusal is cleared before each run, so an earlier run's e-mail failure is not
    // mistaken for this one's.
    const EmailRefusal::Shared emailRefusal = m_emailRefusal;
    *emailRefusal = {};

    // Made before the await: GCC 12 destroys temporaries of a co_await expression twice.
    std::function<QCoro::Task<>()> write = [=]() -> QCoro::Task<> {
        // The school is looked up when the write runs. Without one, the throw makes FormSave
        // report the save as failed.
        const std::optional<SignedInSchool> school = co_await signedInSchool(*container);
        if (!school) throw std::runtime_error("Admin non autenticato");
        const SupabaseAuthService auth = container->read(supabaseAuthServiceProvider);
        const SupabaseDataService data = container->read(supabaseDataServiceProvider);
        // No existing educator, so this path creates the account with every typed field, then
        // links the chosen classes.
        if (!educator) {
            const QString id = co_await auth.adminSignUpEducatorWithoutLogout(
                email, name.firstName, gender, name.lastName, typed.password, typed.phone.trimmed(),
                school->schoolId);
            // Recorded only while the sheet still exists, so a retry from this sheet continues
            // from the new account.
            if (self) self->m_created = EducatorProfile{.id = id, .name = typed.name, .email = email};
            try {
                co_await data.updateEducatorClasses(id, classes);
            } catch (...) {
                // The account exists: the staff shows it, without the links.
                container->invalidate(supabaseEducatorsProvider);
                throw;
            }
        } else {
            // Handed to reloadOnStale together with the update. The same staff reload also runs
            // after every branch.
            std::function<void()> reload = [container] { container->invalidate(supabaseEducatorsProvider); };
            // Only what changed: an untouched name or class list is not sent again over someone else's.
            const bool renamed = EducatorProfile::nameFrom(name.firstName, name.lastName) != educator->name;
            // The classes by item: only those ticked or unticked here since the sheet opened.
            const ClassLinkChange reassigned = ClassLinkChange::between(educator->assignedClasses, classes);
            // Names go as a pair only when renamed, and the class change only when it is not
            // empty. openedNames goes along with the update every time.
            auto updating = reloadOnStale(
                data.updateEducator(
                    educator->id,
                    renamed ? std::optional(std::pair(name.firstName, name.lastName)) : std::nullopt,
                    reassigned.isEmpty() ? std::nullopt : std::optional(reassigned), openedNames),
                reload);
            co_await std::move(updating);
            // The full address is compared. Typing back the same local part sends nothing, and the
            // e-mail goes only after the update has succeeded.
            if (email != educator->email) {
                try {
                    co_await auth.adminUpdateUserEmail(educator->id, email);
                } catch (...) {
                    // The names and classes are saved: the staff shows them, the page says what was not.
                    emailRefusal->error = std::current_exception();
                    // Tells tell() whether anything besides the e-mail was written, e.g. false
                    // when only the e-mail was changed.
                    emailRefusal->restSaved = renamed || !reassigned.isEmpty();
                    container->invalidate(supabaseEducatorsProvider);
                    throw;
                }
            }
        }
        // Reached only without a throw: the staff list reloads after a successful save.
        container->invalidate(supabaseEducatorsProvider);
    };
    auto run = m_saving->run(std::move(write));
    // run() yields whether the write succeeded. A closed sheet ends here, though the write itself
    // has already finished.
    const bool saved = co_await std::move(run);
    if (!self) co_return;
    if (saved)
        ModalOverlay::closeWith(self, true);
    else
        emailRefusal->tell(self);
}
