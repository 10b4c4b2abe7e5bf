/*
 * Each save looks up the signed-in author, has a per-kind callback build one record per child,
 * awaits the single insert, and turns the result into an Outcome. writeEntries and
 * writeLockerNotes differ only in that callback, and writeAll handles every failure. A save with
 * no answer in time is reported as it is. Any other failure re-reads the school's children so the
 * refusal can name the children who left the class, and falls back to the plain error when none
 * are found.
 */
#include "screens/educator/class_bulk_writes.h"

#include "screens/educator/child_diary_writes.h"
#include "services/data/insert_once.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/class_roster.h"
#include "services/rules/diary_entry_formats.h"
#include "services/rules/locker_notes.h"
#include "state/provider_container.h"
#include "supabase/supabase_error.h"
#include "utils/error_log.h"
#include "widgets/error_handler.h"
#include "widgets/snackbar.h"

#include <QWidget>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace class_bulk {

namespace {

// Whom the rows are from; none (said on `page`) without a signed-in profile or when it cannot be read.
QCoro::Task<std::optional<SignedInSchool>> author(ScreenContext context, QPointer<QWidget> page) {
    // The read is started inside the try, so an exception thrown when it starts or while it is
    // awaited lands in the catch below.
    try {
        auto reading = signedInSchool(context.container());
        std::optional<SignedInSchool> school = co_await std::move(reading);
        if (!school) diary_writes::showNoProfile(page);
        co_return school;
    } catch (...) {
        if (diary_writes::isShown(page)) ErrorHandler::showError(page, std::current_exception());
    }
    co_return std::nullopt;
}

// These overloads let writeAll take the child id from either row type it is used with: diary rows
// or bare ids.
QString childIdOf(const ChildRow& row) {
    return row.childId;
}
QString childIdOf(const QString& childId) {
    return childId;
}

// Of `childIds`, those the class holds no more as the backend lets the signed-in educator see it now;
// none when that cannot be read.
QCoro::Task<QStringList> leftTheClass(SupabaseDataService service, QString schoolId, QString classId,
                                      QStringList childIds) {
    // If the re-read fails, it is logged and this list stays empty, so showRefusal falls back to
    // the original error.
    QStringList left;
    try {
        auto reading = service.getChildren(schoolId);
        const QList<ChildProfile> children = co_await std::move(reading);
        // Membership is judged on the fresh list: a ticked id that no longer appears among the
        // class's children counts as having left.
        const QList<ChildProfile> pupils = roster::childrenOfClass(children, classId);
        for (const QString& id : childIds)
            if (std::none_of(pupils.begin(), pupils.end(),
                             [&id](const ChildProfile& c) { return c.id == id; }))
                left.append(id);
    } catch (const std::exception& error) {
        logError(u"Classe non riletta dopo il salvataggio rifiutato: "_s, error);
    }
    co_return left;
}

void showRefusal(const QPointer<QWidget>& page, const Roster& roster, const QStringList& left,
                 std::exception_ptr failure) {
    if (!diary_writes::isShown(page)) return;
    // No leavers means the refusal had another cause or could not be checked, so the raw error is
    // shown.
    if (left.isEmpty()) {
        ErrorHandler::showError(page, failure);
        return;
    }
    // Names come from the pupils as the page listed them. An id not among them adds no name.
    QStringList names;
    for (const QString& id : left)
        for (const ChildProfile& child : roster.pupils)
            if (child.id == id) names.append(child.childInfo.fullName());
    Snackbar::show(page, leftClassMessage(names), SnackbarKind::Error);
}

// Makes every child's record and starts the one write; none when no record can
// be made.
template <typename Row>
using StartWrite = std::function<std::optional<QCoro::Task<>>(const SupabaseDataService&,
                                                              const SignedInSchool&, const QList<Row>&)>;

template <typename Row>
QCoro::Task<Outcome> writeAll(ScreenContext context, QPointer<QWidget> page, Roster roster, QList<Row> rows,
                              StartWrite<Row> start) {
    auto reading = author(context, page);
    const std::optional<SignedInSchool> school = co_await std::move(reading);
    // If the page closed while the author was being read, the save ends with nothing written and
    // no message.
    if (!school || !page) co_return Outcome{};
    const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
    std::optional<QCoro::Task<>> writing = start(service, *school, rows);
    // No task means the callback could not make every record, so no request is sent.
    if (!writing) co_return Outcome{};
    std::exception_ptr failure;
    try {
        co_await std::move(*writing);
    } catch (...) {
        failure = std::current_exception();
    }
    // On success every row is counted: five ticked children give written = 5.
    if (!failure) co_return Outcome{.written = int(rows.size())};
    if (isUnanswered(failure)) {
        // The server is not answering: asking it who left the class would only wait as long again.
        if (diary_writes::isShown(page)) ErrorHandler::showError(page, failure);
        co_return Outcome{.unanswered = true};
    }
    // Nothing was written. The usual cause: a child moved to another class since the page listed it.
    QStringList childIds;
    for (const Row& row : rows)
        childIds.append(childIdOf(row));
    // Ids are collected from the rows actually sent, so only the children of this save are
    // checked.
    auto checking = leftTheClass(service, school->schoolId, roster.classId, childIds);
    const QStringList left = co_await std::move(checking);
    showRefusal(page, roster, left, failure);
    // leftClass is empty when the refusal had another cause or the re-read failed. Written stays
    // empty either way.
    co_return Outcome{.leftClass = left};
}

} // namespace

QString leftClassMessage(const QStringList& names) {
    // With two names it reads "Nulla è stato salvato: X, Y non sono più in questa sezione. …"; a
    // single name takes "non è".
    return u"Nulla è stato salvato: "_s + names.join(u", "_s) +
           (names.size() == 1 ? u" non è più in questa sezione"_s : u" non sono più in questa sezione"_s) +
           u". La selezione è stata aggiornata: salva di nuovo per gli altri bambini."_s;
}

QCoro::Task<Outcome> writeEntries(ScreenContext context, QPointer<QWidget> page, Roster roster,
                                  EventType kind, QString title, QList<ChildRow> rows, QDateTime moment) {
    // The callback captures kind, title and moment by value, so every row of the batch shares them
    // and only the description and child vary.
    return writeAll<ChildRow>(
        std::move(context), std::move(page), std::move(roster), std::move(rows),
        [kind, title, moment](const SupabaseDataService& service, const SignedInSchool& school,
                              const QList<ChildRow>& batch) -> std::optional<QCoro::Task<>> {
            QList<DailyEvent> entries;
            for (const ChildRow& row : batch) {
                DailyEvent entry =
                    diaryEntry::newEntry(kind, title, row.description, row.childId, school.profileId, moment);
                // All rows of one save share `moment`, so this suffix is what keeps their ids
                // apart.
                entry.id += u'_' + row.childId;
                entries.append(std::move(entry));
            }
            return service.insertDailyEvents(school.schoolId, std::move(entries));
        });
}

QCoro::Task<Outcome> writeLockerNotes(ScreenContext context, QPointer<QWidget> page, Roster roster,
                                      QStringList childIds, QString text, QDateTime moment) {
    return writeAll<QString>(std::move(context), std::move(page), std::move(roster), std::move(childIds),
                             [text, moment](const SupabaseDataService& service, const SignedInSchool& school,
                                            const QStringList& batch) -> std::optional<QCoro::Task<>> {
                                 QList<LockerNote> notes;
                                 for (const QString& childId : batch) {
                                     std::optional<LockerNote> note =
                                         locker::newNote(text, childId, school.profileId, moment);
                                     // A single note that cannot be made drops the whole batch,
                                     // and nothing is sent for any child.
                                     if (!note) return std::nullopt;
                                     note->id += u'_' + childId;
                                     notes.append(std::move(*note));
                                 }
                                 return service.insertLockerNotes(school.schoolId, std::move(notes));
                             });
}

} // namespace class_bulk
