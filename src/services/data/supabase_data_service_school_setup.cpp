// The school's first-run set-up and its profile: the school row and its logo.

#include "services/data/supabase_data_service.h"
#include "services/rules/changed_columns.h"
#include "utils/clock.h"
#include "utils/error_log.h"

#include <QUrl>
#include <QUrlQuery>
#include <exception>

using namespace Qt::StringLiterals;

// Each operation works on its own copy of the service (one pointer), so the caller's may go away while
// the call runs.

QCoro::Task<std::optional<QString>>
SupabaseDataService::completeSchoolSetup(QString schoolId, SchoolSetup setup, std::optional<QString> logoFile,
                                         std::optional<SetupOpening> opening) const {
    const SupabaseDataService service(*m_client);
    std::optional<QString> logoUrl;
    if (logoFile) {
        // One name per school: uploading again replaces the earlier logo instead of piling them up.
        const QString path = u"logo_"_s + schoolId + u'.' + uploadExtension(*logoFile);
        const QString uploaded = co_await service.uploadCompressedImage(setupLogoBucket, path, *logoFile);
        // The same name holds a new picture: the stored address carries the upload's time, so every
        // cache that holds the old address (an image cache, a browser's) fetches the new one.
        QUrl versioned(uploaded);
        QUrlQuery query(versioned);
        query.removeAllQueryItems(u"v"_s);
        query.addQueryItem(u"v"_s, QString::number(Clock::now().toMSecsSinceEpoch()));
        versioned.setQuery(query);
        logoUrl = versioned.toString();
    }
    if (!opening) {
        co_await service.updateSchoolTenant(schoolId, setup.toTenantUpdate(logoUrl));
        co_return logoUrl;
    }
    // What the pages changed, guarded by what the row held when they were filled: a default the pages
    // showed for a none is not written, and another administrator's save of an untouched field stays.
    QJsonObject edited = changedColumns::since(
        u"school_tenants"_s, opening->shown.toTenantUpdate(std::nullopt), setup.toTenantUpdate(std::nullopt));
    if (logoUrl) edited.insert(u"logo_url"_s, *logoUrl);
    // The mark is no value anyone edits: absent from the opening, it goes along unguarded, so two
    // administrators completing the set-up never conflict over it.
    edited.insert(u"is_setup_completed"_s, true);
    // Its opening moves on with the write, or to the current values of a conflict.
    co_await service.updateSchoolTenant(schoolId, edited, opening->stored);
    co_return logoUrl;
}

QCoro::Task<> SupabaseDataService::skipSchoolSetup(QString schoolId) const {
    co_await updateSchoolTenant(schoolId, SchoolSetup::skippedUpdate());
}

QCoro::Task<std::optional<QString>>
SupabaseDataService::saveSchoolProfile(QString schoolId, SchoolTenant profile,
                                       std::optional<QString> currentLogoUrl, std::optional<QString> logoFile,
                                       OpenedColumns opened) const {
    const SupabaseDataService service(*m_client);
    std::optional<QString> logoUrl = currentLogoUrl;
    std::optional<QString> uploadedPath;
    if (logoFile) {
        // A new name each time: the old address may still be cached by every client that showed it.
        const QString path = schoolId + u'_' + QString::number(Clock::now().toMSecsSinceEpoch()) + u".jpg"_s;
        logoUrl = co_await service.uploadCompressedImage(profileLogoBucket, path, *logoFile);
        uploadedPath = path;
    }
    std::exception_ptr failure;
    try {
        co_await service.updateSchoolTenant(schoolId, profile.profileUpdate(logoUrl), opened);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The row does not name the new logo (refused, or changed by someone else meanwhile): its file goes,
        // and the page keeps the picked one for the next save.
        if (uploadedPath) {
            try {
                co_await service.removeStoredObject(profileLogoBucket, *uploadedPath);
            } catch (const std::exception& error) {
                logError(u"Errore durante eliminazione del logo non salvato: "_s, error);
            }
        }
        std::rethrow_exception(failure);
    }

    // Only now that the row names the new logo may the old file go; the set-up wizard's logo lives in
    // another bucket and stays.
    const auto previous =
        logoFile && currentLogoUrl ? storedObjectPath(*currentLogoUrl, profileLogoBucket) : std::nullopt;
    if (previous && logoUrl != currentLogoUrl) {
        try {
            co_await service.removeStoredObject(profileLogoBucket, *previous);
        } catch (const std::exception& error) {
            logError(u"Errore durante eliminazione vecchio logo: "_s, error);
        }
    }
    co_return logoUrl;
}
