// Account administration: every step runs in the server-side key holder ("account-admin"), which holds
// the privileged key this installation never has. The call carries the signed-in user's token (the anon
// key without a session) and leaves this client's session untouched. The holder's error text reaches
// the caller as the message of a supabase::FunctionsError.

#include "services/data/supabase_auth_service.h"
#include "supabase/functions_client.h"
#include "supabase/supabase_client.h"
#include "supabase/supabase_error.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Every operation below invokes this one function; the "op" field of each body selects the step
// the holder runs.
const QString accountAdmin = u"account-admin"_s;

// Adds the field only when the value is present, so an absent option is left out of the body
// rather than sent as an empty text: an address "Via Roma 1" becomes "address": "Via Roma 1",
// while no fiscal code sends no "fiscal_code" key at all.
void putOptional(QJsonObject& body, const QString& field, const std::optional<QString>& value) {
    if (value) body.insert(field, *value);
}

// Takes the new user's id from the holder's answer; an answer that is not an object, has no "id",
// or holds a non-text or empty one throws rather than handing the caller an empty id.
QString idFrom(const QJsonValue& answer) {
    const QJsonValue id = answer.toObject().value(u"id"_s);
    // Raised as a FunctionsError, the type the holder's own failures arrive as, so a caller
    // handles one kind of error for the whole call.
    if (!id.isString() || id.toString().isEmpty())
        throw supabase::FunctionsError(200, u"Risposta senza id del nuovo utente"_s, QString());
    return id.toString();
}

} // namespace

// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

QCoro::Task<QString> SupabaseAuthService::adminSignUpEducatorWithoutLogout(QString email, QString firstName,
                                                                           QString gender, QString lastName,
                                                                           QString password,
                                                                           QString phoneNumber,
                                                                           QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject body{
        {u"op"_s, u"sign_up_educator"_s},
        {u"email"_s, email},
        {u"password"_s, password},
        {u"first_name"_s, firstName},
        {u"last_name"_s, lastName},
        {u"phone_number"_s, phoneNumber},
        {u"gender"_s, gender},
        {u"school_id"_s, schoolId},
    };
    // A failed invocation throws here, so idFrom only ever checks an answer that actually arrived.
    const QJsonValue answer = co_await client.functions().invoke(accountAdmin, body);
    co_return idFrom(answer);
}

QCoro::Task<QString> SupabaseAuthService::adminSignUpUserWithoutLogout(QString documentId, QString email,
                                                                       QString firstName, QString lastName,
                                                                       QString password, QString phoneNumber,
                                                                       QString role, QString schoolId,
                                                                       FamilyAccountOptions options) const {
    supabase::SupabaseClient& client = *m_client;
    // "is_approved" is always sent, the default true included, while the other option fields join
    // the body only when given.
    QJsonObject body{
        {u"op"_s, u"sign_up_family"_s},         {u"email"_s, email},        {u"password"_s, password},
        {u"first_name"_s, firstName},           {u"last_name"_s, lastName}, {u"phone_number"_s, phoneNumber},
        {u"document_id"_s, documentId},         {u"role"_s, role},          {u"school_id"_s, schoolId},
        {u"is_approved"_s, options.isApproved},
    };
    // Each optional field is added on its own, so any combination of them can be left out of the
    // body.
    putOptional(body, u"address"_s, options.address);
    putOptional(body, u"billing_name"_s, options.billingName);
    putOptional(body, u"fiscal_code"_s, options.fiscalCode);
    putOptional(body, u"gender"_s, options.gender);
    putOptional(body, u"pec"_s, options.pec);
    putOptional(body, u"relation"_s, options.relation);
    putOptional(body, u"sdi_code"_s, options.sdiCode);
    putOptional(body, u"vat_number"_s, options.vatNumber);
    // As for an educator, the answer must name the new id, or the call throws even though the
    // holder reported success.
    const QJsonValue answer = co_await client.functions().invoke(accountAdmin, body);
    co_return idFrom(answer);
}

QCoro::Task<> SupabaseAuthService::adminUpdateUserEmail(QString userId, QString newEmail) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject body{{u"op"_s, u"update_email"_s}, {u"user_id"_s, userId}, {u"email"_s, newEmail}};
    // The answer is ignored: success returns nothing, and only an error of the invocation reaches
    // the caller.
    co_await client.functions().invoke(accountAdmin, body);
}

QCoro::Task<> SupabaseAuthService::adminResetUserPassword(QString userId, QString newPassword) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject body{
        {u"op"_s, u"reset_password"_s}, {u"user_id"_s, userId}, {u"password"_s, newPassword}};
    // As with the e-mail change, only a failed invocation is reported; the answer's content is
    // never read.
    co_await client.functions().invoke(accountAdmin, body);
}
