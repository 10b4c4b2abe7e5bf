#include "app/lane_reads.h"

namespace server {

LaneReads::LaneReads(const QString& databasePath, DataSettings settings) {
    m_db.open(databasePath);
    // A read that tried to write would fail here rather than bypass the event loop's order.
    m_db.exec(QStringLiteral("PRAGMA query_only=ON"));
    m_accounts = std::make_unique<AccountStore>(m_db);
    m_rest = std::make_unique<RestApi>(m_db, *m_accounts, settings);
}

LaneReads::~LaneReads() {
    m_rest.reset();
    m_accounts.reset();
    m_db.close();
}

std::optional<ApiResponse> LaneReads::answer(const ApiRequest& request) {
    return m_inline.answer(m_db, *m_rest, request);
}

} // namespace server
