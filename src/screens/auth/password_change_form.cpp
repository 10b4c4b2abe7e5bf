/*
 * Builds the three password fields and the submit button of the change form, and turns a failed
 * change into a logged error and a snackbar. The caller runs validate() before reading
 * currentPassword() and newPassword(), and can lock the fields with setFieldsReadOnly() while the
 * change runs. The form starts no change itself: the submit button only reports the click to
 * whoever listens on submitButton(). Enter moves from the current field to the new one, then to
 * the confirmation, then clicks the submit button.
 */
#include "screens/auth/password_change_form.h"

#include "supabase/supabase_error.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/error_log.h"
#include "widgets/box_layouts.h"
#include "widgets/desktop_input.h"
#include "widgets/error_handler.h"
#include "widgets/progress_button.h"
#include "widgets/progress_circle.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace PasswordChange {

// The captured failure is rethrown only to learn its type. A std::exception gets its sentence from
// ErrorHandler::passwordChangeMessage, and anything else thrown gets the generic unexpected-error
// sentence. It is logged before either.
void showFailure(QWidget* page, std::exception_ptr failure, SnackbarKind kind) {
    logError(u"Cambio password non riuscito: "_s, failure);
    QString message;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        message = ErrorHandler::passwordChangeMessage(error);
    } catch (...) {
        message = ErrorHandler::unexpectedErrorMessage();
    }
    Snackbar::show(page, message, kind);
}

} // namespace PasswordChange

PasswordChangeForm::PasswordChangeForm(const QString& currentLabel, const QString& shortPasswordMessage,
                                       QWidget* parent)
    : QWidget(parent) {
    auto* column = columnLayout(this, 14);

    m_current = new TextField(currentLabel, u"currentPasswordLineEdit"_s, this);
    m_current->setPassword(true);
    m_current->setPrefixIcon(MaterialIcons::lock_outline);
    m_current->setValidator(TextField::required(u"Inserisci la password attuale"_s));
    column->addWidget(m_current);

    m_new = new TextField(u"Nuova Password"_s, u"newPasswordLineEdit"_s, this);
    m_new->setPassword(true);
    m_new->setPrefixIcon(MaterialIcons::lock);
    // Fewer than six characters fails. Five characters shows shortPasswordMessage and six passes.
    // The length counts UTF-16 units, spaces included, since the text is not trimmed.
    m_new->setValidator([shortPasswordMessage](const QString& text) {
        return text.size() < 6 ? shortPasswordMessage : QString();
    });
    column->addWidget(m_new);

    m_confirm = new TextField(u"Conferma Nuova Password"_s, u"confirmPasswordLineEdit"_s, this);
    m_confirm->setPassword(true);
    m_confirm->setPrefixIcon(MaterialIcons::lock);
    // Reads m_new's text when validation runs, not when the confirmation was typed. Editing the
    // new password afterwards is therefore caught by the next validate().
    m_confirm->setValidator([this](const QString& text) {
        return text != m_new->text() ? u"Le password non coincidono"_s : QString();
    });
    column->addWidget(m_confirm);
    column->addSpacing(8);

    m_submit = new ProgressButton(u"Aggiorna Password"_s, this);
    m_submit->setObjectName(u"updatePasswordButton"_s);
    m_submit->setAccessibleName(u"Aggiorna Password"_s);
    m_submit->setMinimumHeight(52);
    m_submit->setFont(AppTheme::font(TextStyle::bodyLarge, QFont::Bold));
    m_submit->progressCircle()->setFixedSize(20, 20);
    m_submit->progressCircle()->setStrokeWidth(2);
    m_submit->progressCircle()->setColor(Qt::white);
    column->addWidget(m_submit);

    // As on the login page: the page opens with the keyboard in the first field, Enter goes on to the next
    // and, in the last, sends.
    desktop_input::focusOnFirstShow(this, m_current->lineEdit());
    connect(m_current, &TextField::returnPressed, m_new->lineEdit(),
            [this] { m_new->lineEdit()->setFocus(); });
    connect(m_new, &TextField::returnPressed, m_confirm->lineEdit(),
            [this] { m_confirm->lineEdit()->setFocus(); });
    // Enter in the last field clicks the button instead of submitting directly, so the listener on
    // submitButton() handles the keyboard and the mouse alike.
    connect(m_confirm, &TextField::returnPressed, m_submit, &QPushButton::click);
}

bool PasswordChangeForm::validate() {
    return TextField::validateAll({m_current, m_new, m_confirm});
}

QString PasswordChangeForm::currentPassword() const {
    return m_current->text();
}

QString PasswordChangeForm::newPassword() const {
    return m_new->text();
}

// Only the three fields are switched; the submit button and its progress state are left to the
// caller.
void PasswordChangeForm::setFieldsReadOnly(bool readOnly) {
    for (TextField* field : {m_current, m_new, m_confirm})
        field->setReadOnly(readOnly);
}
