#include "screens/auth/change_password_screen.h"

#include "screens/auth/password_change_form.h"
#include "screens/auth/password_heading.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/page_scaffold.h"
#include "widgets/premium_card.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ChangePasswordScreen::ChangePasswordScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Modifica Password"_s, context);

    auto* content = new QWidget;
    auto* body = columnLayout(content, 20, {20, 24, 20, 24});
    auto* heading =
        new PremiumCard(passwordHeading(MaterialIcons::shield, u"Sicurezza Account"_s,
                                        u"Per modificare la password, inserisci quella attuale e scegli "
                                        "una nuova password sicura."_s,
                                        nullptr),
                        content);
    heading->setPadding(20);
    body->addWidget(heading);
    m_form = new PasswordChangeForm(u"Password Attuale"_s, u"Almeno 6 caratteri"_s, content);
    body->addWidget(m_form);
    body->addStretch(1);

    scaffold.setBody(scrollingColumn(content, 0, this));

    connect(m_form->submitButton(), &QPushButton::clicked, this,
            [this] { runDetached(this, updatePassword()); });
}

void ChangePasswordScreen::setLoading(bool loading) {
    m_loading = loading;
    m_form->submitButton()->setBusy(loading);
}

QCoro::Task<> ChangePasswordScreen::updatePassword() {
    if (m_loading || !m_form->validate()) co_return;
    QPointer<ChangePasswordScreen> self(this);
    const ScreenContext context = m_context;
    setLoading(true);
    QString message;
    try {
        const SupabaseAuthService auth = m_context.container().read(supabaseAuthServiceProvider);
        co_await auth.changeOwnPassword(m_form->currentPassword(), m_form->newPassword());
        if (!self) co_return;
        setLoading(false);
        Snackbar::show(this, u"Password aggiornata con successo!"_s, SnackbarKind::Success);
        context.pop();
        co_return;
    } catch (const std::exception& error) {
        logError(u"Cambio password non riuscito: "_s, error);
        message = PasswordChange::failureMessage(error);
    }
    if (!self) co_return;
    Snackbar::show(this, message, SnackbarKind::Error);
    setLoading(false);
}
