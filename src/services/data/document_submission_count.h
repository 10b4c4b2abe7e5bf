#pragma once

// How many returned copies of one document the signed-in user may read, counted by the server
// (`Prefer: count=exact` on a `limit=0` read): a card's count without reading the copies.

#include <QCoroTask>
#include <QString>

namespace supabase {
class SupabaseClient;
}

// Throws PostgrestError when the read fails or the answer carries no total.
QCoro::Task<int> countDocumentSubmissions(supabase::SupabaseClient& client, QString documentId);
