/*
 * Pairs one read connection with a budgeted inline reader; each answer runs on that connection's
 * database and data API.
 */
#include "app/lane_reads.h"

namespace server {

LaneReads::LaneReads(const QString& databasePath, DataSettings settings, int inlineReadMicros)
    : m_connection(databasePath, settings)
    , m_inline(inlineReadMicros) {}

std::optional<ApiResponse> LaneReads::answer(const ApiRequest& request) {
    return m_inline.answer(m_connection.db(), m_connection.rest(), request);
}

} // namespace server
