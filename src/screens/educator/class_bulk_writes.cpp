#include "screens/educator/class_bulk_writes.h"

#include "screens/educator/child_diary_writes.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/diary_entry_formats.h"
#include "services/rules/locker_notes.h"
#include "state/provider_container.h"
#include "utils/clock.h"
#include "widgets/error_handler.h"

#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace class_bulk {

namespace {

// Whom the rows are from; none (said on `page`) without a signed-in profile or when it cannot be read.
QCoro::Task<std::optional<SignedInSchool>> author(ScreenContext context, QPointer<QWidget> page) {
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

// Makes a child's record, dated now, and starts its write; none when no record can be made.
template <typename Row>
using StartWrite = std::function<std::optional<QCoro::Task<>>(const SupabaseDataService&,
                                                              const SignedInSchool&, const Row&)>;

template <typename Row>
QCoro::Task<std::optional<int>> writeEach(ScreenContext context, QPointer<QWidget> page, QList<Row> rows,
                                          StartWrite<Row> start) {
    auto reading = author(context, page);
    const std::optional<SignedInSchool> school = co_await std::move(reading);
    if (!school) co_return std::nullopt;
    const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
    int written = 0;
    for (const Row& row : rows) {
        if (!page) co_return std::nullopt;
        std::optional<QCoro::Task<>> writing = start(service, *school, row);
        if (!writing) co_return std::nullopt;
        try {
            co_await std::move(*writing);
        } catch (...) {
            if (diary_writes::isShown(page)) ErrorHandler::showError(page, std::current_exception());
            co_return std::nullopt;
        }
        ++written;
    }
    co_return written;
}

} // namespace

QCoro::Task<std::optional<int>> writeEntries(ScreenContext context, QPointer<QWidget> page, EventType kind,
                                             QString title, QList<ChildRow> rows) {
    return writeEach<ChildRow>(std::move(context), std::move(page), std::move(rows),
                               [kind, title](const SupabaseDataService& service, const SignedInSchool& school,
                                             const ChildRow& row) -> std::optional<QCoro::Task<>> {
                                   DailyEvent entry =
                                       diary_entry::newEntry(kind, title, row.description, row.childId,
                                                             school.profileId, Clock::now());
                                   entry.id += u'_' + row.childId;
                                   return service.insertDailyEvent(school.schoolId, std::move(entry));
                               });
}

QCoro::Task<std::optional<int>> writeLockerNotes(ScreenContext context, QPointer<QWidget> page,
                                                 QStringList childIds, QString text) {
    return writeEach<QString>(std::move(context), std::move(page), std::move(childIds),
                              [text](const SupabaseDataService& service, const SignedInSchool& school,
                                     const QString& childId) -> std::optional<QCoro::Task<>> {
                                  std::optional<LockerNote> note =
                                      locker::newNote(text, childId, school.profileId, Clock::now());
                                  if (!note) return std::nullopt;
                                  note->id += u'_' + childId;
                                  return service.insertLockerNote(school.schoolId, std::move(*note));
                              });
}

} // namespace class_bulk
