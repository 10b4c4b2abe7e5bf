#include "screens/admin/reset_password_dialog.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/app_ui.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ResetPasswordDialog::ResetPasswordDialog(const QString& fullName, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"ResetPasswordDialog"_s);
    setWindowTitle(u"Resetta Password"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* title =
        themedLabel(u"Resetta Password"_s, AppTheme::font(TextStyle::headline), AppTheme::textDark, this);
    title->setObjectName(u"dialogTitleLabel"_s);
    column->addWidget(title);
    auto* text = wrappedLabel(u"Stai per resettare la password di "_s + fullName +
                                  u". L'utente dovrà cambiarla al prossimo accesso."_s,
                              AppTheme::font(TextStyle::body), AppTheme::textDark, this);
    text->setObjectName(u"dialogTextLabel"_s);
    column->addWidget(text);
    m_password = new TextField(u"Nuova Password Temporanea"_s, u"newPasswordLineEdit"_s, this);
    m_password->setPassword(true);
    column->addWidget(m_password);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(u"Annulla"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    Style::button(cancel, ButtonVariant::text, {.colour = AppTheme::color(AppTheme::textGrey)});
    connect(cancel, &QPushButton::clicked, this, &ResetPasswordDialog::cancelled);
    buttons->addWidget(cancel);
    auto* reset = new QPushButton(u"Resetta"_s, this);
    reset->setObjectName(u"resetButton"_s);
    reset->setDefault(true);
    Style::button(reset, ButtonVariant::primary);
    connect(reset, &QPushButton::clicked, this, [this] {
        const QString typed = m_password->text();
        if (!typed.isEmpty()) Q_EMIT answered(typed);
    });
    buttons->addWidget(reset);
    column->addLayout(buttons);
}

QCoro::Task<std::optional<QString>> ResetPasswordDialog::ask(QWidget* context, QString fullName) {
    AppUI::Builder build = [fullName](ModalOverlay& overlay) -> QWidget* {
        auto* dialog = new ResetPasswordDialog(fullName);
        QObject::connect(dialog, &ResetPasswordDialog::answered, &overlay,
                         [&overlay](const QString& password) { overlay.closeWith(password); });
        QObject::connect(dialog, &ResetPasswordDialog::cancelled, &overlay,
                         [&overlay] { overlay.dismiss(); });
        return dialog;
    };
    auto dialog = AppUI::showDialog(context, std::move(build));
    const std::optional<QVariant> answer = co_await std::move(dialog);
    if (!answer || !answer->canConvert<QString>()) co_return std::nullopt;
    co_return answer->toString();
}
