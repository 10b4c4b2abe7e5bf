/*
 * Turns the authenticated caller into a StorageCaller. The service key becomes Service, and a
 * caller without a user id stays Anonymous. A user is looked up in profiles for school, role and
 * approval, and one with no profile row is NoProfile, keeping only its id.
 */
#include "storage/storage_caller.h"

#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace server {

StorageCaller resolveStorageCaller(Database& db, const Caller& caller) {
    StorageCaller result;
    if (caller.isService()) {
        result.kind = StorageCaller::Kind::Service;
        return result;
    }
    if (!caller.isUser() || caller.userId.isEmpty()) return result;

    result.userId = caller.userId;
    QSqlQuery query(db.connection());
    query.prepare(QStringLiteral("SELECT school_id, role, is_approved FROM profiles WHERE id = ?"));
    query.addBindValue(caller.userId);
    if (!query.exec())
        throw std::runtime_error("profile lookup failed: " + query.lastError().text().toStdString());
    if (!query.next()) {
        result.kind = StorageCaller::Kind::NoProfile;
        return result;
    }
    result.schoolId = query.value(0).toString();
    result.role = query.value(1).toString();
    result.kind = query.value(2).toBool() ? StorageCaller::Kind::Member : StorageCaller::Kind::Unapproved;
    return result;
}

} // namespace server
