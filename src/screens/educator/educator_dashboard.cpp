/*
 * Builds the educator's home inside a page scaffold with a collapsing header. An AsyncBody watches
 * the current user's profile and the educators' records and calls build, which picks one of three
 * pages: a loading view, a "not found" page, or the home with its tools, chat card and classes.
 * The header is shown only with the home and is hidden for any other body state. A separate
 * listener keeps the unread-chats flag and passes it to whichever chat card exists. The tour host
 * is filled with anchors on each home build. The tour's last target, "classi", stops the tour and
 * opens the first class's page with the tour request.
 */
#include "screens/educator/educator_dashboard.h"

#include "screens/educator/educator_home_cards.h"
#include "screens/educator/educator_home_tour.h"
#include "screens/shared/shell/home_header_actions.h"
#include "services/platform/app_paths.h"
#include "services/platform/local_storage_service.h"
#include "services/providers/chat_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/collapsing_header.h"
#include "widgets/page_bar.h"
#include "widgets/page_scaffold.h"
#include "widgets/premium_card.h"
#include "widgets/school_ui_components.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/side_by_side.h"
#include "widgets/sign_out_to_login.h"
#include "widgets/themed_label.h"
#include "widgets/tile_grid.h"
#include "widgets/tour_host.h"
#include "widgets/universal_icon.h"

#include <QCoroTimer>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// One tile of the tools grid. Its target is both the tour anchor id and the prefix of the tile's
// object name, and from and to are the ends of its gradient.
struct Tool {
    const char* target;
    char32_t icon;
    QString title;
    QString subtitle;
    QRgb from;
    QRgb to;
    // A pointer to the AppPaths string. buildHome dereferences it, so each tile takes the string's
    // value at the time it is built.
    const QString* path;
};

// The list order is the grid order, and each target matches a step id of educatorHomeTourSteps. A
// target with no matching anchor would leave its tour step without a widget.
const QList<Tool>& tools() {
    static const QList<Tool> list{
        {"scanner", MaterialIcons::qr_code_scanner, u"Scanner QR"_s, u"Timbra Presenza"_s, Palette::blue500,
         Palette::blue800, &AppPaths::educatorScanner},
        {"registro", MaterialIcons::history, u"Il Mio Registro"_s, u"Storico Orari"_s, Palette::teal500,
         Palette::teal700, &AppPaths::educatorMyAttendance},
        {"comunicazioni", MaterialIcons::campaign, u"Comunicazioni"_s, u"Bacheca Avvisi"_s,
         Palette::orange500, Palette::deepOrange500, &AppPaths::educatorCommunications},
        {"documenti", MaterialIcons::folder_open, u"Documenti"_s, u"Archivio File"_s, Palette::indigo500,
         Palette::indigo700, &AppPaths::educatorDocuments},
        {"calendario", MaterialIcons::event_note, u"Calendario"_s, u"Aperture e Orari"_s, Palette::green500,
         Palette::green700, &AppPaths::educatorCalendar},
        {"appuntamenti", MaterialIcons::event_available, u"Richieste Appuntamenti"_s, u"Agenda & Colloqui"_s,
         Palette::purple500, Palette::purple700, &AppPaths::educatorAppointments},
    };
    return list;
}

// A linear search by id that returns the first match. The pointer points into the given list, so
// it is valid only while that list lives. It returns nullptr when no record has the id.
const EducatorProfile* findEducator(const QList<EducatorProfile>& educators, const QString& id) {
    for (const EducatorProfile& educator : educators)
        if (educator.id == id) return &educator;
    return nullptr;
}

// The empty look of the classes list: a white rounded panel around a centred note.
QWidget* noClasses() {
    auto* panel = new QWidget;
    Style::surface(panel, {.background = Qt::white, .radius = 16});
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 24, 20, 24);
    layout->addWidget(centredNote(u"Nessuna classe assegnata."_s, u"noClassesLabel"_s));
    return panel;
}

QLabel* sectionHeading(const QString& text, QWidget* parent) {
    return themedLabel(text, AppTheme::font(TextStyle::title), AppTheme::textDark, parent);
}

} // namespace

EducatorDashboard::EducatorDashboard(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    m_tour = new TourHost(this); // before the body, whose first build attaches the anchors
    m_header = buildHeader();
    PageScaffold scaffold(this, QString(), context, {.backArrow = false, .collapsingHeader = m_header});
    // Only the home has the header: the progress, error and "not found" pages stand alone.
    m_header->hide();
    m_body = new AsyncBody(
        context, watchAll(currentUserProfileProvider, supabaseEducatorsProvider),
        [this](const std::optional<AppUser>& profile, const QList<EducatorProfile>& educators,
               QWidget* shown) { return build(profile, educators, shown); },
        {.errorPrefix = u"Errore di caricamento: "_s, .waitForProfile = true, .settledFirst = true}, this);
    // Loading and error both hide the header. buildHome alone shows it again, when the data leads
    // to a found educator.
    connect(m_body, &AsyncBody::stateChanged, this, [this](AsyncBody::State state) {
        if (state != AsyncBody::State::data) m_header->hide();
    });
    scaffold.setBody(m_body);

    // The flag is stored so that a home built later starts with the right dot. A loading or error
    // value counts as no unread. m_chatCard is a QPointer, so a card destroyed by a rebuild reads
    // as null and is skipped.
    context.container().listen(hasUnreadChatsProvider, this, [this](const state::AsyncValue<bool>& unread) {
        m_unread = unread.hasValue() && unread.value();
        if (m_chatCard) m_chatCard->setUnread(m_unread);
    });
}

EducatorDashboard::~EducatorDashboard() = default;

QString EducatorDashboard::greeting(const std::optional<QString>& gender) {
    return gender == u"M"_s ? u"Bentornato,"_s : u"Bentornata,"_s;
}

// A missing profile gives the loading view, and a profile with no matching educator record gives
// the "not found" page. Otherwise the header takes the name and greeting before the home is either
// kept or rebuilt.
QWidget* EducatorDashboard::build(const std::optional<AppUser>& profile,
                                  const QList<EducatorProfile>& educators, QWidget* shown) {
    if (!profile) {
        m_header->hide();
        return asyncLoadingView();
    }
    // The educator is matched by the signed-in user's id against the records' ids.
    const EducatorProfile* educator = findEducator(educators, profile->id);
    if (!educator) {
        m_header->hide();
        return buildNotFound();
    }
    m_header->setTitle(educator->name);
    m_header->setOverline(greeting(profile->gender));
    m_header->show();
    // Of the home only the classes follow the record: a reload keeps the page and its scroll, and the
    // cards of the classes that did not change. Only a home still on screen is kept: after an error or
    // a wait the body shows something else.
    if (keepList(m_classes, shown, educator->assignedClasses)) return shown;
    return buildHome(*educator);
}

// This page carries its own PageBar because the collapsing header is hidden while it shows.
QWidget* EducatorDashboard::buildNotFound() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageBar(u"Area Educatore"_s, PageBar::Look::light, page));
    auto* text = themedLabel(u"Profilo educatore non trovato."_s, AppTheme::font(TextStyle::bodyLarge),
                             AppTheme::textDark, page);
    text->setObjectName(u"educatorNotFoundLabel"_s);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 1);
    return page;
}

// Each call builds a new page: it re-attaches every tour anchor to the new widgets and replaces
// m_chatCard and m_classes.
QWidget* EducatorDashboard::buildHome(const EducatorProfile& educator) {
    auto* content = new QWidget;
    content->setObjectName(u"educatorHome"_s);
    auto* list = columnLayout(content, 16, {20, 24, 20, 40});

    // A wide window puts the tools beside the chat and the classes, so the classes show without scrolling.
    auto* halves = new SideBySide(1000, 24, content);
    QVBoxLayout* toolColumn = halves->first();
    toolColumn->setSpacing(16);
    toolColumn->addWidget(sectionHeading(u"Strumenti Rapidi"_s, halves));
    // Two columns in a narrow window, three or more in a wide one.
    auto* grid = new TileGrid({.minTileWidth = 150, .spacing = 20}, halves);
    grid->setObjectName(u"educatorToolGrid"_s);
    for (const Tool& tool : tools()) {
        auto* tile = new EducatorToolTile(tool.icon, tool.title, tool.subtitle, tool.from, tool.to, grid);
        tile->setObjectName(QString::fromLatin1(tool.target) + u"Tile"_s);
        // The path is copied by value into the lambda, so a click pushes the string read here.
        const QString path = *tool.path;
        connect(tile, &QAbstractButton::clicked, this, [this, path] { m_context.push(path); });
        // Each tile is attached under its target, which is the id of the matching home tour step.
        m_tour->attach(QString::fromLatin1(tool.target), tile);
        grid->addTile(tile);
    }
    toolColumn->addWidget(grid);

    QVBoxLayout* rest = halves->second();
    rest->setSpacing(16);
    auto* chat = new EducatorChatCard(halves);
    // The listener may have fired before this card existed, so the card starts from the last
    // stored state.
    chat->setUnread(m_unread);
    connect(chat, &QAbstractButton::clicked, this, &EducatorDashboard::openChats);
    m_chatCard = chat;
    m_tour->attach(u"chat"_s, chat);
    rest->addWidget(chat);

    rest->addSpacing(8);
    auto* classesHeading = sectionHeading(u"Le tue Classi"_s, halves);
    classesHeading->setObjectName(u"classesHeading"_s);
    // "classi" is the tour's last target. onTargetSpoken reacts to this id by leaving for the
    // first class's page.
    m_tour->attach(u"classi"_s, classesHeading);
    rest->addWidget(classesHeading);
    rest->addWidget(buildClasses(educator, halves));
    list->addWidget(halves);
    list->addStretch(1);

    QScrollArea* scroll = scrollingColumn(content);
    m_header->attach(scroll);
    return scroll;
}

CollapsingHeader* EducatorDashboard::buildHeader() {
    auto* header = new CollapsingHeader(QString());
    header->setHeights(180, 56);
    header->setGradient(AppTheme::color(AppTheme::primary), AppTheme::color(Palette::blue800));

    addHomeHeaderActions(header, this, m_context,
                         {.tutorial = [this] { startTutorial(); }, .feedback = true});
    return header;
}

// Items are keyed by class id, rows come from classCard, and an empty list shows noClasses.
// m_classes is a QPointer, so it reads null once the list is destroyed along with its page.
QWidget* EducatorDashboard::buildClasses(const EducatorProfile& educator, QWidget* parent) {
    m_classes = new SearchableList<SchoolClass>(
        {.id = [](const SchoolClass& schoolClass) { return schoolClass.id; },
         .makeRow = [this](const SchoolClass& schoolClass) { return classCard(schoolClass); },
         .look = {.empty = [] { return noClasses(); }}},
        parent);
    m_classes->setItems(educator.assignedClasses);
    return m_classes;
}

QWidget* EducatorDashboard::classCard(const SchoolClass& schoolClass) {
    PremiumCard* card = educatorClassCard(schoolClass);
    // The class page's path is built from the class name, not its id.
    const QString path = AppPaths::educatorClass(schoolClass.name);
    connect(card, &PremiumCard::clicked, this, [this, path] { m_context.push(path); });
    return card;
}

void EducatorDashboard::openChats() {
    // Written for a later reader of the time the hub was last opened; nothing waits for the store.
    LocalStorageService::setValue(Preferences::lastCheckedChats, Clock::now().toString(Qt::ISODateWithMs));
    m_context.push(AppPaths::educatorChats);
}

// The tour runs without a completion sound, and every spoken target goes through onTargetSpoken.
void EducatorDashboard::startTutorial() {
    TutorialOptions options;
    options.playCompletionSound = false;
    options.onTargetSpoken = [this](const QString& id) { return onTargetSpoken(id); };
    m_tour->start(educatorHomeTourSteps(), std::move(options));
}

// Every target other than "classi" returns true straight away. For "classi" it stops the tour,
// waits 50 ms and then either opens the first class with the tour request or gives up. Every path
// after the check returns false.
QCoro::Task<bool> EducatorDashboard::onTargetSpoken(QString targetId) {
    if (targetId != u"classi"_s) co_return true;
    // The QPointer is needed because the screen can be destroyed during the sleep, and this would
    // then dangle after the co_await.
    QPointer<EducatorDashboard> self(this);
    m_tour->stop();
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    if (!self || !isVisible()) co_return false;
    state::ProviderContainer& container = m_context.container();
    // The providers are read afresh after the wait instead of reusing values from the last build.
    const auto profile = container.read(currentUserProfileProvider);
    const auto educators = container.read(supabaseEducatorsProvider);
    // A missing profile, no educators, no matching record or no classes ends without navigating.
    if (!profile.hasValue() || !profile.value() || !educators.hasValue()) co_return false;
    const EducatorProfile* educator = findEducator(educators.value(), profile.value()->id);
    if (!educator || educator->assignedClasses.isEmpty()) co_return false;
    // "First" means first in the record's assignedClasses order, which is the order the home lists
    // them in.
    m_context.push(AppPaths::educatorClass(educator->assignedClasses.first().name),
                   AppPaths::autoStartTutorialExtra());
    co_return false;
}
