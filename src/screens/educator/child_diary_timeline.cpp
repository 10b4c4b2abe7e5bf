/*
 * Shows one child's diary for a selected calendar day from one of two sources. The first is the
 * page-wide lists given through setEntries and setBookings. The second, for days outside the
 * windows those lists cover, is a one-off read kept in m_read. Every change of day, list or read
 * ends in refresh, which rebuilds the entries, the lunch card and the empty label from whichever
 * source covers the day. Reads run as detached coroutines that drop their result when the widget
 * is gone or the day has moved on.
 */
#include "screens/educator/child_diary_timeline.h"

#include "router/router.h"
#include "screens/educator/child_activity_hooks.h"
#include "screens/shared/diary/diary_entry_card.h"
#include "screens/shared/gallery/attachment_gallery_screen.h"
#include "services/providers/diary_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/date_window.h"
#include "services/rules/diary_entry_formats.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/box_layouts.h"
#include "widgets/day_switch_row.h"
#include "widgets/emoji_explosion.h"
#include "widgets/error_handler.h"
#include "widgets/list_tile.h"
#include "widgets/premium_card.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Only these four attendance kinds are left out of the timeline; every other type passes.
bool isAttendance(EventType type) {
    return type == EventType::presence || type == EventType::absence || type == EventType::earlyExit ||
           type == EventType::lateEntry;
}

bool inChildList(QDate day) {
    return DateWindow::childList(Clock::today()).contains(day);
}

bool inSchoolLists(QDate day) {
    return DateWindow::schoolLists(Clock::today()).contains(day);
}

QWidget* lunchCard(QWidget* parent) {
    auto* card = new ListTile(u"Pranzo Prenotato"_s,
                              {u"La famiglia ha prenotato il pasto per questa giornata."_s}, parent);
    card->setObjectName(u"lunchCard"_s);
    card->setFillColor(AppTheme::color(Palette::orange50));
    card->setLeading(new UniversalIcon(IconData::emoji(u"🍱"_s), std::nullopt, 30));
    card->titleLabel()->setObjectName(u"lunchTitleLabel"_s);
    Style::textColour(card->titleLabel(), AppTheme::color(Palette::orange500));
    card->subtitleLabels().constFirst()->setFont(AppTheme::font(TextStyle::body));
    return card;
}

} // namespace

ChildDiaryTimeline::ChildDiaryTimeline(const ScreenContext& context, const QString& childId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_childId(childId)
    , m_day(Clock::today()) {
    setObjectName(u"childDiaryTimeline"_s);
    auto* column = columnLayout(this, 12);

    m_header = new QWidget(this);
    m_header->setObjectName(u"diaryHeaderRow"_s);
    auto* header = rowLayout(m_header, 4);
    header->addWidget(
        themedLabel(u"Diario di Bordo"_s, AppTheme::font(TextStyle::title), AppTheme::textDark, m_header), 1);
    m_daySwitch = new DaySwitchRow(
        m_day, m_header, {.text = TextStyle::body, .chevronSize = 24, .compact = true}, u"dd MMM"_s);
    header->addWidget(m_daySwitch);
    column->addWidget(m_header);
    // The switcher reports an absolute day, which is turned into a day delta so every change goes
    // through stepDay and its read-if-needed check.
    connect(m_daySwitch, &DaySwitchRow::dayChanged, this, [this](QDate day) { stepDay(m_day.daysTo(day)); });

    m_lunch = lunchCard(this);
    column->addWidget(m_lunch);
    m_list =
        new SearchableList<DailyEvent>({.id = [](const DailyEvent& entry) { return entry.id; },
                                        .makeRow = [this](const DailyEvent& entry) { return card(entry); }},
                                       this);
    column->addWidget(m_list);
    m_empty = themedLabel(u"Nessun evento in questa data."_s, AppTheme::font(TextStyle::body),
                          AppTheme::textGrey, this);
    m_empty->setObjectName(u"emptyDiaryLabel"_s);
    column->addWidget(m_empty);
    // This runs before any list is set, so the widget first shows only the empty label.
    refresh();
}

QList<DailyEvent> ChildDiaryTimeline::entriesOfDay(const QList<DailyEvent>& entries, QDate day) {
    QList<DailyEvent> shown;
    for (const DailyEvent& entry : entries)
        if (!isAttendance(entry.type) && entry.date.toLocalTime().date() == day) shown.append(entry);
    return shown;
}

void ChildDiaryTimeline::setEntries(const QList<DailyEvent>& entries) {
    m_entries = entries;
    refresh();
}

void ChildDiaryTimeline::setBookings(const QList<LunchBooking>& bookings) {
    m_bookings = bookings;
    refresh();
}

void ChildDiaryTimeline::stepDay(int days) {
    // Calendar days, not 24-hour steps: a clock-change night neither skips nor repeats a day.
    m_day = m_day.addDays(days);
    readDayIfNeeded();
    refresh();
}

// Decides each part on its own: entries are read only outside the child window and bookings only
// outside the school window. A day inside both reads nothing and shows the lists.
void ChildDiaryTimeline::readDayIfNeeded() {
    const bool entries = !inChildList(m_day);
    const bool bookings = !inSchoolLists(m_day);
    // Read again for the same day (after a delete), the day keeps what it shows until the answer.
    if (m_read && m_read->day != m_day) m_read.reset();
    if (entries || bookings) runDetached(this, readDay(m_day, entries, bookings));
}

// It goes through readDayIfNeeded, which for such a day also refetches the bookings when they lie
// outside the school window.
void ChildDiaryTimeline::readDayAgain() {
    // A day read for itself is not in the list that reloads.
    if (m_read && m_read->day == m_day && m_read->entries) readDayIfNeeded();
}

QString ChildDiaryTimeline::dayText() const {
    return m_daySwitch->dayText();
}

bool ChildDiaryTimeline::isLunchShown() const {
    return !m_lunch->isHidden();
}

// Collects the shown cards in list order by looking up each item's row by id; rows that are not a
// DiaryEntryCard are skipped.
QList<DiaryEntryCard*> ChildDiaryTimeline::cards() const {
    QList<DiaryEntryCard*> found;
    for (const DailyEvent& entry : m_list->items())
        if (auto* card = qobject_cast<DiaryEntryCard*>(m_list->rowFor(entry.id))) found.append(card);
    return found;
}

// The page's list wins inside the child window. Otherwise only a finished read of this exact day
// that holds entries counts, and anything else shows no entries.
QList<DailyEvent> ChildDiaryTimeline::entriesOfSelectedDay() const {
    if (inChildList(m_day)) return entriesOfDay(m_entries, m_day);
    if (!m_read || m_read->day != m_day || !m_read->entries) return {};
    return entriesOfDay(*m_read->entries, m_day);
}

// Picks its source the same way as the entries, but with the school window. A booking matches on
// both the child id and the calendar day.
bool ChildDiaryTimeline::lunchBooked() const {
    QList<LunchBooking> bookings;
    if (inSchoolLists(m_day))
        bookings = m_bookings;
    else if (m_read && m_read->day == m_day && m_read->bookings)
        bookings = *m_read->bookings;
    for (const LunchBooking& booking : bookings)
        if (booking.childId == m_childId && booking.date.date() == m_day) return true;
    return false;
}

// The list shows only with entries and the lunch card only with a booking. The empty label shows
// only when both are absent, so a day with a booking and no entries shows just the lunch card.
void ChildDiaryTimeline::refresh() {
    m_daySwitch->setDay(m_day);
    const QList<DailyEvent> shown = entriesOfSelectedDay();
    m_list->setItems(shown);
    m_list->setVisible(!shown.isEmpty());
    const bool lunch = lunchBooked();
    m_lunch->setVisible(lunch);
    m_empty->setVisible(shown.isEmpty() && !lunch);
}

DiaryEntryCard* ChildDiaryTimeline::card(const DailyEvent& entry) {
    // The handlers capture the entry by value, so they act on the entry as it was when the row was
    // built.
    auto* card = new DiaryEntryCard(entry, DiaryEntryCard::Reader::staff);
    connect(card, &PremiumCard::clicked, this, [this, entry] { act(entry); });
    connect(card, &PremiumCard::longPressed, this,
            [this, entry] { runDetached(this, confirmDelete(entry)); });
    if (card->mediaButton())
        connect(card->mediaButton(), &QPushButton::clicked, this,
                [this, assets = entry.mediaAssets] { runDetached(this, openGallery(assets)); });
    return card;
}

// Activities open the attachments sheet. The callback checks a QPointer because it may run after
// this widget is destroyed. Other kinds release emojis only when burstCount gives a count.
void ChildDiaryTimeline::act(const DailyEvent& entry) {
    if (entry.type == EventType::activity) {
        QPointer<ChildDiaryTimeline> self(this);
        showAddAttachmentsSheet(m_context, this, entry, [self] {
            if (self) self->readDayAgain();
        });
        return;
    }
    if (const std::optional<int> count = diaryEntry::burstCount(entry))
        EmojiExplosion::show(this, diaryEntry::kindEmoji(entry.type), *count);
}

// Fetches the school, then the entries, then the bookings. After each await it checks that the
// widget still exists and the day has not changed, and a stale result is discarded rather than
// shown.
QCoro::Task<> ChildDiaryTimeline::readDay(QDate day, bool entries, bool bookings) {
    QPointer<ChildDiaryTimeline> self(this);
    state::ProviderContainer& container = m_context.container();
    const QString childId = m_childId;
    const DateWindow window = DateWindow::day(day);
    DayRead read{day, std::nullopt, std::nullopt};
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        // With nobody signed in, it ends without storing anything, so the day stays as it was.
        if (!self || m_day != day || !school) co_return;
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        const QString schoolId = school->schoolId;
        if (entries) read.entries = co_await service.getDailyEvents(schoolId, childId, window);
        if (!self || m_day != day) co_return;
        if (bookings) read.bookings = co_await service.getLunchBookings(schoolId, window);
    } catch (const std::exception& error) {
        // What could not be read shows as a day without it, as a list that never loaded; no error text.
        logError(u"Diario del giorno non letto: "_s, error);
    }
    // Even after an error, the partial read is stored: for example, entries fetched and bookings
    // failed keeps the entries and shows no lunch.
    if (!self || m_day != day) co_return;
    m_read = std::move(read);
    refresh();
}

// Deletes by id only after the user confirms. Invalidating the child's diary provider reloads the
// page-wide list, and readDayAgain covers a day that was read for itself.
QCoro::Task<> ChildDiaryTimeline::confirmDelete(DailyEvent entry) {
    QPointer<ChildDiaryTimeline> self(this);
    state::ProviderContainer& container = m_context.container();
    const QString childId = m_childId;
    ConfirmDialogOptions question;
    question.title = u"Elimina Evento"_s;
    question.text = u"Sei sicuro di voler eliminare questo evento registrato?"_s;
    question.confirmLabel = u"Elimina"_s;
    question.titleIcon = MaterialIcons::delete_;
    auto asking = AppUI::showConfirmDialog(this, std::move(question));
    const bool confirmed = co_await std::move(asking);
    if (!self || !confirmed) co_return;
    try {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        const QString id = entry.id;
        co_await service.deleteDailyEvent(id);
        container.invalidate(supabaseDailyEventsProvider(std::optional<QString>(childId)));
        if (self) readDayAgain();
        if (self && isVisible()) Snackbar::show(this, u"Evento eliminato con successo!"_s);
    } catch (const std::exception& error) {
        if (self && isVisible()) Snackbar::show(this, ErrorHandler::getMessage(error), SnackbarKind::Error);
    }
}

// Without a router nothing opens; otherwise the gallery starts at the first asset.
QCoro::Task<> ChildDiaryTimeline::openGallery(QList<MediaAsset> assets) {
    Router* router = m_context.router();
    if (!router) co_return;
    co_await AttachmentGalleryScreen::push(*router, std::move(assets), 0);
}
