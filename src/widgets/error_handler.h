#pragma once

// The one way an error becomes text on screen: one Italian sentence for the user, shown in a red floating
// snackbar (or, for a page body, in AsyncBody's error view). Backend client errors are told apart by kind
// (authentication, data API, network, anything else); the backend's own English text never reaches the user
// except where an authentication message has no Italian sentence of its own. Screens never call what():
//
//   } catch (const std::exception& error) {
//       ErrorHandler::showError(this, error, u"Errore durante l'invio: "_s);   // red snackbar
//   }
//   logError(u"Uscita non riuscita: "_s, error);            // the debug log only (utils/error_log.h)

#include <QString>
#include <exception>

class QWidget;

class ErrorHandler {
public:
    ErrorHandler() = delete;

    // Never throws and never returns an empty text.
    static QString getMessage(const std::exception& error);
    static QString getMessage(std::exception_ptr error);
    // A plain text passed in place of an error.
    static QString getMessage(const QString& text);

    // Shows `prefix` (the page's Italian lead-in, e.g. "Errore invio: ") and getMessage(error) as a red
    // snackbar in the window of `context`. Does nothing when `context` is null or no longer shown (a write
    // that finished after the user left).
    static void showError(QWidget* context, const std::exception& error, const QString& prefix = {});
    static void showError(QWidget* context, std::exception_ptr error, const QString& prefix = {});
    static void showError(QWidget* context, const QString& text);

    // The password pages' sentence: a refused current password has its own, no answer at all is the server's
    // silence; anything else is read from the error's text alone, as getMessage(text) does.
    static QString passwordChangeMessage(const std::exception& error);

    // Fixed texts, for screens and tests that compare against them.
    static QString unexpectedErrorMessage();
    static QString noConnectionMessage();
    // No answer from the backend (switched off, unreachable), and a backend whose certificate is not the
    // school's: what the person can do about it, never a setting's name.
    static QString serverUnreachableMessage();
    static QString untrustedServerMessage();
    // A write the backend's access rules refused (code 42501).
    static QString refusedMessage();
    // A session the backend no longer honours.
    static QString sessionExpiredMessage();

private:
    static QString authMessage(const QString& message);
    static QString dataMessage(const QString& message, const QString& code);
    static QString otherMessage(const QString& text);
    static void showMessage(QWidget* context, const QString& message);
};
