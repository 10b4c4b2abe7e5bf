#include "screens/educator/child_profile_screen.h"

#include "screens/educator/child_activity_hooks.h"
#include "screens/educator/child_diary_timeline.h"
#include "screens/educator/child_family_section.h"
#include "screens/educator/child_locker_section.h"
#include "screens/educator/child_needs_row.h"
#include "screens/educator/child_profile_header.h"
#include "screens/educator/presence_dialog.h"
#include "services/platform/app_paths.h"
#include "services/providers/canteen_providers.h"
#include "services/providers/diary_providers.h"
#include "services/providers/people_providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/empty_state.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"
#include "widgets/tutorial_session.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QWidget* notFound() {
    auto* empty = new EmptyState(IconData::material(MaterialIcons::person_off), u"Bambino non trovato"_s);
    empty->setObjectName(u"childNotFound"_s);
    return empty;
}

QPushButton* outlinedButton(char32_t icon, const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setIcon(UniversalIcon::toIcon(icon, AppTheme::color(AppTheme::primary), 20));
    button->setCursor(Qt::PointingHandCursor);
    Style::button(button, ButtonVariant::outlined);
    return button;
}

} // namespace

ChildProfileScreen::ChildProfileScreen(const ScreenContext& context, QString childId, bool autoStartTutorial,
                                       QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_childId(std::move(childId))
    , m_autoStartTutorial(autoStartTutorial) {
    m_header = new ChildProfileHeader;
    PageScaffold scaffold(this, QString(), context, {.collapsingHeader = m_header});
    m_back = scaffold.backButton();

    state::ProviderContainer& container = context.container();
    container.listen(supabaseParentsProvider, this, [this](const state::AsyncValue<QList<AppUser>>& value) {
        if (value.isLoading() && !value.hasValue()) return;
        m_peopleLoaded = true;
        if (value.hasValue()) m_people = value.value();
        refresh();
    });
    container.listen(supabaseLunchBookingsProvider, this,
                     [this](const state::AsyncValue<QList<LunchBooking>>& value) {
                         if (!value.hasValue()) return;
                         m_bookings = value.value();
                         refresh();
                     });
    container.listen(supabaseDailyEventsProvider(std::optional<QString>(m_childId)), this,
                     [this](const state::AsyncValue<QList<DailyEvent>>& value) {
                         if (!value.hasValue()) return;
                         const bool changed = m_entriesLoaded && value.value() != m_entries;
                         m_entries = value.value();
                         m_entriesLoaded = true;
                         // The school's list of today (the class page's counts) follows a change of
                         // this child's diary at once, not at the next periodic refresh.
                         if (changed)
                             m_context.container().invalidate(supabaseDailyEventsProvider(std::nullopt));
                         refresh();
                     });

    // Made last: its first render uses the lists above.
    m_body = new AsyncBody(
        context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& children) { return showChildren(children); },
        {.empty = [] { return notFound(); }, .waitForProfile = true, .keepContentOnError = true}, this);
    scaffold.setBody(m_body);
}

ChildProfileScreen::~ChildProfileScreen() {
    forgetTour();
}

QWidget* ChildProfileScreen::showChildren(const QList<ChildProfile>& children) {
    m_child.reset();
    for (const ChildProfile& child : children) {
        if (child.id == m_childId) {
            m_child = child;
            break;
        }
    }
    if (!m_child) return notFound();
    // The page stays as it is (scroll position, selected day) while its lists reload.
    const bool kept = m_content && m_body && m_body->view() == m_content;
    if (!kept) m_content = buildContent();
    refresh();
    scheduleTourCheck();
    return m_content;
}

QWidget* ChildProfileScreen::buildContent() {
    auto* content = new QWidget;
    content->setObjectName(u"childProfileContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 40);
    column->setSpacing(16);

    m_details = new ChildProfileDetails(content);
    column->addWidget(m_details);
    column->addWidget(buildTodaySection(content));

    auto* history = new QPushButton(u"Calendario Storico"_s, content);
    history->setObjectName(u"historyButton"_s);
    history->setIcon(UniversalIcon::toIcon(MaterialIcons::calendar_month, QColor(Qt::white), 20));
    history->setCursor(Qt::PointingHandCursor);
    Style::button(history, ButtonVariant::primary);
    const QString historyPath = AppPaths::educatorChildHistory(m_childId);
    connect(history, &QPushButton::clicked, this, [this, historyPath] { m_context.push(historyPath); });
    column->addWidget(history);

    m_timeline = new ChildDiaryTimeline(m_context, m_childId, content);
    column->addWidget(m_timeline);

    auto* locker = new ChildLockerSection(m_context, m_childId, content);
    m_lockerHeader = locker->headerRow();
    column->addWidget(locker);

    m_family = new ChildFamilySection(content);
    column->addWidget(m_family);
    column->addStretch(1);

    QScrollArea* scroll = scrollingColumn(content);
    m_header->attach(scroll);
    return scroll;
}

QWidget* ChildProfileScreen::buildTodaySection(QWidget* parent) {
    auto* section = new QWidget(parent);
    section->setObjectName(u"todaySection"_s);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(themedLabel(u"Oggi"_s, AppTheme::font(TextStyle::title), AppTheme::textDark, section));
    column->addWidget(wrappedLabel(u"Registra rapidamente pappa, ninna e bisognini."_s,
                                   AppTheme::font(TextStyle::body), AppTheme::textGrey, section));

    m_needsRow = new ChildNeedsRow(m_context, m_childId, section);
    column->addWidget(m_needsRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_presence = outlinedButton(MaterialIcons::how_to_reg, u"Presenza"_s, u"presenceButton"_s, section);
    connect(m_presence, &QPushButton::clicked, this,
            [this] { askAndRecordPresence(m_context, this, m_childId); });
    buttons->addWidget(m_presence, 1);
    m_activity = outlinedButton(MaterialIcons::palette, u"Attività"_s, u"activityButton"_s, section);
    connect(m_activity, &QPushButton::clicked, this,
            [this] { showActivityComposer(m_context, this, m_childId); });
    // Hidden until activities can be written from here.
    m_activity->hide();
    buttons->addWidget(m_activity, 1);
    column->addLayout(buttons);
    return section;
}

QList<DailyEvent> ChildProfileScreen::todaysEntries() const {
    const QDate today = Clock::today();
    QList<DailyEvent> found;
    for (const DailyEvent& entry : m_entries)
        if (entry.date.toLocalTime().date() == today) found.append(entry);
    return found;
}

void ChildProfileScreen::refresh() {
    if (!m_child || !m_content) return;
    const QDate today = Clock::today();
    m_header->setChild(m_child->childInfo, today);
    // The photo is made after the page's body; in tab order it comes right after the back arrow.
    QWidget::setTabOrder(m_back, m_header->portrait());
    if (m_details) m_details->setChild(m_child->childInfo, today);
    // The counters always count today, whatever day the diary shows.
    if (m_needsRow) m_needsRow->setTodaysEntries(todaysEntries());
    if (m_timeline) {
        m_timeline->setEntries(m_entries);
        m_timeline->setBookings(m_bookings);
    }
    if (m_family) m_family->setFamily(*m_child, m_people, m_peopleLoaded);
    scheduleTourCheck();
}

void ChildProfileScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    scheduleTourCheck();
}

void ChildProfileScreen::scheduleTourCheck() {
    if (m_autoStartTutorial && !m_tutorialStarted)
        QTimer::singleShot(0, this, &ChildProfileScreen::maybeStartTutorial);
}

void ChildProfileScreen::maybeStartTutorial() {
    if (m_tutorialStarted || !isVisible()) return;
    const bool onScreen = m_content && m_body && m_body->view() == m_content;
    if (!onScreen || !m_needsRow || !m_activity || !m_timeline || !m_lockerHeader) return;
    m_tutorialStarted = true;
    runDetached(this, startTutorial());
}

QCoro::Task<> ChildProfileScreen::startTutorial() {
    forgetTour();
    m_tour = std::make_unique<TutorialSession>();
    using Side = TourTarget::CardSide;
    QList<TourTarget> targets{
        TourTarget::step(u"oggi"_s, m_needsRow, Side::Below, u"⚡ Azioni Rapide"_s,
                         u"Registra al volo i pasti, il riposino o i cambi pannolino."_s)};
    // A hidden control would end the tour at its step.
    if (m_activity->isVisibleTo(this))
        targets.append(TourTarget::step(
            u"attivita"_s, m_activity, Side::Below, u"🎨 Foto e Attività"_s,
            u"Racconta la giornata! Ora puoi scrivere i dettagli dell'attività e allegare una foto."_s));
    targets.append(TourTarget::step(u"diario"_s, m_timeline->headerRow(), Side::Above, u"📅 Diario di Bordo"_s,
                                    u"Consulta lo storico giornaliero delle attività dell'alunno."_s));
    targets.append(
        TourTarget::step(u"armadietto"_s, m_lockerHeader, Side::Above, u"🎒 Armadietto"_s,
                         u"Scrivi comunicazioni dirette ai genitori (es. 'Mancano pannolini')."_s));
    const QHash<QString, QString> spoken{
        {u"oggi"_s, u"Ecco il profilo individuale! In cima trovi le azioni rapide. Ti basterà un tocco per "
                    "segnare se il bimbo ha mangiato, dormito o se è stato cambiato."_s},
        {u"attivita"_s,
         u"Da questo pulsante puoi registrare un'attività personalizzata. Si aprirà una finestra "
         "dove poter descrivere cos'ha fatto il bimbo, ad esempio 'Pittura con gli acquerelli', e "
         "potrai anche allegare una bellissima foto ricordo compressa automaticamente!"_s},
        {u"diario"_s, u"Subito sotto c'è il Diario di Bordo, dove restano tracciate tutte le attività della "
                      "giornata, comprese le foto, comodamente consultabili dai genitori a casa."_s},
        {u"armadietto"_s,
         u"E per finire l'Armadietto. Da qui puoi lasciare un post-it virtuale ai genitori, ad "
         "esempio se stanno finendo i pannolini. Questo conclude davvero il tour dell'area "
         "Educatore!"_s}};
    co_await m_tour->showTutorial(this, targets, spoken);
}

void ChildProfileScreen::forgetTour() {
    if (!m_tour) return;
    m_tour->stop();
    m_tour.release()->deleteLater();
}
