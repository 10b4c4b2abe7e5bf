#pragma once

// The rows the key holder reads and writes, reached through the data API as the service
// role so that validation applies and realtime subscribers see every change. A write the
// data API refuses throws FunctionError with its status and message.

#include "core/database.h"
#include "rest/rest_api.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <optional>

namespace server {

class ServiceRoleData {
public:
    ServiceRoleData(RestApi& rest, Database& db);

    std::optional<QJsonObject> profileById(const QString& id);
    std::optional<QJsonObject> profileByEmail(const QString& email);
    bool schoolExists(const QString& schoolId);

    void insertProfile(const QJsonObject& row);
    // Insert, or replace the given columns of the row with the same id.
    void upsertProfile(const QJsonObject& row);
    void updateProfile(const QString& id, const QJsonObject& columns);

    // Marks a profile as made by an anonymous family sign-up now, which opens the public
    // registration of its first child for a short while.
    void recordPublicRegistration(const QString& profileId);

    // Who made a profile through the key holder (a signed-in caller's id), so that only the same
    // caller's retry may reuse it; empty when unknown.
    void recordCreator(const QString& profileId, const QString& creatorId);
    QString creatorOf(const QString& profileId);
    // Whether a child names the profile as its parent or among its guardians, other than the children
    // `familyOf` is parent or guardian of (none when empty).
    bool isLinkedOutside(const QString& profileId, const QString& familyOf);

private:
    ApiResponse call(const QByteArray& method, const QString& table, const QByteArray& rawQuery,
                     const QJsonObject& body = {}, const QByteArray& prefer = {});
    std::optional<QJsonObject> firstRow(const QString& table, const QByteArray& rawQuery);
    QVariant internalValue(const QString& sql, const QVariantList& values);

    RestApi& m_rest;
    Database& m_db;
};

} // namespace server
