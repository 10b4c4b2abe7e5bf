/*
 * Turns exceptions and texts into one Italian sentence for the user and shows it in an error
 * snackbar. getMessage checks the error's type in order: stale write, changed meanwhile, refused
 * write, upload refusal, then the backend client error by kind, with each kind mapped by its own
 * helper. Anything none of these recognise falls to otherMessage, which reads only connection
 * markers in the text. The showError overloads do nothing when the context is null or hidden;
 * otherwise they log the error and put the page's lead-in before the sentence, except for a stale
 * write.
 */
#include "widgets/error_handler.h"

#include "services/data/guarded_write.h"
#include "services/data/upload_refusal.h"
#include "supabase/supabase_error.h"
#include "theme/material_icons.h"
#include "utils/error_log.h"
#include "widgets/account_errors.h"
#include "widgets/snackbar.h"
#include "widgets/space_errors.h"

#include <QDebug>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Rethrows the error to reach the exception object; a null pointer or a non-std exception counts
// as not stale.
bool isStale(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isChangedMeanwhile(e);
    } catch (...) {
    }
    return false;
}

} // namespace

QString ErrorHandler::unexpectedErrorMessage() {
    return u"Si è verificato un errore inaspettato. Riprova più tardi."_s;
}

QString ErrorHandler::refusedMessage() {
    return u"Operazione non consentita: non hai i permessi per questa modifica, o i dati collegati sono "
           u"cambiati nel frattempo."_s;
}

QString ErrorHandler::sessionExpiredMessage() {
    return u"Sessione scaduta. Per favore, effettua di nuovo il login."_s;
}

QString ErrorHandler::noConnectionMessage() {
    return u"Nessuna connessione internet. Controlla la tua rete."_s;
}

QString ErrorHandler::serverUnreachableMessage() {
    return u"Il server della scuola non risponde. Controlla che il computer della segreteria sia acceso e "
           u"collegato alla rete, poi riprova."_s;
}

QString ErrorHandler::untrustedServerMessage() {
    return u"Il server non ha il certificato della scuola: connessione rifiutata per proteggere i tuoi dati. "
           u"Chiedi alla segreteria di aggiornare le impostazioni di questo computer."_s;
}

QString ErrorHandler::authMessage(const QString& message) {
    const QString m = message.toLower();
    // Matching runs on the lowercased text, so the backend's casing does not matter; the first
    // matching phrase wins.
    if (m.contains(u"invalid login credentials"_s))
        return u"Credenziali non valide. Controlla email e password."_s;
    if (m.contains(u"user already registered"_s) || m.contains(u"already exists"_s))
        return u"Esiste già un account con questa email."_s;
    if (m.contains(u"email not confirmed"_s))
        return u"Email non confermata. Controlla la tua casella di posta."_s;
    if (m.contains(u"password should be at least 6 characters"_s)) return accountErrors::shortPassword();
    // Any other authentication text is shown in the backend's own words after an Italian lead-in.
    return u"Errore di autenticazione: "_s + message;
}

QString ErrorHandler::dataMessage(const QString& message, const QString& code) {
    const QString m = message.toLower();
    // A missing column means the client is newer than the database: checked before the codes.
    if (m.contains(u"could not find the"_s) && m.contains(u"column"_s))
        return u"Stiamo aggiornando il sistema, per favore riprova più tardi (manca una colonna nel database)."_s;
    // The booking deadline needs both the code P0001 and its phrase; a P0001 with any other text
    // goes on to the later checks.
    if (code == u"P0001"_s && m.contains(u"lunch booking deadline passed"_s))
        return u"Il termine per prenotare o annullare il pasto di questo giorno è passato."_s;
    // Space errors are tried before the generic codes, so any code they recognise wins over 23505,
    // 23503 and 42501.
    if (const QString space = spaceErrors::forData(code); !space.isEmpty()) return space;
    if (code == u"23505"_s) return u"Elemento già esistente. Controlla di non aver inserito un duplicato."_s;
    if (code == u"23503"_s) return u"Operazione negata. Questo elemento è collegato ad altri dati."_s;
    if (code == u"42501"_s) return refusedMessage();
    // The token check runs after the codes, so a text mentioning jwt that carries code 42501 still
    // reads as refused.
    if (m.contains(u"jwserror"_s) || m.contains(u"jwt"_s)) return sessionExpiredMessage();
    // An empty code prints as null, giving "(Codice: null)".
    return u"Errore database: qualcosa è andato storto. Riprova più tardi. (Codice: %1)"_s.arg(
        code.isEmpty() ? u"null"_s : code);
}

QString ErrorHandler::otherMessage(const QString& text) {
    // The markers the network layer puts into refused connections and failed name lookups.
    if (text.contains(u"SocketException"_s) || text.contains(u"Failed host lookup"_s))
        return noConnectionMessage();
    return unexpectedErrorMessage();
}

QString ErrorHandler::getMessage(const QString& text) {
    // A bare text goes through the same marker check as an error's own text.
    return otherMessage(text);
}

QString ErrorHandler::getMessage(const std::exception& error) {
    // A stale write's text is its sentence (a conflict names the fields and their values).
    if (dynamic_cast<const StaleWriteError*>(&error)) return QString::fromUtf8(error.what());
    // Other errors recognised as changed meanwhile get the fixed stale sentence.
    if (isChangedMeanwhile(error)) return StaleWriteError::message();
    if (dynamic_cast<const RefusedWriteError*>(&error)) return RefusedWriteError::message();
    // A file that was not stored names itself and the reason.
    if (const auto* refusal = dynamic_cast<const UploadRefusal*>(&error)) return refusal->message();
    // Storage errors unknown to spaceErrors, and all realtime errors, break out of the switch and
    // fall to the text check at the end.
    if (const auto* e = dynamic_cast<const supabase::Error*>(&error)) {
        switch (e->kind()) {
        case supabase::Error::Kind::Auth:
            return authMessage(e->message());
        case supabase::Error::Kind::Data:
            return dataMessage(e->message(), e->code());
        case supabase::Error::Kind::Network:
            // A server whose certificate is neither the school's nor one the system trusts.
            if (e->code() == u"tls"_s) return untrustedServerMessage();
            return serverUnreachableMessage();
        case supabase::Error::Kind::Functions:
            // Function errors are read from their message and status together.
            return accountErrors::message(e->message(), e->status());
        case supabase::Error::Kind::Storage:
            if (const QString space = spaceErrors::forStorage(e->code()); !space.isEmpty()) return space;
            break;
        case supabase::Error::Kind::Realtime:
            break;
        }
    }
    return otherMessage(QString::fromUtf8(error.what()));
}

QString ErrorHandler::getMessage(std::exception_ptr error) {
    // A null pointer has nothing to read, so it gets the unexpected-error sentence.
    if (!error) return unexpectedErrorMessage();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return getMessage(e);
    } catch (const QString& text) {
        return getMessage(text);
    } catch (...) {
        return unexpectedErrorMessage();
    }
}

void ErrorHandler::showMessage(QWidget* context, const QString& message) {
    Snackbar::show(context, message, SnackbarKind::Error, Snackbar::defaultDurationMs,
                   MaterialIcons::error_outline);
}

void ErrorHandler::showError(QWidget* context, const std::exception& error, const QString& prefix) {
    if (!context || !context->isVisible()) return;
    // The raw what() text goes only to the debug output; the user sees the mapped sentence.
    qDebug().noquote() << "Errore mostrato all'utente:" << QString::fromUtf8(error.what());
    // A stale write's sentence stands alone: the page's "Errore durante…" lead-in would misname it.
    const bool stale = isChangedMeanwhile(error);
    showMessage(context, (stale ? QString() : prefix) + getMessage(error));
}

void ErrorHandler::showError(QWidget* context, std::exception_ptr error, const QString& prefix) {
    if (!context || !context->isVisible()) return;
    // This overload logs through logError, which takes the exception pointer itself.
    logError(u"Errore mostrato all'utente: "_s, error);
    showMessage(context, (isStale(error) ? QString() : prefix) + getMessage(error));
}

void ErrorHandler::showError(QWidget* context, const QString& text) {
    if (!context || !context->isVisible()) return;
    // This overload applies no prefix and no stale check, because a text carries no error type.
    showMessage(context, getMessage(text));
}

QString ErrorHandler::passwordChangeMessage(const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    // This match is case-sensitive, unlike authMessage's lowercase match, and runs on the raw text
    // before any type check.
    if (text.contains(u"Invalid login credentials"_s)) return u"La password attuale non è corretta."_s;
    // No answer at all reads as the server's silence, as everywhere else.
    if (const auto* e = dynamic_cast<const supabase::Error*>(&error);
        e && e->kind() == supabase::Error::Kind::Network)
        return getMessage(*e);
    // Every other error is read as text only, so an auth or data error here becomes either the
    // no-connection or the unexpected-error sentence.
    return getMessage(text);
}
