#pragma once

// Writing rows and accounts on the server's own behalf: the provisioning commands and
// the test fixture go through the data API as the service role, so validation applies
// exactly as for any client. Failures throw ProvisioningError with the API's answer.

#include "app/backend_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <stdexcept>

namespace server {

class ProvisioningError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NewUser {
    QString schoolId;
    QString role; // ADMIN, EDUCATOR, PARENT, DELEGATE
    QString email;
    QString password;
    QString firstName;
    QString lastName;
    bool approved = true;
    bool requiresPasswordChange = false;
    QJsonObject extraProfileColumns;
};

class Provisioning {
public:
    explicit Provisioning(BackendServer& backend);

    // The data API as the service role; `table` may be "rpc/<fn>". Throws on a status of 400 or more.
    ApiResponse call(const QByteArray& method, const QString& table, const QByteArray& rawQuery = {},
                     const QJsonValue& body = {}, const HeaderList& extraHeaders = {});

    // Insert or replace on the primary key; rows with different key sets go in separate calls.
    void upsertRows(const QString& table, const QJsonArray& rows);
    QJsonArray select(const QString& table, const QByteArray& rawQuery = {});

    // A `school_tenants` row (a new UUID when `id` is empty); returns its id.
    QString createSchool(const QString& name, const QString& id = {});
    // A confirmed account and its profile; returns the account id.
    QString createUser(const NewUser& user);

    // {"<table>":[rows…],…} applied table by table in the schema's order, in one transaction.
    void seed(const QJsonObject& tables);
    static const QStringList& tableOrder();

private:
    BackendServer& m_backend;
};

} // namespace server
