#include "screens/educator/child_diary_writes.h"

#include "services/providers/diary_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "utils/clock.h"
#include "widgets/app_ui.h"
#include "widgets/error_handler.h"
#include "widgets/snackbar.h"

#include <QWidget>
#include <exception>

using namespace Qt::StringLiterals;

namespace diary_writes {

namespace {

constexpr int recordedDurationMs = 2000;

QList<DailyEvent> loadedDiary(state::ProviderContainer& container, const QString& childId) {
    const auto diary = container.read(supabaseDailyEventsProvider(std::optional<QString>(childId)));
    return diary.hasValue() ? diary.value() : QList<DailyEvent>{};
}

void closeSheet(const QPointer<QWidget>& sheet) {
    if (sheet) ModalOverlay::closeWith(sheet, true);
}

} // namespace

QString noProfileMessage() {
    return u"Profilo non disponibile: accedi di nuovo."_s;
}

void showNoProfile(QWidget* page) {
    if (page && page->isVisible()) Snackbar::show(page, noProfileMessage(), SnackbarKind::Error);
}

bool isShown(const QPointer<QWidget>& page) {
    return page && page->isVisible();
}

QCoro::Task<bool> insertAsSignedInUser(ScreenContext context, DailyEvent entry) {
    state::ProviderContainer& container = context.container();
    const std::optional<SignedInSchool> school = co_await signedInSchool(container);
    if (!school) co_return false;
    entry.authorId = school->profileId;
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    co_await data.insertDailyEvent(school->schoolId, entry);
    co_return true;
}

QCoro::Task<bool> insertReporting(ScreenContext context, QPointer<QWidget> page, DailyEvent entry) {
    try {
        auto inserting = insertAsSignedInUser(context, entry);
        if (co_await std::move(inserting)) co_return true;
        showNoProfile(page);
    } catch (...) {
        ErrorHandler::showError(page, std::current_exception());
    }
    co_return false;
}

void showRecorded(QWidget* page, EventType kind, const QString& description) {
    if (!page) return;
    const SnackbarLook look{.background = EventTypeExtension::color(kind),
                            .emoji = diaryEntry::kindEmoji(kind),
                            .boldText = true};
    Snackbar::show(page, u"Registrato: "_s + description + u'!', look, recordedDurationMs);
}

QCoro::Task<bool> addCustomEvent(ScreenContext context, QPointer<QWidget> page, QString childId,
                                 EventType kind, QString title, QString description,
                                 QPointer<QWidget> sheet) {
    const DailyEvent entry = diaryEntry::newEntry(kind, title, description, childId, QString(), Clock::now());
    auto inserting = insertReporting(context, page, entry);
    if (!co_await std::move(inserting)) co_return false;
    context.container().invalidate(supabaseDailyEventsProvider(std::optional<QString>(childId)));
    closeSheet(sheet);
    if (isShown(page)) showRecorded(page, kind, description);
    co_return true;
}

QCoro::Task<> recordNapEnd(ScreenContext context, QPointer<QWidget> page, QString childId, QTime end,
                           QPointer<QWidget> sheet) {
    state::ProviderContainer& container = context.container();
    const std::optional<DailyEvent> start =
        diaryEntry::todaysNapStart(loadedDiary(container, childId), Clock::today());
    if (!start) {
        // Arguments built before the await (GCC 12 and temporaries of a co_await expression).
        const QString wokeUp = diaryEntry::wokeUpDescription(end);
        auto writing = addCustomEvent(context, page, childId, EventType::sleep, u"Ninna"_s, wokeUp, sheet);
        co_await std::move(writing);
        co_return;
    }
    const QString description = diaryEntry::napEndDescription(diaryEntry::napStartText(*start), end);
    const DailyEvent paired =
        diaryEntry::newEntry(EventType::sleep, u"Ninna"_s, description, childId, QString(), Clock::now());
    auto inserting = insertReporting(context, page, paired);
    if (!co_await std::move(inserting)) co_return;
    std::exception_ptr startKept;
    try {
        const SupabaseDataService data = container.read(supabaseDataServiceProvider);
        auto deleting = data.deleteDailyEvent(start->id);
        co_await std::move(deleting);
    } catch (...) {
        startKept = std::current_exception();
    }
    container.invalidate(supabaseDailyEventsProvider(std::optional<QString>(childId)));
    closeSheet(sheet);
    if (!isShown(page)) co_return;
    showRecorded(page, EventType::sleep, description);
    if (startKept) ErrorHandler::showError(page, startKept, u"L'inizio della ninna è rimasto nel diario: "_s);
}

QCoro::Task<> applyMealPhasesEvent(ScreenContext context, QPointer<QWidget> page, QString childId,
                                   diaryEntry::MealPhases phases) {
    if (diaryEntry::mealDescription(phases).isEmpty()) co_return;
    const DailyEvent meal = diaryEntry::newMealEntry(phases, childId, QString(), Clock::now());
    auto inserting = insertReporting(context, page, meal);
    if (!co_await std::move(inserting)) co_return;
    context.container().invalidate(supabaseDailyEventsProvider);
    if (isShown(page)) Snackbar::show(page, u"Pasto registrato con successo."_s);
}

} // namespace diary_writes
