/*
 * Builds the temporary-password dialog and its awaitable ask helper. The widget only emits
 * cancelled or confirmed. ask wraps it in a modal overlay, maps cancelled to closeWith(false) and
 * confirmed to closeWith(password), then awaits the overlay's result. The type check after the
 * await turns both the false of a cancel and a dismissal into nullopt, so only a string comes back
 * as the password.
 */
#include "screens/admin/reset_password_dialog.h"

#include "theme/app_theme.h"
#include "widgets/account_errors.h"
#include "widgets/app_ui.h"
#include "widgets/dialog_column.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ResetPasswordDialog::ResetPasswordDialog(const ResetPasswordTexts& texts, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"resetPasswordDialog"_s);
    QVBoxLayout* column = dialogColumn(this, texts.title, {.titleObjectName = u"resetPasswordTitleLabel"_s});
    auto* text = wrappedLabel(texts.text, AppTheme::bodyMedium(), AppTheme::textGrey, this);
    text->setObjectName(u"resetPasswordTextLabel"_s);
    column->addWidget(text);

    m_password = new TextField(texts.fieldLabel, u"temporaryPasswordLineEdit"_s, this);
    m_password->setPassword(true);
    // Checked here as the account service would: its refusal would only come after the dialog closed.
    m_password->setValidator(accountErrors::newPassword());
    column->addWidget(m_password);
    column->addSpacing(8);

    m_cancel = new QPushButton(u"Annulla"_s, this);
    m_cancel->setObjectName(u"resetPasswordCancelButton"_s);
    m_confirm = new QPushButton(texts.confirmLabel, this);
    m_confirm->setObjectName(u"resetPasswordConfirmButton"_s);
    addDialogActions(column, m_cancel, m_confirm);

    connect(m_cancel, &QPushButton::clicked, this, &ResetPasswordDialog::cancelled);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // An empty field leaves the dialog open; blanks are a password like any other.
        const QString password = m_password->text();
        // Emptiness is tested first, with no message; only non-empty text goes through the
        // validator, which can show its error under the field.
        if (!password.isEmpty() && m_password->validate()) Q_EMIT confirmed(password);
    });
}

QCoro::Task<std::optional<QString>> ResetPasswordDialog::ask(QWidget* context, ResetPasswordTexts texts) {
    AppUI::Builder build = [texts](ModalOverlay& dialog) -> QWidget* {
        auto* box = new ResetPasswordDialog(texts);
        QObject::connect(box, &ResetPasswordDialog::cancelled, &dialog,
                         [&dialog] { dialog.closeWith(false); });
        QObject::connect(box, &ResetPasswordDialog::confirmed, &dialog,
                         [&dialog](const QString& password) { dialog.closeWith(password); });
        return box;
    };
    auto shown = AppUI::showDialog(context, std::move(build));
    const std::optional<QVariant> result = co_await std::move(shown);
    // A cancel yields a bool false and a dismissal no value; for example, closeWith(false) fails
    // the type check and returns nullopt.
    if (!result || result->metaType() != QMetaType::fromType<QString>()) co_return std::nullopt;
    co_return result->toString();
}
