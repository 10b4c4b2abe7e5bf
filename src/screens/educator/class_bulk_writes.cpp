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

} // namespace

QCoro::Task<std::optional<int>> writeEntries(ScreenContext context, QPointer<QWidget> page, EventType kind,
                                             QString title, QList<ChildRow> rows) {
    auto reading = author(context, page);
    const std::optional<SignedInSchool> school = co_await std::move(reading);
    if (!school) co_return std::nullopt;
    const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
    int written = 0;
    for (const ChildRow& row : rows) {
        if (!page) co_return std::nullopt;
        DailyEvent entry =
            diary_entry::newEntry(kind, title, row.description, row.childId, school->profileId, Clock::now());
        entry.id += u'_' + row.childId;
        try {
            co_await service.insertDailyEvent(school->schoolId, entry);
        } catch (...) {
            if (diary_writes::isShown(page)) ErrorHandler::showError(page, std::current_exception());
            co_return std::nullopt;
        }
        ++written;
    }
    co_return written;
}

QCoro::Task<std::optional<int>> writeLockerNotes(ScreenContext context, QPointer<QWidget> page,
                                                 QStringList childIds, QString text) {
    auto reading = author(context, page);
    const std::optional<SignedInSchool> school = co_await std::move(reading);
    if (!school) co_return std::nullopt;
    const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
    int written = 0;
    for (const QString& childId : childIds) {
        if (!page) co_return std::nullopt;
        std::optional<LockerNote> note = locker::newNote(text, childId, school->profileId, Clock::now());
        if (!note) co_return std::nullopt;
        note->id += u'_' + childId;
        try {
            co_await service.insertLockerNote(school->schoolId, *note);
        } catch (...) {
            if (diary_writes::isShown(page)) ErrorHandler::showError(page, std::current_exception());
            co_return std::nullopt;
        }
        ++written;
    }
    co_return written;
}

} // namespace class_bulk
