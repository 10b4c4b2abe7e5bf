#pragma once

// The body of an account-admin call, checked before anything else happens: the operation
// and, for it, every field it knows with the right JSON kind. E-mails come out trimmed and
// lower-cased. A missing, null or ill-typed required field, an ill-typed optional one or an
// unknown operation throws FunctionError 400 "richiesta non valida: <field>".

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace server {

class AccountAdminRequest {
public:
    enum class Op { SignUpFamily, SignUpEducator, UpdateEmail, ResetPassword };

    static AccountAdminRequest parse(const QByteArray& body);

    Op op() const { return m_op; }
    // A field that was given with a non-null value (required fields always are).
    bool has(const QString& field) const { return m_fields.contains(field); }
    QString text(const QString& field) const;
    bool flag(const QString& field, bool fallback) const;

private:
    Op m_op = Op::SignUpFamily;
    QJsonObject m_fields;
};

} // namespace server
