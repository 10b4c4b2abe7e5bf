/*
 * Turns the account service's error text and HTTP status into Italian sentences, recognises an
 * e-mail already in use from an exception, and validates new passwords. message() checks the known
 * texts and codes before the status. For example, a 401 whose text carries "weak_password" still
 * reads as a short password. isEmailTaken accepts only Functions-kind errors of the backend's
 * error type.
 */
#include "widgets/account_errors.h"

#include "services/rules/registration_rules.h"
#include "supabase/supabase_error.h"
#include "widgets/error_handler.h"

using namespace Qt::StringLiterals;

namespace accountErrors {

namespace {

// The service's own answer, or the authentication service's code passed on after the operation's prefix.
bool emailTakenText(const QString& text) {
    return text == u"email già registrata"_s || text.contains(u"\"email_exists\""_s);
}

} // namespace

QString message(const QString& serviceText, int status) {
    if (emailTakenText(serviceText)) return u"Questa e-mail appartiene già a un altro account."_s;
    if (serviceText.contains(u"\"weak_password\""_s)) return shortPassword();
    if (serviceText.contains(u"\"user_not_found\""_s)) return u"Account non trovato."_s;
    if (serviceText.contains(u"\"validation_failed\""_s)) return u"Indirizzo e-mail non valido."_s;
    if (serviceText == u"operazione non consentita"_s) return u"Operazione non consentita."_s;
    // The status is consulted only when no known text matched; anything else gets ErrorHandler's
    // generic sentence.
    if (status == 401) return u"Sessione scaduta. Per favore, effettua di nuovo il login."_s;
    if (status == 429) return u"Troppi tentativi: riprova tra qualche minuto."_s;
    return ErrorHandler::unexpectedErrorMessage();
}

bool isEmailTaken(const std::exception& error) {
    const auto* e = dynamic_cast<const supabase::Error*>(&error);
    return e && e->kind() == supabase::Error::Kind::Functions && emailTakenText(e->message());
}

bool isEmailTaken(std::exception_ptr error) {
    if (!error) return false;
    try {
        // Rethrowing is the only way to inspect what an exception_ptr holds; exceptions not
        // derived from std::exception count as not taken.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isEmailTaken(e);
    } catch (...) {
        return false;
    }
}

QString shortPassword() {
    return u"La password deve avere almeno 6 caratteri."_s;
}

QString emailTakenForOffice() {
    return u"Esiste già un account con questa e-mail: cercalo tra le famiglie."_s;
}

QString emailTakenForParent() {
    return u"Questa e-mail appartiene già a un altro account: chiedi alla segreteria."_s;
}

TextField::Validator newPassword(const QString& emptyMessage) {
    return [emptyMessage](const QString& text) {
        if (text.isEmpty()) return emptyMessage;
        // size() counts UTF-16 units, so a character outside the basic plane counts twice toward
        // the minimum.
        return text.size() < registration::minPasswordLength ? shortPassword() : QString();
    };
}

} // namespace accountErrors
