/*
 * Builds the personal-data page from three parts: a PageScaffold with a dark bar, an AsyncBody
 * that builds the form from the first profile it is given, and a FormSave that runs the write,
 * reports the outcome and pops the page. buildForm stores the loaded profile and its opened
 * columns, fills seven text fields and a gender combo box, and lays them out in a scrolling
 * column. saveProfile validates the form, builds a UserProfileUpdate from the trimmed fields and
 * the chosen gender, and hands a self-contained write to the FormSave. That write then invalidates
 * the current profile provider.
 */
#include "screens/settings/edit_profile_screen.h"

#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/form_fields.h"
#include "widgets/form_save.h"
#include "widgets/icon_combo_box.h"
#include "widgets/notice.h"
#include "widgets/page_scaffold.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString requiredFieldMessage = u"Campo obbligatorio"_s;

using PersonalData = EditProfileScreen::PersonalData;

const QList<FormField<PersonalData>>& personalFields() {
    // Built once and shared. Each key must match a name that buildForm looks up with field(). The
    // two name entries carry the required validator, so validate() fails when either is empty.
    static const QList<FormField<PersonalData>> list{
        {u"firstName"_s, u"Nome"_s, MaterialIcons::person, true, &PersonalData::firstName,
         TextField::required(requiredFieldMessage)},
        {u"lastName"_s, u"Cognome"_s, MaterialIcons::person_outline, true, &PersonalData::lastName,
         TextField::required(requiredFieldMessage)},
        {u"relation"_s, u"Parentela / Ruolo (es. Madre, Nonno)"_s, MaterialIcons::family_restroom, false,
         &PersonalData::relation},
        {u"phone"_s, u"Telefono"_s, MaterialIcons::phone, false, &PersonalData::phone},
        {u"address"_s, u"Indirizzo di Residenza"_s, MaterialIcons::home, false, &PersonalData::address},
        {u"fiscalCode"_s, u"Codice Fiscale"_s, MaterialIcons::badge, false, &PersonalData::fiscalCode},
        {u"documentId"_s, u"Documento d'Identità"_s, MaterialIcons::credit_card, false,
         &PersonalData::documentId},
    };
    return list;
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
    auto* label =
        themedLabel(text, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, parent);
    label->setObjectName(u"formSectionLabel"_s);
    return label;
}

QWidget* profileInfoBox(QWidget* parent) {
    NoticeLook look = Notice::tinted(AppTheme::primary, 0.10, 0.30);
    look.textStyle = TextStyle::body;
    auto* box = new Notice(u"Puoi aggiornare i tuoi dati in qualsiasi momento. Questi dati saranno visibili "
                           "all'amministrazione."_s,
                           look, parent);
    box->setObjectName(u"infoBox"_s);
    box->setIcon(MaterialIcons::info_outline);
    box->textLabel()->setObjectName(u"infoBoxLabel"_s);
    return box;
}

} // namespace

EditProfileScreen::EditProfileScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"I Miei Dati"_s, context, {.look = PageBar::Look::dark});
    m_bar = scaffold.bar();
    m_saving = new FormSave(this, context,
                            {.success = u"Dati aggiornati con successo!"_s,
                             .errorPrefix = u"Errore durante l'aggiornamento: "_s,
                             .popAfter = true});
    // Called with true when a save starts and with false when it ends, so the button's spinner and
    // icon follow the run.
    m_saving->setBusyLook([this](bool busy) {
        m_save->setBusy(busy);
        // The progress circle takes the place of the icon.
        m_save->setIcon(busy ? QIcon() : UniversalIcon::toIcon(MaterialIcons::save, Qt::white, 22));
    });
    // The form keeps what is typed through reloads of the profile (this page's own save among them).
    m_body = new AsyncBody(context, profileAsStoredProvider,
                           [this](const std::optional<AppUser>& profile, QWidget* shown) {
                               // Only the first call builds the form. Later calls return the
                               // widget already shown, which is why a reload keeps what was typed.
                               if (shown) return shown;
                               m_form = buildForm(*profile);
                               return m_form.data();
                           },
                           {.errorPrefix = QString(), .waitForProfile = true});
    scaffold.setBody(m_body);
}

EditProfileScreen::~EditProfileScreen() = default;

bool EditProfileScreen::isSaving() const {
    return m_saving->isSaving();
}

std::optional<QString> EditProfileScreen::knownGender(const std::optional<QString>& stored) {
    // Anything outside the three values the combo box offers, for example "m" or "Maschio", is
    // treated as no gender, and the box is left blank.
    if (stored && (*stored == u"M"_s || *stored == u"F"_s || *stored == u"Altro"_s)) return stored;
    return std::nullopt;
}

QLabel* EditProfileScreen::titleLabel() const {
    return m_bar->titleLabel();
}

EditProfileScreen::PersonalData EditProfileScreen::PersonalData::from(const AppUser& profile) {
    // Missing optional columns become empty strings. A profile with no phone therefore saves back
    // an empty phone string, not a missing one.
    return {profile.firstName,
            profile.lastName,
            profile.relation.value_or(QString()),
            profile.phoneNumber.value_or(QString()),
            profile.address.value_or(QString()),
            profile.fiscalCode.value_or(QString()),
            profile.documentId.value_or(QString())};
}

QWidget* EditProfileScreen::buildForm(const AppUser& loaded) {
    m_loaded = loaded;
    // The loaded profile's columns are recorded here, and saveProfile passes them to
    // updateUserProfile together with the new values.
    m_opened = OpenedColumns(SupabaseDataService::profileColumns(UserProfileUpdate::of(loaded)));
    auto* content = new QWidget;
    content->setObjectName(u"profileForm"_s);

    m_fields = std::make_unique<FormFields<PersonalData>>(personalFields(), content);
    m_firstName = m_fields->field(u"firstName"_s);
    m_lastName = m_fields->field(u"lastName"_s);
    m_relation = m_fields->field(u"relation"_s);
    m_phone = m_fields->field(u"phone"_s);
    m_address = m_fields->field(u"address"_s);
    m_fiscalCode = m_fields->field(u"fiscalCode"_s);
    m_documentId = m_fields->field(u"documentId"_s);
    m_phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    m_genderBox = new IconComboBox(MaterialIcons::wc, content);
    m_genderBox->setObjectName(u"genderComboBox"_s);
    m_genderBox->setAccessibleName(u"Sesso / Genere"_s);
    m_genderBox->setFont(AppTheme::bodyLarge());
    m_genderBox->addItem(u"Maschio"_s, u"M"_s);
    m_genderBox->addItem(u"Femmina"_s, u"F"_s);
    m_genderBox->addItem(u"Altro"_s, u"Altro"_s);
    // activated fires only on a user's pick, so the setCurrentIndex below does not touch m_gender.
    // m_gender changes only when the person chooses.
    connect(m_genderBox, &QComboBox::activated, this, [this](int index) {
        const QString value = m_genderBox->itemData(index).toString();
        m_gender = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    });

    m_save = new ProgressButton(u"SALVA MODIFICHE"_s, content);
    m_save->setObjectName(u"saveProfileButton"_s);
    m_save->setIcon(UniversalIcon::toIcon(MaterialIcons::save, Qt::white, 22));
    m_save->setIconSize(QSize(22, 22));
    connect(m_save, &QPushButton::clicked, this, [this] { runDetached(this, saveProfile()); });

    m_fields->setValue(PersonalData::from(loaded));
    m_gender = knownGender(loaded.gender);
    // findData returns -1 for a value not in the box. With no known gender, -1 leaves the box with
    // no selection.
    m_genderBox->setCurrentIndex(m_gender ? m_genderBox->findData(*m_gender) : -1);

    auto* column = columnLayout(content, 14, {20, 20, 20, 32});
    column->addWidget(profileInfoBox(content));
    column->addSpacing(6);
    column->addWidget(sectionLabel(u"Anagrafica"_s, content));
    column->addWidget(m_firstName);
    column->addWidget(m_lastName);

    auto* genderLabel = new QLabel(u"Sesso / Genere"_s, content);
    genderLabel->setFont(AppTheme::font(TextStyle::body, QFont::DemiBold));
    genderLabel->setBuddy(m_genderBox);
    // Label and box as close together as in the text fields.
    auto* gender = new QVBoxLayout;
    gender->setSpacing(6);
    gender->addWidget(genderLabel);
    gender->addWidget(m_genderBox);
    column->addLayout(gender);

    // Only parents and delegates see the relation field. For other roles it stays hidden and out
    // of the layout, but it still holds the loaded value.
    const bool family = loaded.role == UserRole::parent || loaded.role == UserRole::delegate;
    if (family) column->addWidget(m_relation);
    m_relation->setVisible(family);

    column->addSpacing(6);
    column->addWidget(sectionLabel(u"Contatti e Documenti"_s, content));
    column->addWidget(m_phone);
    column->addWidget(m_address);
    column->addWidget(m_fiscalCode);
    column->addWidget(m_documentId);
    column->addSpacing(12);
    column->addWidget(m_save);
    column->addStretch(1);

    // Tab order follows the page: the relation field sits between gender and telephone.
    QWidget::setTabOrder(m_firstName->lineEdit(), m_lastName->lineEdit());
    QWidget::setTabOrder(m_lastName->lineEdit(), m_genderBox);
    QWidget* beforePhone = m_genderBox;
    // The relation field joins the tab chain only when it is laid out; otherwise gender leads
    // straight to the telephone.
    if (family) {
        QWidget::setTabOrder(m_genderBox, m_relation->lineEdit());
        beforePhone = m_relation->lineEdit();
    }
    QWidget::setTabOrder(beforePhone, m_phone->lineEdit());
    QWidget::setTabOrder(m_phone->lineEdit(), m_address->lineEdit());
    QWidget::setTabOrder(m_address->lineEdit(), m_fiscalCode->lineEdit());
    QWidget::setTabOrder(m_fiscalCode->lineEdit(), m_documentId->lineEdit());
    QWidget::setTabOrder(m_documentId->lineEdit(), m_save);

    // The text fields and the gender box are registered with the FormSave.
    m_saving->guard(m_fields->widgets());
    m_saving->guard(m_genderBox);

    // The form is returned inside its scroll area, which becomes the AsyncBody's shown widget and
    // is what m_form tracks.
    QScrollArea* scroll = scrollingColumn(content);
    scroll->setObjectName(u"profileScrollArea"_s);
    return scroll;
}

QCoro::Task<> EditProfileScreen::saveProfile() {
    // Nothing happens while a save is running or before a profile has built the form.
    if (m_saving->isSaving() || !m_form || !m_loaded) co_return;
    // A failed validate(), which here means an empty first or last name, stops the save before any
    // write.
    if (!m_fields->validate()) co_return;
    const PersonalData typed = m_fields->value();
    UserProfileUpdate update;
    update.userId = m_loaded->id;
    update.firstName = typed.firstName.trimmed();
    update.lastName = typed.lastName.trimmed();
    update.phoneNumber = typed.phone.trimmed();
    update.address = typed.address.trimmed();
    update.fiscalCode = typed.fiscalCode.trimmed();
    update.documentId = typed.documentId.trimmed();
    // Staff do not see the field: theirs goes back as it was loaded.
    update.relation = typed.relation.trimmed();
    // m_gender may be none, for example when the stored gender was unknown and the person picked
    // nothing. The update then carries none.
    update.gender = m_gender;

    const ScreenContext context = m_context;
    const OpenedColumns opened = m_opened;
    // The write captures copies and not this, so it needs nothing from the page once it has
    // started, even though a successful save pops the page.
    auto write = [context, update, opened]() -> QCoro::Task<> {
        const SupabaseDataService data = context.container().read(supabaseDataServiceProvider);
        co_await data.updateUserProfile(update, opened);
        // Invalidating the shared profile provider makes every page that shows the profile reload
        // it, this page's AsyncBody included; the form survives that reload.
        context.container().invalidate(currentUserProfileProvider);
    };
    auto running = m_saving->run(std::move(write));
    co_await std::move(running);
}
