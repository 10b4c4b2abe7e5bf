/*
 * Builds the sign-in page: a gradient background, a header badge and title, and a white rounded
 * sheet holding a width-limited scrolling form. At construction a remembered email and password
 * are loaded, and the password is guarded so it cannot be revealed. The registration help opens
 * after the first frame unless it was already seen. handleLogin signs in through FormSave, reads
 * the current profile and passes it to land, which stores or drops credentials and chooses the
 * next page by AccountLanding's step. The demo buttons set demo state in the provider container,
 * wait through FormSave and then go to the role's page.
 */
#include "screens/auth/login_screen.h"

#include "config/installation_settings.h"
#include "screens/auth/link_button.h"
#include "screens/auth/registration_help_dialog.h"
#include "services/data/account_landing.h"
#include "services/platform/app_paths.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/app_environment.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "supabase/supabase_error.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/desktop_input.h"
#include "widgets/error_handler.h"
#include "widgets/form_save.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <memory>
#include <qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {

// A school PC is shared: whoever sits down next may sign in with the remembered password but never read
// it. While the field holds the stored password its eye button is disabled; the first edit (a key, a
// paste, a deletion) clears the field first, so what the eye can show afterwards is only what was typed.
class StoredPasswordGuard : public QObject {
public:
    // Parented to the edit, so the guard dies with the field even if it is never released. The
    // echo mode is forced to Password, so the field starts hidden whatever its mode was before.
    StoredPasswordGuard(QLineEdit* edit, QToolButton* eye)
        : QObject(edit)
        , m_edit(edit)
        , m_eye(eye) {
        m_edit->setEchoMode(QLineEdit::Password);
        m_eye->setEnabled(false);
        m_edit->installEventFilter(this);
        // Edits that come without a key (a middle-click paste, a drop) clear the field too.
        connect(m_edit, &QLineEdit::textEdited, this, [this] { release(); });
    }

protected:
    // A key press counts as an edit when it carries printable text, deletes, pastes or cuts.
    // Navigation keys such as the arrows or Tab leave the stored password in place. Example:
    // pressing Left has no printable text and is no deletion, so nothing happens, while typing a
    // clears the field first.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_edit && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool edits = !key->text().isEmpty() && key->text().at(0).isPrint();
            if (edits || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
                release();
        }
        // The key is never swallowed. After the clearing it still reaches the edit, so the typed
        // character or the pasted text lands in the now empty field.
        return QObject::eventFilter(watched, event);
    }

private:
    void release() {
        // Disconnect and remove first: clear() must not come back here.
        m_edit->removeEventFilter(this);
        disconnect(m_edit, nullptr, this, nullptr);
        m_edit->clear();
        m_eye->setEnabled(true);
        // Deleted later rather than at once, because release runs inside this object's own event
        // filter or signal handler.
        deleteLater();
    }

    QLineEdit* m_edit;
    QToolButton* m_eye;
};

// The header gradient runs from headerBlue to headerCyan. accent, the form's action colour, has
// the same palette value as headerBlue.
constexpr QRgb headerBlue = Palette::blue800;
constexpr QRgb headerCyan = Palette::cyan400;
constexpr QRgb ink = Palette::slate800;
constexpr QRgb muted = Palette::slate500;
constexpr QRgb accent = Palette::blue800;

// Values for webPage, where ProductWebsite and any unknown value fall to the default branch.
enum WebPage { ProductWebsite, PrivacyPolicy, CookiePolicy, TermsPage };

// The one sentence for every refused sign-in, except network failures, for which showRefusal uses
// the error handler's text instead.
const QString failedSignIn = u"Credenziali non valide o errore di connessione."_s;
const QString cannotRememberMessage =
    u"Questo computer non può ricordare l'accesso: al prossimo avvio dovrai inserire di nuovo email e "
    "password."_s;
constexpr int formColumnWidth = 560; // a sign-in form reads best narrower than the account pages

// The white sheet under the header: rounded top corners only.
class Sheet : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The path starts at the bottom left and rises to the top corners with quadratic curves of
    // radius 30 before closing along the bottom. Only the top is rounded, and the page's gradient
    // shows outside those corners.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = 30;
        QPainterPath path;
        path.moveTo(0, height());
        path.lineTo(0, r);
        path.quadTo(0, 0, r, 0);
        path.lineTo(width() - r, 0);
        path.quadTo(width(), 0, width(), r);
        path.lineTo(width(), height());
        path.closeSubpath();
        p.fillPath(path, Qt::white);
    }
};

} // namespace

LoginScreen::LoginScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"LoginScreen"_s);
    auto* column = columnLayout(this, 0);
    column->addWidget(buildHeader());

    // Added with stretch 1 under the header, which takes no stretch, so the sheet fills all the
    // remaining height.
    auto* sheet = new Sheet(this);
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 12, 0, 0);
    // In a wide window the form keeps a readable centred column instead of stretching across it.
    auto* scroll = scrollingColumn(buildForm(), formColumnWidth, sheet);
    scroll->setObjectName(u"loginScrollArea"_s);
    sheetLayout->addWidget(scroll);
    column->addWidget(sheet, 1);

    // Every failure from a FormSave run goes through showRefusal, which decides the single
    // sentence shown.
    m_save = new FormSave(this, context, {.shownInPlace = [this](std::exception_ptr failure) {
                              showRefusal(failure);
                              return true;
                          }});
    // m_loginButton already exists because buildForm ran above. The busy look uses that button,
    // also while a demo wait is running.
    m_save->setBusyLook([button = m_loginButton](bool busy) { button->setBusy(busy); });

    // Loaded before the tutorial timer fires, while the page is still being built.
    loadSavedCredentials();
    // After the first frame, so the dialog opens over a page that is already on screen.
    QTimer::singleShot(0, this, &LoginScreen::checkAndShowTutorial);
}

QWidget* LoginScreen::buildHeader() {
    auto* header = new QWidget(this);
    auto* column = columnLayout(header, 6, {24, 36, 24, 28});

    auto* badge = new QFrame(header);
    badge->setFixedSize(72, 72);
    Style::surface(badge, {.background = Qt::white, .radius = 20});
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(
        new UniversalIcon(IconData::material(MaterialIcons::school), AppTheme::color(headerBlue), 42, badge),
        0, Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    auto* name = themedLabel(u"Pimbrook"_s, AppTheme::font(TextStyle::displayLarge), Palette::white, header);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto* subtitle = themedLabel(u"Effettua l'accesso"_s, AppTheme::font(TextStyle::bodyLarge),
                                 AppTheme::withOpacity(Palette::white, 0.9), header);
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);
    return header;
}

QWidget* LoginScreen::buildForm() {
    auto* form = new QWidget;
    form->setObjectName(u"loginForm"_s);
    auto* column = columnLayout(form, 14, {28, 20, 28, 24});

    auto* welcomeRow = new QHBoxLayout;
    welcomeRow->setSpacing(10);
    welcomeRow->addWidget(
        new UniversalIcon(IconData::material(MaterialIcons::lock_open), AppTheme::color(accent), 28, form));
    welcomeRow->addWidget(themedLabel(u"Bentornato!"_s, AppTheme::font(TextStyle::display), ink, form), 1);
    column->addLayout(welcomeRow);
    column->addWidget(themedLabel(u"Inserisci le credenziali per continuare."_s,
                                  AppTheme::font(TextStyle::callout), muted, form));
    column->addSpacing(6);

    m_email = new TextField(u"INDIRIZZO EMAIL"_s, u"emailLineEdit"_s, form);
    m_email->setHint(u"mario.rossi@esempio.it"_s);
    m_email->setPrefixIcon(MaterialIcons::email);
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(m_email);
    desktop_input::focusOnFirstShow(this, m_email->lineEdit());

    m_password = new TextField(u"PASSWORD"_s, u"passwordLineEdit"_s, form);
    m_password->setPassword(true);
    m_password->setHint(u"••••••••"_s);
    m_password->setPrefixIcon(MaterialIcons::lock);
    Style::bulletPasswords(m_password->lineEdit());
    column->addWidget(m_password);

    m_rememberMe = new QCheckBox(u"Ricordami per i prossimi accessi"_s, form);
    m_rememberMe->setObjectName(u"rememberMeCheckBox"_s);
    m_rememberMe->setAccessibleName(u"Ricordami per i prossimi accessi"_s);
    // Ticked at every opening, whatever was stored before; unticked where this computer cannot keep a
    // password, so that nothing seems remembered that will not be.
    m_rememberMe->setChecked(LocalStorageService::canKeepSecrets());
    m_rememberMe->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_rememberMe);

    m_loginButton = new ProgressButton(u"ACCEDI"_s, form);
    m_loginButton->setObjectName(u"loginButton"_s);
    m_loginButton->setAccessibleName(u"ACCEDI"_s);
    m_loginButton->setIcon(UniversalIcon::toIcon(MaterialIcons::arrow_forward, Qt::white, 20));
    m_loginButton->setLayoutDirection(Qt::RightToLeft); // the arrow after the label
    m_loginButton->setMinimumHeight(54);
    m_loginButton->setFont(AppTheme::font(TextStyle::action));
    Style::button(m_loginButton, ButtonVariant::primary, {.colour = AppTheme::color(accent)});
    connect(m_loginButton, &QPushButton::clicked, this, [this] { runDetached(this, handleLogin()); });
    // Return in either field clicks the button, so keyboard sign-in takes the same path, including
    // the busy check.
    connect(m_email, &TextField::returnPressed, m_loginButton, &QPushButton::click);
    connect(m_password, &TextField::returnPressed, m_loginButton, &QPushButton::click);
    column->addWidget(m_loginButton);

    auto* registerRow = new QHBoxLayout;
    registerRow->setSpacing(2);
    registerRow->addStretch(1);
    auto* registerLink = new LinkButton(
        u"<span style=\"color:%1;\">Nuova famiglia? </span><span style=\"color:%2; font-weight:700;"
        " text-decoration:underline;\">Registrati qui</span>"_s.arg(AppTheme::css(muted),
                                                                    AppTheme::css(accent)),
        u"Nuova famiglia? Registrati qui"_s, form);
    registerLink->setObjectName(u"registerLinkButton"_s);
    registerLink->label()->setFont(AppTheme::font(TextStyle::callout));
    connect(registerLink, &QPushButton::clicked, this, [this] { m_context.push(u"/register"_s); });
    registerRow->addWidget(registerLink);
    auto* info = new QToolButton(form);
    info->setObjectName(u"registrationHelpButton"_s);
    info->setToolTip(u"Come funziona la registrazione"_s);
    info->setAccessibleName(u"Come funziona la registrazione"_s);
    info->setIcon(UniversalIcon::toIcon(MaterialIcons::info_outline, AppTheme::color(accent), 22));
    info->setIconSize(QSize(22, 22));
    info->setAutoRaise(true);
    info->setCursor(Qt::PointingHandCursor);
    // Opened by hand (false). Afterwards the focus is returned to this info button.
    connect(info, &QToolButton::clicked, this, [this, info] { runDetached(this, showHelp(false, info)); });
    registerRow->addWidget(info);
    registerRow->addStretch(1);
    column->addLayout(registerRow);

    // The building glyph sits inside the text, so the whole link wraps as one line of text on narrow pages.
    auto* institute = new LinkButton(
        u"<span style=\"color:%1;\"><span style=\"font-family:'%2'; font-size:%3px;\">%4</span>&nbsp; Sei un "
        u"istituto? "
        "Porta Pimbrook nella tua scuola</span>"_s.arg(AppTheme::css(accent), AppTheme::iconFontFamily())
            .arg(AppTheme::font(TextStyle::title).pixelSize())
            .arg(QString(QChar(char16_t(MaterialIcons::business)))),
        u"Sei un istituto? Porta Pimbrook nella tua scuola"_s, form);
    institute->setObjectName(u"instituteLinkButton"_s);
    institute->label()->setFont(AppTheme::font(TextStyle::body, QFont::DemiBold));
    institute->label()->setWordWrap(true);
    // Expanding width together with word wrap lets the label break lines inside the column instead
    // of widening it.
    institute->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(institute, &QPushButton::clicked, this, [this] { launchUrl(webPage(ProductWebsite)); });
    column->addWidget(institute);

    column->addWidget(buildDemoBox());
    column->addWidget(buildFooter());
    column->addStretch(1);
    return form;
}

QWidget* LoginScreen::buildDemoBox() {
    auto* box = new QFrame;
    box->setObjectName(u"demoBox"_s);
    Snackbar::keepClear(box);
    Style::surface(box, {.background = AppTheme::color(Palette::slate100),
                         .radius = 16,
                         .border = AppTheme::color(Palette::slate200)});
    auto* column = columnLayout(box, 10, {14, 12, 14, 14});
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(new UniversalIcon(IconData::material(MaterialIcons::bolt),
                                          AppTheme::color(Palette::honey500), 20, box));
    titleRow->addWidget(
        themedLabel(u"Accesso Rapido Demo:"_s, AppTheme::font(TextStyle::body, QFont::Bold), ink, box), 1);
    column->addLayout(titleRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Each button captures its own role by value, so one click handler per button sends the right
    // role to handleDemoLogin.
    const struct {
        QString text, name;
        UserRole role;
    } demos[] = {{u"Admin"_s, u"demoAdminButton"_s, UserRole::admin},
                 {u"Educatore"_s, u"demoEducatorButton"_s, UserRole::educator},
                 {u"Genitore"_s, u"demoParentButton"_s, UserRole::parent}};
    for (const auto& demo : demos) {
        auto* button = new QPushButton(demo.text, box);
        button->setObjectName(demo.name);
        button->setAccessibleName(demo.text);
        button->setMinimumHeight(40);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // three equal thirds
        Style::button(button, ButtonVariant::secondary,
                      {.colour = AppTheme::color(accent), .size = ButtonSize::compact});
        const UserRole role = demo.role;
        connect(button, &QPushButton::clicked, this,
                [this, role] { runDetached(this, handleDemoLogin(role)); });
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);
    return box;
}

QWidget* LoginScreen::buildFooter() {
    auto* footer = new QWidget;
    auto* row = rowLayout(footer, 0, {0, 8, 0, 0});
    row->addStretch(1);
    const struct {
        QString text, name;
        WebPage page;
    } links[] = {{u"Privacy Policy"_s, u"privacyPolicyButton"_s, PrivacyPolicy},
                 {u"Cookie Policy"_s, u"cookiePolicyButton"_s, CookiePolicy},
                 {u"Termini"_s, u"termsButton"_s, TermsPage}};
    // A bullet goes before every link but the first, giving Privacy Policy • Cookie Policy •
    // Termini.
    bool first = true;
    for (const auto& link : links) {
        if (!first) row->addWidget(themedLabel(u" • "_s, AppTheme::font(TextStyle::caption), muted, footer));
        first = false;
        auto* button = new LinkButton(
            u"<span style=\"color:%1;\">%2</span>"_s.arg(AppTheme::css(muted), link.text), link.text, footer);
        button->setObjectName(link.name);
        button->label()->setFont(AppTheme::font(TextStyle::caption));
        const WebPage page = link.page;
        connect(button, &QPushButton::clicked, this, [this, page] { launchUrl(webPage(page)); });
        row->addWidget(button);
    }
    row->addStretch(1);
    return footer;
}

// The gradient ends at the full width and 40% of the height. Example: a 400 by 800 page gets a
// gradient from the top-left corner to (400, 320), and the last colour fills everything beyond it.
void LoginScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient gradient(0, 0, width(), height() * 0.4);
    gradient.setColorAt(0, AppTheme::color(headerBlue));
    gradient.setColorAt(1, AppTheme::color(headerCyan));
    p.fillRect(rect(), gradient);
}

// Each value is applied only when something was stored; a remembered password also locks its
// reveal button.
void LoginScreen::loadSavedCredentials() {
    if (const auto email = LocalStorageService::loadString(Preferences::savedEmail.name))
        m_email->setText(*email);
    if (const auto password = LocalStorageService::loadString(Preferences::savedPassword.name)) {
        m_password->setText(*password);
        lockRevealForStoredPassword();
    }
}

void LoginScreen::lockRevealForStoredPassword() {
    // The eye is looked up by object name inside the field. If no such button exists, no guard is
    // made.
    auto* eye = m_password->findChild<QToolButton*>(u"passwordLineEditToggleButton"_s);
    if (eye) new StoredPasswordGuard(m_password->lineEdit(), eye);
}

// Skipped when the preference says the tutorial was already seen.
void LoginScreen::checkAndShowTutorial() {
    if (LocalStorageService::value(Preferences::hasSeenRegistrationTutorial)) return;
    // After the automatic help, the focus is sent back to the email field.
    runDetached(this, showHelp(true, m_email->lineEdit()));
}

QCoro::Task<> LoginScreen::showHelp(bool automatically, QWidget* returnTo) {
    QPointer<LoginScreen> self(this);
    // self and target detect the page or the return widget being destroyed while the dialog is
    // open.
    QPointer<QWidget> target(returnTo);
    co_await RegistrationHelpDialog::show(this, automatically);
    // Opened before anything had the focus (at the page's opening, or by a click), the help would leave
    // the keyboard nowhere.
    if (!self || !target || !target->isVisible()) co_return;
    // Focus is moved only when nothing inside this page has it, so a widget the user chose
    // meanwhile keeps the focus.
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused)) target->setFocus(Qt::OtherFocusReason);
}

// Called from land only after the profile passed the approval check. With the box unticked it
// deletes the stored pair and switches auto-login off.
void LoginScreen::saveCredentials(const QString& email, const QString& password) {
    if (m_rememberMe->isChecked()) {
        LocalStorageService::setValue(Preferences::savedEmail, email);
        LocalStorageService::setValue(Preferences::savedPassword, password);
        LocalStorageService::setValue(Preferences::autoLogin, true);
        // Nothing is ever written in plain text instead, so the person has to know that the box did not
        // work here (once per run, not at every sign-in).
        if (LocalStorageService::takeSecretsNotKeptNotice())
            Snackbar::show(this, cannotRememberMessage, SnackbarKind::Warning, 8000);
    } else {
        LocalStorageService::remove(Preferences::savedEmail.name);
        LocalStorageService::remove(Preferences::savedPassword.name);
        LocalStorageService::setValue(Preferences::autoLogin, false);
    }
}

bool LoginScreen::isLoading() const {
    return m_save->isSaving();
}

QCoro::Task<> LoginScreen::handleLogin() {
    // The email is trimmed and the password is taken as typed, so spaces around an email do not
    // block sign-in but are kept in a password.
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text();
    // Checked before the busy test, so empty fields are reported even while a save is running.
    if (email.isEmpty() || password.isEmpty()) {
        Snackbar::show(this, u"Inserisci email e password"_s, SnackbarKind::Error);
        co_return;
    }
    if (m_save->isSaving()) co_return;
    QPointer<LoginScreen> self(this);
    state::ProviderContainer* container = &m_context.container();
    // A real sign-in first clears any demo mode and demo role left by an earlier demo choice.
    container->setState(isDemoModeProvider, false);
    container->setState(demoRoleProvider, std::optional<UserRole>());

    // The sign-in outlives a page gone meanwhile: the profile it reads is kept here, not on the page.
    const auto profile = std::make_shared<std::optional<AppUser>>();
    auto signIn = [container, email, password, profile]() -> QCoro::Task<> {
        // Without a backend client (it could not be made at start) nothing is called at all.
        const auto client = container->read(supabaseClientProvider);
        // Thrown inside the write, so it reaches FormSave as a failure like any refused sign-in.
        if (!client) throw std::runtime_error("no backend client");
        const supabase::Session session = co_await SupabaseAuthService(*client).signIn(email, password);
        // A session without a user id is treated as a failure, not as a sign-in.
        if (session.userId().isEmpty()) throw std::runtime_error("sign-in reply without user");
        // The profile the whole app reads, read once: the sign-in's event has made the provider read it
        // afresh, and the pages after this one take it from there.
        *profile = co_await container->future(currentUserProfileProvider);
    };
    auto running = m_save->run(std::move(signIn));
    const bool signedIn = co_await std::move(running);
    // signedIn is false when the write threw, and FormSave's callback has already reported that.
    if (!self || !signedIn) co_return;
    // The profile can be missing even after a successful sign-in. Then no credentials are stored
    // and no page is opened.
    if (!*profile) {
        Snackbar::show(this, u"Profilo non trovato o inesistente."_s, SnackbarKind::Error);
        co_return;
    }
    // The credentials are passed on so that land stores them only after the profile's step is
    // known.
    co_await land(**profile, email, password);
}

// email and password are taken by value, so they stay valid across the awaits inside this
// coroutine.
QCoro::Task<> LoginScreen::land(const AppUser& profile, QString email, QString password) {
    QPointer<LoginScreen> self(this);
    const ScreenContext context = m_context;
    const auto client = m_context.container().read(supabaseClientProvider);
    try {
        // The step depends on the profile alone. NotApproved is handled before the switch because
        // it signs out and stores nothing.
        const AccountLanding::Step step = AccountLanding::stepFor(profile);
        if (step == AccountLanding::Step::NotApproved) {
            try {
                co_await SupabaseAuthService(*client).signOut();
            } catch (const std::exception& error) {
                // The session is already gone from this machine; the waiting account is what to tell.
                logError(u"Uscita non confermata dal server: "_s, error);
            }
            if (!self) co_return;
            Snackbar::show(this, u"Il tuo account è in attesa di approvazione dall'amministratore."_s,
                           SnackbarKind::Warning);
            co_return;
        }

        // Runs for every step past approval, including ChangePassword and UnknownRole, before the
        // switch chooses the page.
        saveCredentials(email, password);
        LocalStorageService::setValue(Preferences::selectedSchoolId, profile.schoolId);

        switch (step) {
        case AccountLanding::Step::ChangePassword:
            context.go(AppPaths::forcePasswordChange);
            co_return;
        case AccountLanding::Step::Administrator: {
            // The administrator's destination needs a server call for the school. The page may be
            // gone by the time it answers, so the navigation depends on self.
            const QString location = co_await AccountLanding::adminLocation(*client, profile.schoolId);
            if (self) context.go(location);
            co_return;
        }
        case AccountLanding::Step::RoleHome:
            context.go(AccountLanding::transitionFor(profile.role));
            co_return;
        case AccountLanding::Step::UnknownRole:
            Snackbar::show(this, u"Ruolo sconosciuto."_s, SnackbarKind::Error);
            co_return;
        // Already returned above; listed so the switch names every step.
        case AccountLanding::Step::NotApproved:
            co_return;
        }
    } catch (...) {
        if (self) showRefusal(std::current_exception());
    }
}

void LoginScreen::showRefusal(std::exception_ptr failure) {
    // The detail goes to the debug log only; the user sees one sentence.
    logError(u"Accesso non riuscito: "_s, failure);
    QString refusal = failedSignIn;
    try {
        // Rethrown only to read its type. A supabase::Error of kind Network shows the error
        // handler's text, and anything else keeps failedSignIn.
        std::rethrow_exception(failure);
    } catch (const supabase::Error& error) {
        // A server that does not answer, or that the app does not trust, says so: a wrong password would not.
        if (error.kind() == supabase::Error::Kind::Network) refusal = ErrorHandler::getMessage(error);
    } catch (...) {
    }
    Snackbar::show(this, refusal, SnackbarKind::Error);
}

QCoro::Task<> LoginScreen::handleDemoLogin(UserRole role) {
    // A demo press while a save is running is ignored.
    if (m_save->isSaving()) co_return;
    QPointer<LoginScreen> self(this);
    // The demo state is in the container before the wait starts, so it is already there when the
    // role's page is opened.
    m_context.container().setState(isDemoModeProvider, true);
    m_context.container().setState(demoRoleProvider, std::optional<UserRole>(role));
    // The page is replaced when the wait is over.
    auto wait = m_save->run(
        []() -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(demoDelayMs)); });
    co_await std::move(wait);
    if (self) m_context.go(AccountLanding::transitionFor(role));
}

// The default branch covers ProductWebsite and any value outside the enum.
QUrl LoginScreen::webPage(int which) const {
    const auto& environment = m_context.container().read(appEnvironmentProvider);
    switch (which) {
    case PrivacyPolicy:
        return InstallationSettings::url(InstallationSettings::privacyPolicyUrl, environment);
    case CookiePolicy:
        return InstallationSettings::url(InstallationSettings::cookiePolicyUrl, environment);
    case TermsPage:
        return InstallationSettings::url(InstallationSettings::termsPageUrl, environment);
    default:
        return InstallationSettings::url(InstallationSettings::productWebsiteUrl, environment);
    }
}

void LoginScreen::launchUrl(const QUrl& address) {
    // The snackbar appears only when the opener reports that it could not open the address.
    if (SystemOpener::open(address)) return;
    Snackbar::show(this, u"Impossibile aprire il link"_s, SnackbarKind::Info);
}
