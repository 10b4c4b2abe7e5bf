/*
 * Inserts diary entries for the signed-in educator and reports the outcome on the page. Each
 * insert path here runs through insertTelling. It reuses the id and moment of an unanswered
 * identical press, runs insertAsSignedInUser and records the answer. It then classes the result as
 * stored, not stored, or beaten by a paired write on another device. Callers such as
 * addCustomEvent then invalidate the diary provider, close the sheet and show a snackbar, each
 * only while those widgets still exist.
 */
#include "screens/educator/child_diary_writes.h"

#include "services/data/guarded_write.h"
#include "services/data/unanswered_presses.h"
#include "services/providers/diary_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "utils/clock.h"
#include "widgets/app_ui.h"
#include "widgets/error_handler.h"
#include "widgets/snackbar.h"

#include <QStringList>
#include <QWidget>
#include <exception>

using namespace Qt::StringLiterals;

namespace diary_writes {

namespace {

constexpr int recordedDurationMs = 2000;

// Reads the provider's current value without waiting. A diary not yet loaded, or failed, gives an
// empty list, and napSeen then finds no start and no sleep entry.
QList<DailyEvent> loadedDiary(state::ProviderContainer& container, const QString& childId) {
    const auto diary = container.read(supabaseDailyEventsProvider(std::optional<QString>(childId)));
    return diary.hasValue() ? diary.value() : QList<DailyEvent>{};
}

void closeSheet(const QPointer<QWidget>& sheet) {
    // A sheet that has already closed leaves a null QPointer and is skipped.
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

// Sets the author from the signed-in profile, replacing whatever the entry carried, then picks one
// of three backend calls by pairing kind.
QCoro::Task<bool> insertAsSignedInUser(ScreenContext context, DailyEvent entry, Pairing pairing) {
    state::ProviderContainer& container = context.container();
    const std::optional<SignedInSchool> school = co_await signedInSchool(container);
    if (!school) co_return false;
    entry.authorId = school->profileId;
    const SupabaseDataService data = container.read(supabaseDataServiceProvider);
    // Each call made into a local before it is awaited (GCC 12 and temporaries of a co_await expression).
    const QString schoolId = school->schoolId;
    // The closes call takes a plain id and falls back to an empty string when none is set, while
    // the follows call passes the optional through unchanged.
    QCoro::Task<> writing = pairing.kind == Pairing::Kind::closes
                                ? data.closeDailyEvent(schoolId, pairing.id.value_or(QString()), entry)
                            : pairing.kind == Pairing::Kind::follows
                                ? data.insertDailyEventAfter(schoolId, pairing.id, entry)
                                : data.insertDailyEvent(schoolId, entry);
    co_await std::move(writing);
    co_return true;
}

namespace {

enum class Stored { yes, no, pairedMeanwhile };

// Entries whose send got no answer, by what was pressed: the same entry pressed again the same day is
// sent under the same id and moment and is stored once.
UnansweredPresses<DailyEvent>& unansweredEntries() {
    static UnansweredPresses<DailyEvent> entries;
    return entries;
}

// The key that recognises the same press joins child, kind number, title and description with the
// 0x1f unit separator, so field boundaries cannot blur: title "ab" with description "c" differs
// from "a" with "bc".
QString pressedContent(const DailyEvent& entry) {
    const QString kind = QString::number(static_cast<int>(entry.type));
    return QStringList{entry.childId.value_or(QString()), kind, entry.title, entry.description}.join(
        QChar(0x1f));
}

// The predicate limits reuse to a kept entry dated on the same calendar day.
DailyEvent asFirstSent(const DailyEvent& entry) {
    return unansweredEntries().asFirstSent(pressedContent(entry), entry, [&entry](const DailyEvent& kept) {
        return kept.date.date() == entry.date.date();
    });
}

void rememberAnswer(const DailyEvent& entry, std::exception_ptr failure) {
    unansweredEntries().rememberAnswer(pressedContent(entry), entry, failure);
}

QCoro::Task<Stored> insertTelling(ScreenContext context, QPointer<QWidget> page, DailyEvent pressed,
                                  Pairing pairing) {
    const DailyEvent entry = asFirstSent(pressed);
    std::exception_ptr refusal;
    bool paired = false;
    try {
        auto inserting = insertAsSignedInUser(context, entry, pairing);
        const bool stored = co_await std::move(inserting);
        // The answer is remembered as success even when nobody was signed in, before the red
        // message.
        rememberAnswer(entry, nullptr);
        if (stored) co_return Stored::yes;
        showNoProfile(page);
        co_return Stored::no;
    } catch (const std::exception& error) {
        refusal = std::current_exception();
        // Only a paired write whose error isChangedMeanwhile recognises counts as lost to another
        // device; an unpaired write with the same error is shown as an ordinary error.
        paired = pairing.kind != Pairing::Kind::none && isChangedMeanwhile(error);
    } catch (...) {
        // Non-standard exceptions are captured too and always take the ordinary error path.
        refusal = std::current_exception();
    }
    rememberAnswer(entry, refusal);
    if (!paired) {
        ErrorHandler::showError(page, refusal);
        co_return Stored::no;
    }
    // Recorded meanwhile on another PC: the diary shows it once reloaded.
    context.container().invalidate(supabaseDailyEventsProvider(entry.childId));
    if (isShown(page)) Snackbar::show(page, pairing.refused, SnackbarKind::Error);
    co_return Stored::pairedMeanwhile;
}

} // namespace

QCoro::Task<bool> insertReporting(ScreenContext context, QPointer<QWidget> page, DailyEvent entry,
                                  Pairing pairing) {
    // Folds the three outcomes into stored or not; a pairing lost to another device counts as not
    // stored.
    auto inserting = insertTelling(context, page, entry, pairing);
    co_return co_await std::move(inserting) == Stored::yes;
}

void showRecorded(QWidget* page, EventType kind, const QString& description) {
    if (!page) return;
    const SnackbarLook look{.background = EventTypeExtension::color(kind),
                            .emoji = diaryEntry::kindEmoji(kind),
                            .boldText = true};
    Snackbar::show(page, u"Registrato: "_s + description + u'!', look, recordedDurationMs);
}

QCoro::Task<bool> addCustomEvent(ScreenContext context, QPointer<QWidget> page, QString childId,
                                 EventType kind, QString title, QString description, QPointer<QWidget> sheet,
                                 Pairing pairing) {
    // Dated with Clock::now(); the author is filled in later by insertAsSignedInUser.
    const DailyEvent entry = diaryEntry::newEntry(kind, title, description, childId, QString(), Clock::now());
    auto inserting = insertTelling(context, page, entry, pairing);
    const Stored stored = co_await std::move(inserting);
    // Recorded meanwhile elsewhere, the sheet closes too: a second press would be decided on a diary
    // the user has not seen yet.
    if (stored == Stored::pairedMeanwhile) closeSheet(sheet);
    if (stored != Stored::yes) co_return false;
    context.container().invalidate(supabaseDailyEventsProvider(std::optional<QString>(childId)));
    closeSheet(sheet);
    if (isShown(page)) showRecorded(page, kind, description);
    co_return true;
}

// Reads the already loaded diary synchronously, so the result matches what the page showed at the
// press.
NapSeen napSeen(ScreenContext context, QString childId) {
    const QList<DailyEvent> diary = loadedDiary(context.container(), childId);
    const QDate today = Clock::today();
    return {diaryEntry::todaysNapStart(diary, today),
            diaryEntry::newestOfKind(diary, EventType::sleep, today)};
}

QCoro::Task<> recordNapEnd(ScreenContext context, QPointer<QWidget> page, QString childId, QTime end,
                           NapSeen seen, QPointer<QWidget> sheet) {
    // Without an open start, the wake-up follows today's newest sleep entry, or none. With a
    // start, the new entry closes that start by its id.
    if (!seen.start) {
        // Arguments built before the await (GCC 12 and temporaries of a co_await expression).
        const QString wokeUp = diaryEntry::wokeUpDescription(end);
        const Pairing after{Pairing::Kind::follows, seen.newestSleep,
                            u"La ninna è stata registrata nel frattempo da un altro dispositivo: il diario è "
                            u"stato aggiornato."_s};
        auto writing =
            addCustomEvent(context, page, childId, EventType::sleep, u"Ninna"_s, wokeUp, sheet, after);
        co_await std::move(writing);
        co_return;
    }
    const QString description = diaryEntry::napEndDescription(diaryEntry::napStartText(*seen.start), end);
    const Pairing closing{
        Pairing::Kind::closes, seen.start->id,
        u"La ninna era già stata chiusa da un altro dispositivo: il diario è stato aggiornato."_s};
    auto writing =
        addCustomEvent(context, page, childId, EventType::sleep, u"Ninna"_s, description, sheet, closing);
    co_await std::move(writing);
}

QCoro::Task<> applyMealPhasesEvent(ScreenContext context, QPointer<QWidget> page, QString childId,
                                   diaryEntry::MealPhases phases) {
    // An empty description for the chosen phases means nothing was chosen, so nothing is written.
    if (diaryEntry::mealDescription(phases).isEmpty()) co_return;
    const DailyEvent meal = diaryEntry::newMealEntry(phases, childId, QString(), Clock::now());
    auto inserting = insertReporting(context, page, meal);
    if (!co_await std::move(inserting)) co_return;
    // The whole provider family is invalidated here, not just this child's entry, so every diary
    // list reloads.
    context.container().invalidate(supabaseDailyEventsProvider);
    if (isShown(page)) Snackbar::show(page, u"Pasto registrato con successo."_s);
}

} // namespace diary_writes
