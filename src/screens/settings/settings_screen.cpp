/*
 * Builds the settings page inside a page scaffold whose body is an AsyncBody fed by the current
 * user profile provider. Each profile value goes through showProfile, which either keeps the view
 * already shown, builds the scrolling list of sections, entries and bottom buttons, or shows a
 * "not found" label. Entry actions push routes through the screen context, open the legal pages
 * through the system opener, or run the notification sheet and the deletion dialog as detached
 * coroutines tied to this widget. The test accessors look widgets up by object name inside the
 * body, so the names set in buildList must stay in step with them.
 */
#include "screens/settings/settings_screen.h"

#include "config/installation_settings.h"
#include "router/router.h"
#include "screens/settings/delete_account_dialog.h"
#include "screens/settings/identity_card.h"
#include "screens/settings/notification_settings_sheet.h"
#include "services/platform/app_paths.h"
#include "services/providers/app_environment.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/list_tile.h"
#include "widgets/page_scaffold.h"
#include "widgets/school_ui_components.h"
#include "widgets/scrolling_column.h"
#include "widgets/section_header.h"
#include "widgets/sign_out_to_login.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// openInstallationPage switches on these values; anything that is neither PrivacyPage nor
// CookiePage ends on the terms page.
enum LegalPage { PrivacyPage, CookiePage, TermsOfUsePage };

// Outlined buttons get a red icon and a red outline; filled ones get a white icon on the danger
// style. The icon is rendered at 22 pixels to match the icon size set on the button.
QPushButton* bottomButton(const QString& text, char32_t icon, bool outlined, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    const QColor red = AppTheme::color(AppTheme::dangerRed);
    button->setIcon(UniversalIcon::toIcon(icon, outlined ? red : QColor(Qt::white), 22));
    button->setIconSize(QSize(22, 22));
    if (outlined)
        Style::button(button, ButtonVariant::outlined, {.colour = red});
    else
        Style::button(button, ButtonVariant::danger);
    return button;
}

} // namespace

SettingsScreen::SettingsScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    // The bar is dark and has no back arrow; its pointer is kept so that titleLabel can reach the
    // title.
    PageScaffold scaffold(this, u"Impostazioni"_s, context,
                          {.look = PageBar::Look::dark, .backArrow = false});
    m_bar = scaffold.bar();
    // The body calls showProfile for every value the provider yields, and whatever widget it
    // returns becomes the page content.
    m_body = new AsyncBody(context, currentUserProfileProvider,
                           [this](const std::optional<AppUser>& user) { return showProfile(user); },
                           {.errorPrefix = QString()});
    scaffold.setBody(m_body);
}

// Matching is by prefix only. "/admin_settings" gives "/admin_settings/edit_profile",
// "/parent_settings" gives "/parent_settings/edit_profile", and "/settings" or any other location
// gives "/settings/edit_profile". Any location beginning with "/admin" counts as the
// administrator's.
QString SettingsScreen::editProfilePath(const QString& location) {
    if (location.startsWith(u"/admin"_s)) return u"/admin_settings/edit_profile"_s;
    if (location.startsWith(u"/parent"_s)) return u"/parent_settings/edit_profile"_s;
    return u"/settings/edit_profile"_s;
}

QLabel* SettingsScreen::titleLabel() const {
    return m_bar->titleLabel();
}

QList<ListTile*> SettingsScreen::tiles() const {
    // Children are found in creation order, which is the page's order.
    return m_body->findChildren<ListTile*>(u"settingsTile"_s);
}

// Linear search that returns the first entry with exactly this title. It returns null when no
// entry matches, including when no profile is shown.
ListTile* SettingsScreen::tile(const QString& title) const {
    for (ListTile* entry : tiles())
        if (entry->title() == title) return entry;
    return nullptr;
}

// Collects the text of every label named "sectionHeaderLabel" under the body, in creation order.
// The result is empty while no list is built.
QStringList SettingsScreen::sectionTitles() const {
    QStringList titles;
    for (const QLabel* label : m_body->findChildren<QLabel*>(u"sectionHeaderLabel"_s))
        titles << label->text();
    return titles;
}

// Both button lookups return null unless a profile list is currently built, because only buildList
// creates the buttons.
QPushButton* SettingsScreen::signOutButton() const {
    return m_body->findChild<QPushButton*>(u"signOutButton"_s);
}

QPushButton* SettingsScreen::deleteAccountButton() const {
    return m_body->findChild<QPushButton*>(u"deleteAccountButton"_s);
}

// The stored value is an optional of an optional, so before the first build the outer one is empty
// and the comparison is false. That means the first value is always built, even when it is "no
// profile". The shortcut also requires the body to be in the data state, so the same profile after
// a loading or error state is built again. It relies on AppUser's equality.
QWidget* SettingsScreen::showProfile(const std::optional<AppUser>& user) {
    // A reload that brings the same profile keeps the page as it is (and its scroll position).
    if (m_body && m_body->state() == AsyncBody::State::data && m_shownProfile == user) return m_body->view();
    m_shownProfile = user;
    // A missing profile is remembered as well, so a repeated empty answer keeps the centred label.
    if (user) return buildList(*user);
    auto* text = new QLabel(u"Profilo non trovato"_s);
    text->setObjectName(u"noProfileLabel"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(AppTheme::bodyLarge());
    return text;
}

QWidget* SettingsScreen::buildList(const AppUser& user) {
    auto* content = new QWidget;
    content->setObjectName(u"settingsList"_s);
    // The column itself has no spacing; every gap on the page comes from an explicit addSpacing
    // call.
    auto* column = columnLayout(content, 0, {20, 20, 20, 32});

    column->addWidget(new IdentityCard(user, content));
    column->addSpacing(24);

    const auto section = [&](const QString& title) {
        column->addWidget(new SectionHeader(title, content));
        column->addSpacing(10);
    };
    // Every entry gets the object name "settingsTile", which is what tiles() searches for. The
    // action is connected with this screen as context, so Qt drops the connection when the screen
    // is destroyed.
    const auto tile = [&](char32_t icon, QRgb color, const QString& title, const QString& subtitle,
                          auto action) {
        auto* entry = new ListTile(title, {subtitle}, content);
        entry->setObjectName(u"settingsTile"_s);
        entry->setLeadingIcon(icon, QColor::fromRgba(color))
            ->setShape(TintedIconCircle::Shape::roundedSquare);
        entry->setChevron(true);
        connect(entry, &ListTile::clicked, this, action);
        column->addWidget(entry);
    };

    // Only administrators and parents get a role section. Every other role starts directly with
    // the profile section, so an administrator sees nine entries and other roles six.
    if (user.role == UserRole::admin) {
        section(u"Amministrazione"_s);
        tile(MaterialIcons::rocket_launch, Palette::amber500, u"Setup Iniziale"_s,
             u"Avvia il wizard di configurazione"_s, [this] { m_context.push(AppPaths::adminOnboarding); });
        tile(MaterialIcons::school, Palette::indigo500, u"Profilo Scuola"_s,
             u"Gestisci logo e dati istituto"_s, [this] { m_context.push(AppPaths::adminSchoolProfile); });
        tile(MaterialIcons::event_note, Palette::teal500, u"Calendario e Orari"_s,
             u"Configura orario settimanale e giorni di chiusura"_s,
             [this] { m_context.push(u"/admin/calendar"_s); });
        column->addSpacing(8);
    }
    if (user.role == UserRole::parent) {
        section(u"La mia Famiglia"_s);
        tile(MaterialIcons::family_restroom, Palette::blue500, u"Gestione Famiglia"_s,
             u"Aggiungi 2° genitore o delegati al ritiro"_s,
             [this] { m_context.push(u"/parent_settings/family"_s); });
        tile(MaterialIcons::receipt, Palette::green500, u"Dati Fatturazione"_s,
             u"Modifica intestazione, P.IVA e codice SDI"_s,
             [this] { m_context.push(u"/parent/billing"_s); });
        column->addSpacing(8);
    }

    section(u"Il mio Profilo"_s);
    tile(MaterialIcons::person, Palette::blueGrey500, u"Dati Personali"_s,
         u"Modifica nome, cognome ed email"_s, [this] {
             // Without a router the tap does nothing. Otherwise the target depends on the router's
             // current location, so the same page opened under different shells leads to different
             // edit pages.
             if (Router* router = m_context.router()) m_context.push(editProfilePath(router->location()));
         });
    tile(MaterialIcons::shield, Palette::redA200, u"Sicurezza"_s, u"Modifica la password del tuo account"_s,
         [this] { m_context.push(u"/change_password"_s); });
    tile(MaterialIcons::notifications, Palette::orange500, u"Notifiche"_s,
         u"Attiva o disattiva le notifiche push"_s,
         [this] { runDetached(this, showNotificationsSettings()); });
    column->addSpacing(8);

    section(u"Informazioni Legali"_s);
    tile(MaterialIcons::privacy_tip, Palette::blueGrey500, u"Privacy Policy"_s,
         u"Leggi come proteggiamo i tuoi dati"_s, [this] { openInstallationPage(PrivacyPage); });
    tile(MaterialIcons::cookie, Palette::teal500, u"Cookie Policy"_s,
         u"Informazioni sull'utilizzo dei cookie"_s, [this] { openInstallationPage(CookiePage); });
    tile(MaterialIcons::gavel, Palette::brown500, u"Termini e Condizioni"_s,
         u"Condizioni di utilizzo del servizio"_s, [this] { openInstallationPage(TermsOfUsePage); });
    column->addSpacing(24);

    auto* signOut = bottomButton(u"Esci dall'account"_s, MaterialIcons::logout, true, content);
    signOut->setObjectName(u"signOutButton"_s);
    connect(signOut, &QPushButton::clicked, this, &SettingsScreen::signOut);
    column->addWidget(signOut);
    column->addSpacing(14);
    auto* remove = bottomButton(u"Elimina Account"_s, MaterialIcons::delete_forever, false, content);
    remove->setObjectName(u"deleteAccountButton"_s);
    connect(remove, &QPushButton::clicked, this, [this] { runDetached(this, showDeleteAccountDialog()); });
    column->addWidget(remove);
    column->addStretch(1);

    // The returned scroll area wraps the content and is what the body shows.
    QScrollArea* scroll = scrollingColumn(content);
    scroll->setObjectName(u"settingsScrollArea"_s);
    return scroll;
}

void SettingsScreen::openInstallationPage(int which) {
    // The environment is read from the container on every tap, so each link uses whatever
    // environment is current then.
    const auto& environment = m_context.container().read(appEnvironmentProvider);
    switch (which) {
    case PrivacyPage:
        openLink(InstallationSettings::url(InstallationSettings::privacyPolicyUrl, environment));
        return;
    case CookiePage:
        openLink(InstallationSettings::url(InstallationSettings::cookiePolicyUrl, environment));
        return;
    default:
        openLink(InstallationSettings::url(InstallationSettings::termsPageUrl, environment));
        return;
    }
}

// When the system cannot open the address, a snackbar reports it, but only if the page is still
// visible.
void SettingsScreen::openLink(const QUrl& address) {
    if (SystemOpener::open(address)) return;
    if (isVisible()) Snackbar::show(this, u"Impossibile aprire il link"_s, SnackbarKind::Info);
}

void SettingsScreen::signOut() {
    // Pressed once: the page leaves as soon as the sign-out has run ("Resta" keeps the button usable).
    runDetached(this, signOutFromPage(this, m_context.container(), m_context.router(),
                                      [button = QPointer(signOutButton())] {
                                          if (button) button->setEnabled(false);
                                      }));
}

QCoro::Task<> SettingsScreen::showDeleteAccountDialog() {
    // The delete action captures the container rather than the screen and reads the auth service
    // only when it runs, then awaits the account deletion.
    state::ProviderContainer* container = &m_context.container();
    const DeleteAccountDialog::DeleteAction deleteAccount = [container]() -> QCoro::Task<> {
        const SupabaseAuthService auth = container->read(supabaseAuthServiceProvider);
        co_await auth.deleteAccount();
    };
    auto closed = AppUI::showDialog(this,
                                    [this, deleteAccount](ModalOverlay& overlay) {
                                        // The dialog is recorded in a QPointer, which becomes null
                                        // when the dialog is destroyed, so deleteAccountDialog()
                                        // never returns a dangling pointer.
                                        auto* dialog = new DeleteAccountDialog(deleteAccount);
                                        m_deleteDialog = dialog;
                                        connect(dialog, &DeleteAccountDialog::deleted, this,
                                                [this, overlay = QPointer<ModalOverlay>(&overlay)] {
                                                    // The overlay is also guarded: it is dismissed only
                                                    // if it still exists, and then the app navigates to
                                                    // "/login" in either case.
                                                    if (overlay) overlay->dismiss();
                                                    m_context.go(u"/login"_s);
                                                });
                                        return dialog;
                                    },
                                    // Escape is the dialog's "Annulla", refused while the deletion runs.
                                    {.dismissible = false, .escapeCloses = true});
    // The coroutine completes only when the overlay closes, whether by cancelling or after a
    // deletion.
    co_await std::move(closed);
}

QCoro::Task<> SettingsScreen::showNotificationsSettings() {
    // The task returned by openSheet completes when the sheet closes; awaiting it keeps
    // showNotificationsSettings pending until then.
    auto closed = openSheet<NotificationSettingsSheet>(this);
    co_await std::move(closed);
}
