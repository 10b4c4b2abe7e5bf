/*
 * Counts the document_submissions rows of one document that the server lets this caller see,
 * without reading any of them. It does a zero-row read that asks for an exact count, then reads
 * the total from the Content-Range header.
 */
#include "services/data/document_submission_count.h"

#include "supabase/error_parsing.h"
#include "supabase/supabase_client.h"

using namespace Qt::StringLiterals;

QCoro::Task<int> countDocumentSubmissions(supabase::SupabaseClient& client, QString documentId) {
    supabase::PreparedRequest request = client.from(u"document_submissions"_s)
                                            .select(u"id"_s)
                                            .eq(u"document_id"_s, documentId)
                                            .limit(0)
                                            .request();
    // With count=exact the server puts the total after the slash of Content-Range, and limit(0)
    // keeps the body empty, so the header alone carries the answer.
    request.setHeader("Prefer", "count=exact");
    const supabase::HttpResponse response =
        co_await client.auth().sendAuthorized(std::move(request), supabase::dataCallRejectedAsExpired);
    if (!response.ok()) throw supabase::postgrestErrorFrom(response.status, response.body);
    // "*/312" for no rows; a server that did not count leaves "*" after the slash.
    const QByteArray range = response.header("Content-Range");
    bool number = false;
    const int total = range.mid(range.lastIndexOf('/') + 1).toInt(&number);
    if (!number || total < 0)
        throw supabase::PostgrestError(response.status, {}, u"The server did not answer with a row count"_s,
                                       QString::fromLatin1(range));
    co_return total;
}
