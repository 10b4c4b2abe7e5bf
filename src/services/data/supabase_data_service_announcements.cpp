// The notice board, the document archive and parents' returned copies.

#include "services/data/guarded_write.h"
#include "services/data/insert_once.h"
#include "services/data/older_spans.h"
#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/storage_client.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_error.h"
#include "utils/error_log.h"

#include <QSet>

using namespace Qt::StringLiterals;

// Braced lists are built before a co_await, never inside one (GCC 12 miscompiles them there).
// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

namespace {

const QString withAuthor = u"*, profiles(first_name, last_name)"_s;
const QString documentsBucket = u"school_documents"_s;

} // namespace

QCoro::Task<QList<Announcement>> SupabaseDataService::getAnnouncements(QString schoolId,
                                                                       DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    try {
        supabase::QueryBuilder joined = client.from(u"announcements"_s).select(withAuthor);
        joined.eq(u"school_id"_s, schoolId);
        services::filterDays(joined, u"date"_s, window);
        joined.order(u"date"_s, false);
        const QJsonValue rows = co_await joined.execute();
        co_return services::readRows(rows, &Announcement::fromJson);
    } catch (const std::exception& error) {
        // The board stays readable when the author join is refused: authors then show as their ids.
        logError(u"Errore in getAnnouncements con join profiles: "_s, error);
    }
    supabase::QueryBuilder plain = client.from(u"announcements"_s).select();
    plain.eq(u"school_id"_s, schoolId);
    services::filterDays(plain, u"date"_s, window);
    plain.order(u"date"_s, false);
    const QJsonValue rows = co_await plain.execute();
    co_return services::readRows(rows, &Announcement::fromJson);
}

QCoro::Task<> SupabaseDataService::insertAnnouncement(QString schoolId, Announcement announcement) const {
    supabase::SupabaseClient& client = *m_client;
    // Nobody may change a row of the board: one a lost send stored otherwise is removed and sent anew.
    auto inserting = insertReplacing(client.from(u"announcements"_s), announcement.toInsertJson(schoolId),
                                     client.from(u"announcements"_s).remove().eq(u"id"_s, announcement.id));
    co_await std::move(inserting);
}

QCoro::Task<> SupabaseDataService::deleteAnnouncement(QString id) const {
    supabase::SupabaseClient& client = *m_client;
    // Only the office deletes, and only rows of its own school: none back means already gone, as wanted.
    co_await guardedWrite(client.from(u"announcements"_s).remove().eq(u"id"_s, id), NoRow::Fine);
}

QCoro::Task<QList<SchoolDocument>> SupabaseDataService::getSchoolDocuments(QString schoolId,
                                                                           DateWindow window) const {
    supabase::SupabaseClient& client = *m_client;
    supabase::QueryBuilder query = client.from(u"school_documents"_s).select(withAuthor);
    query.eq(u"school_id"_s, schoolId);
    // A document asking for copies back stays whatever its age: the office still collects and may delete
    // it, and a parent keeps their card, their returned copy on it.
    query.orFilter(services::daysTerm(u"upload_date"_s, window) + u",requires_submission.is.true"_s);
    query.order(u"upload_date"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &SchoolDocument::fromJson);
}

QCoro::Task<QList<SchoolDocument>> services::documentsUploadedOn(SupabaseDataService service,
                                                                 QString schoolId, DateWindow days) {
    supabase::SupabaseClient& client = service.client();
    supabase::QueryBuilder query = client.from(u"school_documents"_s).select(withAuthor);
    query.eq(u"school_id"_s, schoolId);
    services::filterDays(query, u"upload_date"_s, days);
    query.order(u"upload_date"_s, false);
    const QJsonValue rows = co_await query.execute();
    co_return services::readRows(rows, &SchoolDocument::fromJson);
}

QCoro::Task<> SupabaseDataService::insertSchoolDocument(QString schoolId, SchoolDocument document) const {
    supabase::SupabaseClient& client = *m_client;
    auto inserting = insertReplacing(client.from(u"school_documents"_s), document.toInsertJson(schoolId),
                                     client.from(u"school_documents"_s).remove().eq(u"id"_s, document.id));
    co_await std::move(inserting);
}

QCoro::Task<> SupabaseDataService::deleteSchoolDocument(QString id) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonValue row =
        co_await client.from(u"school_documents"_s).select(u"url"_s).eq(u"id"_s, id).maybeSingle().execute();
    const QJsonValue url = row.toObject().value(u"url"_s);
    if (const auto objectPath = storedObjectPath(url.toString(), documentsBucket)) {
        try {
            const QStringList paths{*objectPath};
            co_await client.storage().remove(documentsBucket, paths);
        } catch (const std::exception& error) {
            // The row goes anyway: a stray file costs less than a document that cannot be deleted.
            logError(u"Errore eliminazione file dallo storage: "_s, error);
        }
    }
    // As for announcements: no row back means the document was already removed.
    co_await guardedWrite(client.from(u"school_documents"_s).remove().eq(u"id"_s, id), NoRow::Fine);
}

QCoro::Task<QList<DocumentSubmission>> SupabaseDataService::getDocumentSubmissions(QString documentId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonValue rows = co_await client.from(u"document_submissions"_s)
                                .select()
                                .eq(u"document_id"_s, documentId)
                                .order(u"submission_date"_s, false)
                                .execute();
    co_return services::readRows(rows, &DocumentSubmission::fromJson);
}

namespace {

QCoro::Task<bool> awaitsCopies(supabase::SupabaseClient& client, QString documentId) {
    supabase::QueryBuilder query = client.from(u"school_documents"_s).select(u"id"_s);
    query.eq(u"id"_s, documentId);
    query.is(u"requires_submission"_s, true);
    query.limit(1);
    const QJsonValue rows = co_await query.execute();
    co_return !rows.toArray().isEmpty();
}

} // namespace

QCoro::Task<bool> SupabaseDataService::documentAwaitsCopies(QString documentId) const {
    supabase::SupabaseClient& client = *m_client;
    co_return co_await awaitsCopies(client, documentId);
}

QCoro::Task<> SupabaseDataService::insertDocumentSubmission(DocumentSubmission submission) const {
    supabase::SupabaseClient& client = *m_client;
    const QString documentId = submission.documentId;
    std::exception_ptr refused;
    try {
        auto inserting = insertOnce(client.from(u"document_submissions"_s), submission.toInsertJson());
        co_await std::move(inserting);
        co_return;
    } catch (const supabase::Error&) {
        refused = std::current_exception();
    }
    // No answer: it may be stored, and asking more of a server that does not answer only waits longer.
    if (isUnanswered(refused)) std::rethrow_exception(refused);
    // The rules refuse a copy of a document deleted, or no longer the family's, since the card was shown:
    // a change made meanwhile, not a lack of rights.
    const bool awaits = co_await awaitsCopies(client, documentId);
    if (!awaits) throw StaleWriteError();
    std::rethrow_exception(refused);
}
