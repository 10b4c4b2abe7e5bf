/*
 * Delegate home screen. An outer AsyncBody follows the profile provider and calls build, which
 * returns a loading view, the pending-approval page or, for an approved user, a nested AsyncBody
 * over the children provider whose data state builds the home list. The collapsing header is
 * created once in the constructor, filled from the profile in setUpHeader, and shown only while
 * the nested body is in its data state; every other state of either body hides it. The children
 * list is kept in m_children between reloads so that buildHome can keep the page already shown.
 * Both sign-out buttons run signOut.
 */
#include "screens/delegate/delegate_dashboard.h"

#include "router/router.h"
#include "services/platform/app_paths.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/child_avatar.h"
#include "widgets/collapsing_header.h"
#include "widgets/empty_state.h"
#include "widgets/list_tile.h"
#include "widgets/notice.h"
#include "widgets/page_bar.h"
#include "widgets/page_scaffold.h"
#include "widgets/school_ui_components.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/sign_out_to_login.h"
#include "widgets/status_chip.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One violet tints the avatars, the scanner icon, the info box and the start of the header
// gradient.
constexpr QRgb violet = Palette::violet600;

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* label =
        themedLabel(text, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), Palette::slate800, parent);
    label->setObjectName(u"sectionTitleLabel"_s);
    return label;
}

// Delegates are shown no classes (services/rules/role_visibility.h), so every child waits for one here.
ListTile* childCard(const ChildProfile& child, QWidget* parent) {
    auto* card = new ListTile(child.childInfo.fullName(), {u"In attesa di classe"_s}, parent);
    card->setObjectName(u"delegateChildCard"_s);
    card->setLeading(new ChildAvatar(child.childInfo, AppTheme::color(violet), 48));
    card->setTrailing(new TintedIconCircle(MaterialIcons::check, AppTheme::color(Palette::green500), 32));
    return card;
}

QWidget* infoBox(QWidget* parent) {
    auto* box = new Notice(u"Come delegato puoi portare e prelevare i bambini scansionando il QR code "
                           "della scuola. Per qualsiasi altra operazione contatta il genitore principale."_s,
                           Notice::tinted(violet), parent);
    box->setObjectName(u"delegateInfoBox"_s);
    box->setIcon(MaterialIcons::info_outline);
    box->textLabel()->setObjectName(u"delegateInfoLabel"_s);
    return box;
}

} // namespace

DelegateDashboard::DelegateDashboard(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    m_header = new CollapsingHeader(QString());
    // m_header is made without a parent and passed in the scaffold's options; the scaffold object
    // lives only while the constructor runs, and setBody at the end puts the page body in place.
    PageScaffold scaffold(this, QString(), context, {.backArrow = false, .collapsingHeader = m_header});
    m_header->setHeights(140, 56);
    m_header->setGradient(AppTheme::color(violet), AppTheme::color(Palette::purple900));
    auto* exit = headerActionButton(MaterialIcons::logout, u"Esci"_s, m_header);
    exit->setObjectName(u"signOutButton"_s);
    connect(exit, &QToolButton::clicked, this, &DelegateDashboard::signOut);
    m_header->addAction(exit);
    auto* access = new StatusChip(u"Accesso Delegato"_s, QColor(Qt::white), MaterialIcons::person_pin, 0.2);
    access->setObjectName(u"delegateAccessChip"_s);
    m_header->setFooter(access);
    m_initials = new QLabel(m_header);
    m_initials->setObjectName(u"initialsBadge"_s);
    m_initials->setAlignment(Qt::AlignCenter);
    // A square as tall as the bar, with a radius of half its side, so the badge is drawn as a
    // circle.
    m_initials->setFixedSize(CollapsingHeader::barHeight, CollapsingHeader::barHeight);
    m_initials->setFont(AppTheme::font(TextStyle::bodyLarge, QFont::Bold));
    Style::surface(m_initials, {.background = AppTheme::withOpacity(Palette::white, 0.25),
                                .radius = CollapsingHeader::barHeight / 2,
                                .text = QColor(Qt::white)});
    m_header->setLeading(m_initials);
    // Only the home has the header: the progress, error and waiting pages stand alone.
    m_header->hide();

    // The waiting page depends on the profile alone: the children are read only for an approved account.
    m_body = new AsyncBody(
        context, currentUserProfileProvider,
        [this](const std::optional<AppUser>& profile) { return build(profile); },
        {.waitForProfile = true, .settledFirst = true}, this);
    // Any state other than data on the outer body hides the header. Its data state only means the
    // profile has arrived, so visibility is then left to the nested body's own follow lambda.
    connect(m_body, &AsyncBody::stateChanged, this, [this](AsyncBody::State state) {
        if (state != AsyncBody::State::data) m_header->hide();
    });
    scaffold.setBody(m_body);
}

DelegateDashboard::~DelegateDashboard() = default;

// Trimming before left(1) keeps leading spaces from producing blank letters. For example, " mario"
// and "rossi" give "MR", "Anna" with a blank last name gives "A", and two blank names give "?".
QString DelegateDashboard::initials(const AppUser& profile) {
    const QString first = profile.firstName.trimmed().left(1);
    const QString last = profile.lastName.trimmed().left(1);
    const QString both = (first + last).toUpper();
    return both.isEmpty() ? u"?"_s : both;
}

// Called for each new profile value. The header is hidden first, so the loading page and the
// pending page never show it, and only a home built later turns it on again.
QWidget* DelegateDashboard::build(const std::optional<AppUser>& profile) {
    m_header->hide();
    // When the profile has no value yet, the loading view is shown.
    if (!profile) return asyncLoadingView();
    if (!profile->isApproved) return buildPendingApproval();
    setUpHeader(*profile);
    // The children's progress and error fill the page without the header; the home comes with it.
    auto* children = new AsyncBody(
        m_context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& list, QWidget* shown) { return buildHome(list, shown); });
    children->setObjectName(u"childrenBody"_s);
    // follow is connected for later changes and is also called once right away, so the header
    // matches the nested body's current state without waiting for a signal.
    const auto follow = [this](AsyncBody::State state) {
        m_header->setVisible(state == AsyncBody::State::data);
    };
    connect(children, &AsyncBody::stateChanged, this, follow);
    follow(children->state());
    return children;
}

// The page has no parent until it is returned to the AsyncBody. Its button signs out instead of
// popping a route, so the login page follows.
QWidget* DelegateDashboard::buildPendingApproval() {
    auto* page = new QWidget;
    page->setObjectName(u"pendingApproval"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageBar(u"Area Delegato"_s, PageBar::Look::light, page));
    auto* state =
        new EmptyState(IconData::material(MaterialIcons::schedule), u"In Attesa di Approvazione"_s,
                       u"Il tuo account è in fase di revisione da parte dell'amministratore."_s, page);
    column->addWidget(state, 1);
    auto* back = new QPushButton(u"Torna al Login"_s, page);
    back->setObjectName(u"backToLoginButton"_s);
    back->setIcon(UniversalIcon::toIcon(MaterialIcons::arrow_back, QColor(Qt::white), 20));
    Style::button(back, ButtonVariant::primary, {.colour = AppTheme::color(Palette::slate800)});
    connect(back, &QPushButton::clicked, this, &DelegateDashboard::signOut);
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addSpacing(48);
    return page;
}

void DelegateDashboard::setUpHeader(const AppUser& profile) {
    // For example, a first name of "Mario" gives the title "Ciao, Mario!".
    m_header->setTitle(u"Ciao, "_s + profile.firstName + u"!"_s);
    m_initials->setText(initials(profile));
    m_initials->setAccessibleName(profile.fullName());
}

QWidget* DelegateDashboard::buildHome(const QList<ChildProfile>& children, QWidget* shown) {
    // When keepList returns true, the page already shown is returned as it is and nothing new is
    // built. Otherwise m_children is replaced by the new list below.
    if (keepList(m_children, shown, children)) return shown;
    auto* content = new QWidget;
    content->setObjectName(u"delegateHome"_s);
    auto* list = columnLayout(content, 12, {20, 24, 20, 40});

    list->addWidget(sectionTitle(u"Bambini del nucleo familiare"_s, content));
    // Rows are identified by child.id and built without a parent; the empty-state factory supplies
    // the "no children" placeholder.
    m_children = new SearchableList<ChildProfile>(
        {.id = [](const ChildProfile& child) { return child.id; },
         .makeRow = [](const ChildProfile& child) { return childCard(child, nullptr); },
         .look = {.spacing = 12,
                  .empty =
                      [] {
                          return emptyState(
                              MaterialIcons::child_care, u"Nessun bambino collegato"_s,
                              u"Contatta il genitore principale per essere aggiunto al nucleo familiare."_s,
                              u"noChildrenState"_s);
                      }}},
        content);
    m_children->setItems(children);
    list->addWidget(m_children);

    list->addSpacing(8);
    list->addWidget(sectionTitle(u"Azione disponibile"_s, content));
    auto* scanner =
        new ListTile(u"Apri Scanner QR"_s,
                     {u"Scansiona il QR code per registrare\nentrata o uscita del bambino"_s}, content);
    scanner->setObjectName(u"scannerTile"_s);
    scanner->setLeadingIcon(MaterialIcons::qr_code_scanner, AppTheme::color(violet), 52);
    scanner->setChevron(true);
    // The tile pushes the scanner route through the screen context.
    connect(scanner, &PremiumCard::clicked, this, [this] { m_context.push(AppPaths::delegateScanner); });
    list->addWidget(scanner);

    list->addWidget(infoBox(content));
    list->addStretch(1);

    QScrollArea* scroll = scrollingColumn(content);
    // Each build attaches the header to the new scroll area.
    m_header->attach(scroll);
    return scroll;
}

void DelegateDashboard::signOut() {
    // The sign-out task is started without waiting for it, so the click handler returns at once.
    runDetached(this, signOutFromPage(this, m_context.container(), m_context.router()));
}
