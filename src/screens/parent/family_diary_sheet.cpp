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
#include "widgets/day_switch_row.h"
#include "widgets/emoji_explosion.h"
#include "widgets/listen_value.h"
#include "widgets/modal_overlay.h"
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

bool isAttendanceEntry(EventType type) {
    return type == EventType::presence || type == EventType::absence || type == EventType::earlyExit ||
           type == EventType::lateEntry;
}

bool inChildListWindow(QDate day) {
    return DateWindow::childList(Clock::today()).contains(day);
}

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
    connect(m_dayRow, &DaySwitchRow::dayChanged, this, [this] {
        readDayIfNeeded();
        refresh();
    });
    column->addWidget(Style::dividerLine(this));

    QFont italic = AppTheme::font(TextStyle::body);
    italic.setItalic(true);
    m_empty = wrappedLabel(u"Nessun aggiornamento nel diario in questa data."_s, italic, AppTheme::textGrey);
    m_empty->setObjectName(u"emptyDiaryLabel"_s);
    m_list =
        new SearchableList<DailyEvent>({.id = [](const DailyEvent& entry) { return entry.id; },
                                        .makeRow = [this](const DailyEvent& entry) { return card(entry); }});
    addFamilySheetList(column, this, u"diaryEntries"_s, m_list, m_empty);

    listenValue(context.container(), supabaseDailyEventsProvider(std::optional<QString>(child.id)), this,
                &FamilyDiarySheet::setEntries);
    refresh();
}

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

QList<DiaryEntryCard*> FamilyDiarySheet::cards() const {
    QList<DiaryEntryCard*> found;
    for (const DailyEvent& entry : m_list->items())
        if (auto* card = qobject_cast<DiaryEntryCard*>(m_list->rowFor(entry.id))) found.append(card);
    return found;
}

bool FamilyDiarySheet::isEmptyShown() const {
    return !m_empty->isHidden();
}

void FamilyDiarySheet::setEntries(const QList<DailyEvent>& entries) {
    m_entries = entries;
    refresh();
}

void FamilyDiarySheet::refresh() {
    const QDate day = m_dayRow->day();
    QList<DailyEvent> source;
    if (inChildListWindow(day))
        source = m_entries;
    else if (m_read && m_read->first == day)
        source = m_read->second;
    const QList<DailyEvent> shown = entriesOfDay(source, m_child.id, day);
    m_list->setItems(shown);
    m_empty->setVisible(shown.isEmpty());
}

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
    if (m_read && m_read->first != day) m_read.reset();
    if (!inChildListWindow(day)) runDetached(this, readDay(day));
}

QCoro::Task<> FamilyDiarySheet::readDay(QDate day) {
    QPointer<FamilyDiarySheet> self(this);
    state::ProviderContainer& container = m_context.container();
    const QString childId = m_child.id;
    QList<DailyEvent> entries;
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (!self || m_dayRow->day() != day || !school) co_return;
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        entries = co_await service.getDailyEvents(school->schoolId, childId, DateWindow::day(day));
    } catch (const std::exception& error) {
        // Shown as a day without entries, as a list that never loaded.
        logError(u"Diario del giorno non letto: "_s, error);
    }
    if (!self || m_dayRow->day() != day) co_return;
    m_read = std::make_pair(day, entries);
    refresh();
}

void FamilyDiarySheet::celebrate(const DailyEvent& entry) {
    if (const std::optional<diary_entry::Burst> burst = diary_entry::familyBurst(entry))
        EmojiExplosion::show(this, burst->emoji, burst->count);
}

QCoro::Task<> FamilyDiarySheet::openGallery(QList<MediaAsset> assets) {
    Router* router = m_context.router();
    if (!router) co_return;
    // The gallery is a page beneath the sheet's layer: the layer steps aside until the gallery is closed.
    QPointer<ModalOverlay> layer = ModalOverlay::of(this);
    if (layer) layer->hide();
    co_await AttachmentGalleryScreen::push(*router, std::move(assets), 0);
    if (layer && !layer->isClosing()) {
        layer->show();
        layer->raise();
    }
}
