#include "app/lane_reads.h"

namespace server {

LaneReads::LaneReads(const QString& databasePath, DataSettings settings)
    : m_connection(databasePath, settings) {}

std::optional<ApiResponse> LaneReads::answer(const ApiRequest& request) {
    return m_inline.answer(m_connection.db(), m_connection.rest(), request);
}

} // namespace server
