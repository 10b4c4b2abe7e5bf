/*
 * Builds the families' diary sheet: a day row over an AsyncBody that follows the child's daily
 * event list and rebuilds whenever the day changes. build picks its source by day: the live list
 * when the day lies in the child's list window, otherwise the one-day read kept in m_read. It
 * shows progress until that read matches the day, and an error card when the read failed. Rows
 * live in a SearchableList that build keeps when keepList allows. Day reads run detached and throw
 * their answer away if the sheet is gone or another day is selected by then.
 */
#include "screens/parent/family_diary_sheet.h"

#include "router/router.h"
#include "screens/parent/family_sheet_list.h"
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
#include "widgets/async_body.h"
#include "widgets/day_switch_row.h"
#include "widgets/emoji_explosion.h"
#include "widgets/modal_overlay.h"
#include "widgets/school_ui_components.h"
#include "widgets/searchable_list.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Attendance kinds (presence, absence, early exit, late entry) never appear in the diary list.
bool isAttendanceEntry(EventType type) {
    return type == EventType::presence || type == EventType::absence || type == EventType::earlyExit ||
           type == EventType::lateEntry;
}

// The window is worked out from today at every call, so it moves on if the date changes while the
// sheet is open.
bool inChildListWindow(QDate day) {
    return DateWindow::childList(Clock::today()).contains(day);
}

const QString diaryDayUnread = QStringLiteral("Impossibile caricare il diario di questo giorno.");

} // namespace

FamilyDiarySheet::FamilyDiarySheet(const ScreenContext& context, const ChildProfile& child, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_child(child) {
    setObjectName(u"FamilyDiarySheet"_s);
    SheetScaffold scaffold(this, u"Diario di Bordo"_s, QString(),
                           {.icon = IconData::material(MaterialIcons::menu_book),
                            .iconColour = AppTheme::color(Palette::purple500),
                            .spacing = 12});
    QVBoxLayout* column = scaffold.column();

    m_dayRow = new DaySwitchRow(Clock::today(), this);
    column->addWidget(m_dayRow);
    // The read for a day outside the window is started before the rebuild. A read left over from
    // another day is dropped first, so the new day shows progress at once and not the old day's
    // result.
    connect(m_dayRow, &DaySwitchRow::dayChanged, this, [this] {
        readDayIfNeeded();
        m_body->rebuild();
    });
    column->addWidget(Style::dividerLine(this));

    m_body = new AsyncBody(
        context, supabaseDailyEventsProvider(std::optional<QString>(child.id)),
        [this](const QList<DailyEvent>& entries, QWidget* shown) { return build(entries, shown); },
        familySheetBodyOptions(diaryDayUnread));
    column->addWidget(m_body, 1);
}

// Entries are filtered by child id, by a kind other than attendance and by local calendar day,
// then stable-sorted with the later moment first. For example, moments 09:00, 12:30 and 09:00 come
// out as 12:30 and then the two 09:00 entries in their input order.
QList<DailyEvent> FamilyDiarySheet::entriesOfDay(const QList<DailyEvent>& entries, const QString& childId,
                                                 QDate day) {
    QList<DailyEvent> shown;
    for (const DailyEvent& entry : entries)
        if (entry.childId == childId && !isAttendanceEntry(entry.type) &&
            entry.date.toLocalTime().date() == day)
            shown.append(entry);
    std::stable_sort(shown.begin(), shown.end(),
                     [](const DailyEvent& a, const DailyEvent& b) { return a.date > b.date; });
    return shown;
}

// Cards are collected in the list's item order, looked up by entry id. A row that rowFor does not
// give back as a DiaryEntryCard is skipped, and with no list yet the result is empty.
QList<DiaryEntryCard*> FamilyDiarySheet::cards() const {
    QList<DiaryEntryCard*> found;
    if (!m_list) return found;
    for (const DailyEvent& entry : m_list->items())
        if (auto* card = qobject_cast<DiaryEntryCard*>(m_list->rowFor(entry.id))) found.append(card);
    return found;
}

bool FamilyDiarySheet::isEmptyShown() const {
    return familySheetShows(m_body, u"emptyDiaryLabel"_s);
}

QWidget* FamilyDiarySheet::build(const QList<DailyEvent>& childEntries, QWidget* shown) {
    const QDate day = m_dayRow->day();
    QList<DailyEvent> source = childEntries;
    // A day outside the child's list is read for itself: until it is here, and when it cannot be read, it
    // is no day without entries.
    if (!inChildListWindow(day)) {
        // No read yet, or a read of another day, shows progress; the readDay started on the day
        // change replaces it when it answers.
        if (!m_read || m_read->day != day) return asyncLoadingView();
        // A read with no entries is a failed one. The retry calls readDayIfNeeded, which keeps
        // m_read for this same day, so readDay can see it as a retry and clear it.
        if (!m_read->entries) return new SchoolErrorWidget(diaryDayUnread, [this] { readDayIfNeeded(); });
        source = *m_read->entries;
    }
    const QList<DailyEvent> shownEntries = entriesOfDay(source, m_child.id, day);
    // keepList decides whether the list already shown can take these entries; if it can, the shown
    // widget is returned and no new list is built.
    if (keepList(m_list, shown, shownEntries)) return shown;
    m_list = new SearchableList<DailyEvent>(
        {.id = [](const DailyEvent& entry) { return entry.id; },
         .makeRow = [this](const DailyEvent& entry) { return card(entry); },
         .look = {.empty = [] {
             return centredNote(u"Nessun aggiornamento nel diario in questa data."_s, u"emptyDiaryLabel"_s,
                                TextStyle::body, true);
         }}});
    m_list->setItems(shownEntries);
    return familySheetList(u"diaryEntries"_s, m_list);
}

// A tap on the card may release emojis. The media button, when the card has one, opens the gallery
// in a detached task on its own copy of the entry's assets.
DiaryEntryCard* FamilyDiarySheet::card(const DailyEvent& entry) {
    auto* card = new DiaryEntryCard(entry, DiaryEntryCard::Reader::family);
    connect(card, &PremiumCard::clicked, this, [this, entry] { celebrate(entry); });
    if (card->mediaButton())
        connect(card->mediaButton(), &QPushButton::clicked, this,
                [this, assets = entry.mediaAssets] { runDetached(this, openGallery(assets)); });
    return card;
}

void FamilyDiarySheet::readDayIfNeeded() {
    const QDate day = m_dayRow->day();
    // Only a read of another day is dropped; a read of this same day is kept so that readDay can
    // recognise a retry.
    if (m_read && m_read->day != day) m_read.reset();
    // Days inside the window come from the live list and start no read.
    if (!inChildListWindow(day)) runDetached(this, readDay(day));
}

QCoro::Task<> FamilyDiarySheet::readDay(QDate day) {
    QPointer<FamilyDiarySheet> self(this);
    state::ProviderContainer& container = m_context.container();
    const QString childId = m_child.id;
    // A retry shows the progress circle again until its answer.
    if (m_read && m_read->day == day && !m_read->entries) {
        m_read.reset();
        m_body->rebuild();
    }
    // The read starts with no entries, and it stays that way when no school is signed in or an
    // exception is caught, so build then shows the error card.
    DayRead read{day, std::nullopt};
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        // Checked after every await: the sheet may have been destroyed or the day changed
        // meanwhile, and a late answer must not overwrite the read of the day on screen.
        if (!self || m_dayRow->day() != day) co_return;
        if (school) {
            const SupabaseDataService service = container.read(supabaseDataServiceProvider);
            read.entries = co_await service.getDailyEvents(school->schoolId, childId, DateWindow::day(day));
        }
    } catch (const std::exception& error) {
        logError(u"Diario del giorno non letto: "_s, error);
    }
    if (!self || m_dayRow->day() != day) co_return;
    m_read = std::move(read);
    m_body->rebuild();
}

void FamilyDiarySheet::celebrate(const DailyEvent& entry) {
    // Only entries for which familyBurst returns a burst release emojis; a tap on any other entry
    // does nothing.
    if (const std::optional<diaryEntry::Burst> burst = diaryEntry::familyBurst(entry))
        EmojiExplosion::show(this, burst->emoji, burst->count);
}

QCoro::Task<> FamilyDiarySheet::openGallery(QList<MediaAsset> assets) {
    Router* router = m_context.router();
    // Without a router no gallery opens and the layer is left as it is.
    if (!router) co_return;
    // The gallery is a page beneath the sheet's layer: the layer steps aside until the gallery is closed.
    QPointer<ModalOverlay> layer = ModalOverlay::of(this);
    if (layer) layer->hide();
    co_await AttachmentGalleryScreen::push(*router, std::move(assets), 0);
    // The layer comes back only if it still exists and is not closing, so a sheet closed while the
    // gallery was open stays closed.
    if (layer && !layer->isClosing()) {
        layer->show();
        layer->raise();
    }
}
