/*
 * Decides between an entry and an exit from the newest presence entry of today in the child's
 * diary as currently loaded, then asks with the matching wording and colour. It writes the
 * opposite movement through diary_writes::insertReporting, paired with that newest entry's id so
 * the write applies only while that entry is still the newest. A stored entry invalidates the
 * child's diary provider and, on a shown page, brings a success snackbar. askAndRecordPresence
 * runs the same coroutine detached on the page.
 */
#include "screens/educator/presence_dialog.h"

#include "screens/educator/child_diary_writes.h"
#include "services/providers/diary_providers.h"
#include "services/rules/child_presence.h"
#include "services/rules/diary_entry_formats.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/snackbar.h"

#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

struct Question {
    QString title;
    QString text;
    QString confirm;
    QColor colour;
};

// A present child is asked about an exit in orange; an absent one about an entry in green.
Question questionFor(bool present) {
    if (present)
        return {u"Registra Uscita"_s, u"Il bambino è attualmente PRESENTE.\nVuoi registrare la sua uscita?"_s,
                u"Conferma Uscita"_s, AppTheme::color(Palette::orange500)};
    return {u"Registra Ingresso"_s, u"Il bambino è attualmente ASSENTE.\nVuoi registrare il suo ingresso?"_s,
            u"Conferma Ingresso"_s, AppTheme::color(Palette::green500)};
}

} // namespace

QCoro::Task<> recordPresence(ScreenContext context, QPointer<QWidget> page, QString childId) {
    // Decided on the list as it is now: an entry written elsewhere counts once the list has reloaded.
    const auto diary = context.container().read(supabaseDailyEventsProvider(std::optional<QString>(childId)));
    // A diary without a value yet counts as no entries, so the child is taken as absent and the
    // question is for an entry.
    const QList<DailyEvent> entries = diary.hasValue() ? diary.value() : QList<DailyEvent>{};
    const std::optional<DailyEvent> newest = presence::newestPresenceEntry(entries, childId, Clock::today());
    // Present only when today's newest presence entry exists and its title means an entry; none,
    // or an exit as the newest, means absent.
    const bool present = newest && presence::titleMeansEntry(newest->title);
    const Question question = questionFor(present);
    // Stored only while that entry is still the child's newest: the same movement recorded meanwhile on
    // another PC is not written twice.
    const diary_writes::Pairing after{
        diary_writes::Pairing::Kind::follows, newest ? std::optional<QString>(newest->id) : std::nullopt,
        u"La presenza è stata registrata nel frattempo da un altro dispositivo: il diario è stato aggiornato."_s};

    auto asking = AppUI::showConfirmDialog(page, {.title = question.title,
                                                  .text = question.text,
                                                  .confirmLabel = question.confirm,
                                                  .destructive = false,
                                                  .confirmColour = question.colour});
    const bool confirmed = co_await std::move(asking);
    if (!confirmed) co_return;

    const QString movement = present ? u"Uscita"_s : u"Ingresso"_s;
    const DailyEvent entry =
        diaryEntry::newEntry(EventType::presence, diaryEntry::presenceTitle(!present),
                             diaryEntry::presenceDescription(), childId, QString(), Clock::now());
    auto inserting = diary_writes::insertReporting(context, page, entry, after);
    // A false result ends here, without reloading the diary or showing the success message.
    if (!co_await std::move(inserting)) co_return;
    context.container().invalidate(supabaseDailyEventsProvider(std::optional<QString>(childId)));
    if (diary_writes::isShown(page)) Snackbar::show(page, movement + u" registrato con successo!"_s);
}

void askAndRecordPresence(const ScreenContext& context, QWidget* page, const QString& childId) {
    // A null page starts nothing, since the task is run detached on the page.
    if (!page) return;
    runDetached(page, recordPresence(context, QPointer<QWidget>(page), childId));
}
