#pragma once

// Turns any error into one Italian sentence for the user and shows it in a red floating snackbar.
// Backend client errors are told apart by kind (authentication, data API, anything else).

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

    // Shows getMessage(error) as a red snackbar in the window of `context`. Does nothing when
    // `context` is null or no longer shown (a write that finished after the user left).
    static void showError(QWidget* context, const std::exception& error);
    static void showError(QWidget* context, std::exception_ptr error);
    static void showError(QWidget* context, const QString& text);

    // Fixed texts, for screens and tests that compare against them.
    static QString unexpectedErrorMessage();
    static QString noConnectionMessage();

private:
    static QString authMessage(const QString& message);
    static QString dataMessage(const QString& message, const QString& code);
    static QString otherMessage(const QString& text);
    static void showMessage(QWidget* context, const QString& message);
};
