/*
 * Turns a JSON request body into an AccountAdminRequest by looking up the operation named in "op"
 * in a fixed table, then checking each field that operation lists. Each table entry pairs an
 * operation name with its enum value and its field rules (name, JSON kind, required or not). parse
 * walks those rules in order and throws FunctionError::invalidField at the first rule that fails.
 * Only the listed fields are copied into m_fields, so any other key in the body never reaches
 * text(), flag() or has().
 */
#include "functions/account_admin_request.h"

#include "auth/account_store.h"
#include "functions/function_error.h"

#include <QJsonDocument>
#include <QList>

using namespace Qt::StringLiterals;

namespace server {

namespace {

// A Text field must be a JSON string and a Bool field a JSON boolean; a number or object in either
// is refused, never converted.
enum class Kind { Text, Bool };

// The defaults make a bare name such as {u"email"_s} a required text field.
struct FieldRule {
    QString name;
    Kind kind = Kind::Text;
    bool required = true;
};

struct OpRules {
    QString name;
    AccountAdminRequest::Op op;
    QList<FieldRule> fields;
};

// The one shorthand for an optional field; the only optional boolean, is_approved, is spelled out
// in full.
FieldRule optionalText(const QString& name) {
    return {name, Kind::Text, false};
}

// Built once on first use and shared by every parse. The field order here is the order of
// checking, so when several fields are bad the error names the first one listed.
const QList<OpRules>& opRules() {
    static const QList<OpRules> rules{
        {u"sign_up_family"_s,
         AccountAdminRequest::Op::SignUpFamily,
         {{u"email"_s},
          {u"password"_s},
          {u"first_name"_s},
          {u"last_name"_s},
          {u"phone_number"_s},
          {u"document_id"_s},
          {u"role"_s},
          {u"school_id"_s},
          optionalText(u"address"_s),
          optionalText(u"billing_name"_s),
          optionalText(u"fiscal_code"_s),
          optionalText(u"gender"_s),
          {u"is_approved"_s, Kind::Bool, false},
          optionalText(u"pec"_s),
          optionalText(u"relation"_s),
          optionalText(u"sdi_code"_s),
          optionalText(u"vat_number"_s)}},
        {u"sign_up_educator"_s,
         AccountAdminRequest::Op::SignUpEducator,
         {{u"email"_s},
          {u"password"_s},
          {u"first_name"_s},
          {u"last_name"_s},
          {u"phone_number"_s},
          {u"gender"_s},
          {u"school_id"_s}}},
        {u"update_email"_s, AccountAdminRequest::Op::UpdateEmail, {{u"user_id"_s}, {u"email"_s}}},
        {u"reset_password"_s, AccountAdminRequest::Op::ResetPassword, {{u"user_id"_s}, {u"password"_s}}},
    };
    return rules;
}

} // namespace

AccountAdminRequest AccountAdminRequest::parse(const QByteArray& body) {
    // A body that is not a JSON object has no operation either.
    const QJsonObject input = QJsonDocument::fromJson(body).object();
    // "op" must be a string equal to a table name, case included; a number, a missing key or a
    // body that is not an object all end in invalidField("op").
    const QJsonValue opValue = input.value(u"op"_s);
    const OpRules* rules = nullptr;
    for (const OpRules& candidate : opRules())
        if (opValue.isString() && opValue.toString() == candidate.name) rules = &candidate;
    if (!rules) throw FunctionError::invalidField(u"op"_s);

    AccountAdminRequest request;
    request.m_op = rules->op;
    for (const FieldRule& rule : rules->fields) {
        const QJsonValue value = input.value(rule.name);
        // A null counts as absent: an optional field sent as null is skipped, so has() is false
        // for it, while a required one is refused.
        if (value.isUndefined() || value.isNull()) {
            if (rule.required) throw FunctionError::invalidField(rule.name);
            continue;
        }
        if ((rule.kind == Kind::Text && !value.isString()) || (rule.kind == Kind::Bool && !value.isBool()))
            throw FunctionError::invalidField(rule.name);
        // Only the "email" value is rewritten, through AccountStore::normalizeEmail; every other
        // value is stored exactly as sent.
        request.m_fields.insert(rule.name, rule.name == u"email"_s
                                               ? QJsonValue(AccountStore::normalizeEmail(value.toString()))
                                               : value);
    }
    return request;
}

// An optional field that was not sent yields an empty string.
QString AccountAdminRequest::text(const QString& field) const {
    return m_fields.value(field).toString();
}

// The fallback covers only an absent field: flag("is_approved", false) is false for a family
// sign-up that left it out.
bool AccountAdminRequest::flag(const QString& field, bool fallback) const {
    return m_fields.value(field).toBool(fallback);
}

} // namespace server
