/*
 * Shows the form that registers a new child or edits an existing one. The constructor builds the
 * fields from a table through FormFields, adds the photo picker, adds a parent selector only when
 * an admin creates a child, and adds a FormSave button; when editing, it fills the fields and
 * records the opened columns. submit checks its inputs in a fixed order, then hands FormSave a
 * write closure built only from copies and the container pointer. The closure uploads a picked
 * photo, then updates or inserts the child, then invalidates the children list. If the child was
 * deleted meanwhile, the page closes.
 */
#include "screens/shared/enrollment/enrollment_form_screen.h"

#include "router/router.h"
#include "screens/shared/parent_picker.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/child_edit.h"
#include "services/rules/child_enrollment.h"
#include "services/rules/object_names.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/palette.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/birth_date_button.h"
#include "widgets/box_layouts.h"
#include "widgets/form_fields.h"
#include "widgets/form_save.h"
#include "widgets/gone_row.h"
#include "widgets/image_picker.h"
#include "widgets/page_scaffold.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using EnrollmentTexts = EnrollmentFormScreen::Texts;

// The same "required" text serves every mandatory field, in validators and in missing-choice
// errors.
const QString mandatory = u"Obbligatorio"_s;

// Each row gives a key, a label, an icon, a required flag, the member of Texts it fills, and a
// validator or look. The keys are the names that field, widget and control look up below. The
// static table is built once and shared by every form.
const QList<FormField<EnrollmentTexts>>& enrollmentFieldTable() {
    // Gender is stored as the code after each label, "M" or "F"; the birth date uses the button
    // picker.
    static const QList<FormField<EnrollmentTexts>> table{
        {u"firstName"_s, u"Nome *"_s, MaterialIcons::person, true, &EnrollmentTexts::firstName,
         TextField::required(mandatory)},
        {u"lastName"_s, u"Cognome *"_s, MaterialIcons::person_outline, true, &EnrollmentTexts::lastName,
         TextField::required(mandatory)},
        {u"fiscalCode"_s, u"Codice Fiscale Bambino (Opzionale)"_s, MaterialIcons::badge, false,
         &EnrollmentTexts::fiscalCode},
        {.key = u"gender"_s,
         .label = u"Sesso *"_s,
         .icon = MaterialIcons::wc,
         .required = true,
         .member = &EnrollmentTexts::gender,
         .look = {.kind = FieldKind::choice,
                  .hint = u"Seleziona"_s,
                  .missing = mandatory,
                  .choices = {{u"Maschio (M)"_s, u"M"_s}, {u"Femmina (F)"_s, u"F"_s}}}},
        {.key = u"birthDate"_s,
         .label = u"Data di Nascita *"_s,
         .icon = MaterialIcons::calendar_today,
         .required = true,
         .member = &EnrollmentTexts::birthDate,
         .look = {.kind = FieldKind::date, .missing = mandatory, .dateLook = FieldLook::DateLook::button}},
        {.key = u"notes"_s,
         .label = u"Allergie o Note Particolari (Opzionale)"_s,
         .member = &EnrollmentTexts::notes,
         .look = {.kind = FieldKind::multiLine, .hint = u"Es. Intollerante al lattosio..."_s}},
    };
    return table;
}

void warn(QWidget* page, const QString& text) {
    Snackbar::show(page, text, SnackbarKind::Warning);
}

} // namespace

// The new child's id and the photo's file name are fixed once per form, so every submit of the
// same form inserts under the same id and uploads under the same name.
EnrollmentFormScreen::EnrollmentFormScreen(const ScreenContext& context,
                                           std::optional<ChildProfile> childToEdit, bool isAdminMode,
                                           QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_child(std::move(childToEdit))
    , m_adminMode(isAdminMode)
    , m_newChildId(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_photoName(u"child_"_s + objectNames::timedUnguessable(Clock::now().toMSecsSinceEpoch()) + u".jpg"_s) {
    const bool editing = m_child.has_value();
    PageScaffold scaffold(this, editing ? u"Modifica Profilo Bambino"_s : u"Registra Bambino"_s, context);
    m_bar = scaffold.bar();

    auto* content = new QWidget;
    content->setObjectName(u"enrollmentForm"_s);
    auto* column = columnLayout(content, 14, {20, 20, 20, 32});

    // Made before the parent selector, whose list may arrive at once and puts itself before the photo.
    m_photo = new ImagePicker(ImagePicker::Shape::circle, 120, u"Scegli foto"_s,
                              u"Scegli la foto del bambino"_s, content);
    m_photo->setObjectName(u"childPhotoPicker"_s);
    // The parent selector appears only when an admin creates a child; editing keeps the stored
    // parent.
    if (m_adminMode && !editing) column->addWidget(buildParentSelector());
    column->addWidget(m_photo, 0, Qt::AlignHCenter);
    m_removePhoto = new QPushButton(u"Rimuovi foto"_s, content);
    m_removePhoto->setObjectName(u"removePhotoButton"_s);
    m_removePhoto->setIcon(
        UniversalIcon::toIcon(MaterialIcons::delete_outline, AppTheme::color(Palette::red500), 20));
    Style::button(m_removePhoto, ButtonVariant::text, {.colour = AppTheme::color(Palette::red500)});
    connect(m_removePhoto, &QPushButton::clicked, m_photo, &ImagePicker::clear);
    // The remove button follows whether the picker holds an image, and stays hidden until
    // imageChanged says so.
    connect(m_photo, &ImagePicker::imageChanged, this,
            [this] { m_removePhoto->setVisible(m_photo->hasImage()); });
    m_removePhoto->setVisible(false);
    column->addWidget(m_removePhoto, 0, Qt::AlignHCenter);

    column->addWidget(
        themedLabel(u"Dati del Bambino"_s, AppTheme::font(TextStyle::title), AppTheme::textDark, content));

    // FormFields makes each row's widget under content; the code below only places them.
    m_fields = std::make_unique<FormFields<EnrollmentTexts>>(enrollmentFieldTable(), content);
    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    // The two names share a row with equal stretch; AlignTop keeps them level when only one shows
    // an error line.
    names->addWidget(field(u"firstName"_s), 1, Qt::AlignTop);
    names->addWidget(field(u"lastName"_s), 1, Qt::AlignTop);
    column->addLayout(names);

    // The remaining fields are placed in this order, so the fiscal code sits below the birth date.
    for (const QString& key : {u"gender"_s, u"birthDate"_s, u"fiscalCode"_s, u"notes"_s})
        column->addWidget(m_fields->widget(key));

    column->addSpacing(8);
    // After a successful save, FormSave shows the message and closes the page; no prefix is added
    // to errors.
    m_saving =
        new FormSave(this, context,
                     {.success = editing ? u"Profilo aggiornato!"_s : u"Bambino iscritto con successo!"_s,
                      .errorPrefix = QString(),
                      .popAfter = true});
    m_save = m_saving->saveButton(editing ? u"Salva Modifiche"_s : u"Crea Profilo Bambino"_s,
                                  u"saveChildButton"_s, [this] { runDetached(this, submit()); });
    column->addWidget(m_save);
    column->addStretch(1);

    // Filling happens after every field exists, because fillFrom writes to all of them and to the
    // photo.
    if (m_child) fillFrom(*m_child);

    // Tab follows the page: the fiscal code field is made with the names but sits under the birth date.
    const QList<QWidget*> order{m_photo,
                                m_removePhoto,
                                field(u"firstName"_s)->lineEdit(),
                                field(u"lastName"_s)->lineEdit(),
                                m_fields->control(u"gender"_s),
                                m_fields->control(u"birthDate"_s),
                                field(u"fiscalCode"_s)->lineEdit(),
                                m_fields->control(u"notes"_s),
                                m_save};
    // Each widget is chained to the next, so Tab walks the list from the photo to the save button.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));

    // Every input is handed to FormSave's guard; m_parents is null outside admin creation, so it
    // is skipped then.
    m_saving->guard(m_fields->widgets());
    m_saving->guard({m_photo, m_removePhoto});
    if (m_parents) m_saving->guard(m_parents);

    QScrollArea* scroll = scrollingColumn(content);
    scroll->setObjectName(u"enrollmentScrollArea"_s);
    scaffold.setBody(scroll);
}

EnrollmentFormScreen::~EnrollmentFormScreen() = default;

// Without a router nothing opens; otherwise the task lasts until the pushed page completes.
QCoro::Task<> EnrollmentFormScreen::pushForEdit(ScreenContext context, ChildProfile child) {
    Router* router = context.router();
    if (!router) co_return;
    std::function<QWidget*()> build = [context, child]() -> QWidget* {
        // An edit always opens outside admin mode, so it shows no parent selector.
        return new EnrollmentFormScreen(context, child, false);
    };
    auto pushing = router->pushPage(std::move(build));
    co_await std::move(pushing);
}

QCoro::Task<> EnrollmentFormScreen::pushForAdmin(ScreenContext context) {
    Router* router = context.router();
    if (!router) co_return;
    std::function<QWidget*()> build = [context]() -> QWidget* {
        // Admin creation: no child to fill and the parent selector shown.
        return new EnrollmentFormScreen(context, std::nullopt, true);
    };
    auto pushing = router->pushPage(std::move(build));
    co_await std::move(pushing);
}

QLabel* EnrollmentFormScreen::titleLabel() const {
    return m_bar->titleLabel();
}

TextField* EnrollmentFormScreen::field(const QString& key) const {
    return m_fields->field(key);
}

QPlainTextEdit* EnrollmentFormScreen::notesEdit() const {
    return m_fields->control<QPlainTextEdit>(u"notes"_s);
}

QComboBox* EnrollmentFormScreen::genderComboBox() const {
    return m_fields->control<QComboBox>(u"gender"_s);
}

QLabel* EnrollmentFormScreen::genderError() const {
    // The error labels are found by object name inside the field's widget; the result is null if
    // none is found.
    return m_fields->widget(u"gender"_s)->findChild<QLabel*>(u"genderErrorLabel"_s);
}

BirthDateButton* EnrollmentFormScreen::birthDateButton() const {
    return m_fields->control<BirthDateButton>(u"birthDate"_s);
}

QLabel* EnrollmentFormScreen::birthDateError() const {
    return m_fields->widget(u"birthDate"_s)->findChild<QLabel*>(u"birthDateErrorLabel"_s);
}

bool EnrollmentFormScreen::isSaving() const {
    return m_saving->isSaving();
}

void EnrollmentFormScreen::fillFrom(const ChildProfile& child) {
    const ChildInfo& info = child.childInfo;
    // A field left as it shows (notes stored as none, "" or "Nessuna" show empty) is never sent.
    m_opened = OpenedColumns(
        SupabaseDataService::childInfoColumns(info),
        SupabaseDataService::childInfoColumns(enrollment::childInfo(info, enrollment::shown(info))));
    // A stored date outside the picker's range stays as it is unless another is picked.
    m_fields->setValue({info.firstName, info.lastName, info.fiscalCode.value_or(QString()), info.gender,
                        info.dateOfBirth.date(), childEdit::notesForField(info.allergiesAndNotes)});
    m_photo->setCurrentUrl(info.profilePhotoPath);
}

QWidget* EnrollmentFormScreen::buildParentSelector() {
    auto* box = new QWidget;
    box->setObjectName(u"adminParentBox"_s);
    Style::surface(box, {.background = AppTheme::withOpacity(Palette::blue500, 0.08),
                         .radius = 16,
                         .border = AppTheme::withOpacity(Palette::blue500, 0.25)});
    auto* column = columnLayout(box, 10, {16, 14, 16, 14});
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(new UniversalIcon(IconData::material(MaterialIcons::admin_panel_settings),
                                         AppTheme::color(Palette::blue800), 22, box));
    heading->addWidget(themedLabel(u"Assegnazione (Solo Admin)"_s,
                                   AppTheme::font(TextStyle::bodyLarge, QFont::Bold), Palette::blue800, box),
                       1);
    column->addLayout(heading);
    // The picker is rebuilt by the body on each delivery of the parents list; errors show with no
    // prefix.
    m_parents = new AsyncBody(
        m_context, supabaseParentsProvider,
        [this](const QList<AppUser>& accounts) { return buildParentPicker(accounts); },
        {.errorPrefix = QString()}, box);
    column->addWidget(m_parents);
    return box;
}

QWidget* EnrollmentFormScreen::buildParentPicker(const QList<AppUser>& accounts) {
    // The choice is the form's: a reloaded list shows it again while the parent is still listed.
    auto* picker = new ParentPicker({.label = u"Genitore Principale *"_s,
                                     .placeholder = u"Seleziona il genitore"_s,
                                     .icon = MaterialIcons::person,
                                     .strongCaption = true,
                                     .text = enrollment::parentChoiceText},
                                    enrollment::parentChoices(accounts), m_parentId);
    // m_parentId takes whatever the new picker reports as chosen, so the form's choice and the
    // visible picker agree after each reload.
    m_parentId = picker->chosenId();
    connect(picker, &ParentPicker::chosen, this, [this](const QString& id) { m_parentId = id; });
    m_parentPicker = picker->comboBox();
    // Reached first with Tab, as it is first on the page.
    QWidget::setTabOrder(m_parentPicker, m_photo);
    return picker;
}

QCoro::Task<> EnrollmentFormScreen::submit() {
    // A press while a save runs is ignored.
    if (m_saving->isSaving()) co_return;
    const bool editing = m_child.has_value();
    // The checks run in this order: parent, then field validation, gender, field errors and birth
    // date; each one that fails stops here.
    if (m_adminMode && !editing && !m_parentId) {
        warn(this, u"Seleziona il genitore a cui assegnare il bambino."_s);
        co_return;
    }
    // validate runs before any field is read, so every error label is up to date even when an
    // earlier check fails.
    m_fields->validate();
    const EnrollmentTexts texts = m_fields->value();
    if (!texts.gender) {
        warn(this, u"Seleziona il sesso del bambino."_s);
        co_return;
    }
    const QList<TextField*>& typedFields = m_fields->fields();
    // A field with an error stops the submit with no warning, because its own label already shows
    // the problem.
    if (std::ranges::any_of(typedFields, [](const TextField* f) { return !f->errorText().isEmpty(); }))
        co_return;
    if (!texts.birthDate) {
        warn(this, u"Seleziona la data di nascita del bambino."_s);
        co_return;
    }

    // A snapshot of the inputs; later edits to the form do not change what this submit writes.
    const enrollment::Typed typed{.firstName = texts.firstName,
                                  .lastName = texts.lastName,
                                  .gender = *texts.gender,
                                  .dateOfBirth = *texts.birthDate,
                                  .fiscalCode = texts.fiscalCode,
                                  .notes = texts.notes,
                                  .photoUrl = m_photo->currentUrl()};
    const std::optional<QString> pickedPhoto = m_photo->pickedFile();
    const QString newChildId = m_newChildId;
    const QString photoName = m_photoName;
    const std::optional<ChildProfile> edited = m_child;
    // Only admin mode sends a chosen parent; otherwise the write falls back to the signed-in
    // profile.
    const std::optional<QString> chosenParent = m_adminMode ? m_parentId : std::nullopt;
    const OpenedColumns opened = m_opened;
    state::ProviderContainer* container = &m_context.container();
    // A child deleted meanwhile cannot be made again from here: said once, the form closes and what was
    // typed is kept on the clipboard.
    const GoneRow gone(u"Il bambino è stato eliminato nel frattempo da qualcun altro: il modulo si chiude"_s,
                       u"i dati scritti sono stati copiati negli appunti"_s, m_fields->typedLines());

    // The closure captures copies and the container pointer, never the form, so it does not read
    // widgets while it runs.
    std::function<QCoro::Task<>()> write = [container, typed, pickedPhoto, edited, chosenParent, opened, gone,
                                            newChildId, photoName]() -> QCoro::Task<> {
        const std::optional<SignedInSchool> school = co_await signedInSchool(*container);
        // The throw ends the write, and FormSave reports the failure.
        if (!school) throw std::runtime_error("Utente non loggato");
        const SupabaseDataService data = container->read(supabaseDataServiceProvider);
        enrollment::Typed values = typed;
        // A picked file is uploaded and its URL replaces the picker's current one; with no pick,
        // the current URL is written as it is, which may be empty after Rimuovi foto.
        if (pickedPhoto) {
            auto uploading = data.uploadCompressedImage(u"avatars"_s, photoName, *pickedPhoto);
            values.photoUrl = co_await std::move(uploading);
        }
        if (edited) {
            const ChildInfo info = enrollment::childInfo(edited->childInfo, values);
            std::function<void()> reload = [container] { container->invalidate(supabaseChildrenProvider); };
            // The update is compared with the opened columns. On a stale row the children list is
            // reloaded, and gone handles a child deleted meanwhile.
            auto updating = reloadOnStale(data.updateChildInfo(edited->id, info, opened), reload);
            co_await gone.guard(std::move(updating));
        } else {
            ChildProfile child;
            child.id = newChildId;
            // Example: an admin's choice becomes the parent; with none, the signed-in profile's
            // own id is used.
            child.parentId = chosenParent.value_or(school->profileId);
            // The current children list is awaited so the new child gets the guardians that belong
            // to that parent.
            const QList<ChildProfile> children = co_await container->future(supabaseChildrenProvider);
            child.guardianIds = enrollment::guardiansFor(children, child.parentId);
            child.childInfo = enrollment::childInfo(ChildInfo{}, values);
            co_await data.addChild(child, school->schoolId);
        }
        // Both the update and the insert invalidate the children list, so lists read it again.
        container->invalidate(supabaseChildrenProvider);
    };
    QPointer<EnrollmentFormScreen> self(this);
    const ScreenContext context = m_context;
    auto running = m_saving->run(std::move(write));
    co_await std::move(running);
    // A successful save is closed by FormSave's popAfter; this pop closes the form only when gone
    // fired and the page still exists.
    if (gone.keepTyped() && self) context.pop();
}
