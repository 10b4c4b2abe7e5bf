#include "screens/auth/force_password_change_screen.h"

#include "screens/auth/password_change_form.h"
#include "screens/auth/password_heading.h"
#include "services/platform/app_paths.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/material_icons.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/notice.h"
#include "widgets/page_scaffold.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ForcePasswordChangeScreen::ForcePasswordChangeScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Cambio Password Obbligatorio"_s, context, {.backArrow = false});

    auto* content = new QWidget;
    auto* body = columnLayout(content, 24, {24, 28, 24, 24});
    body->addWidget(
        passwordHeading(MaterialIcons::lock_reset, u"Benvenuto!"_s,
                        u"Per motivi di sicurezza, prima di procedere devi impostare la tua password "
                        "personale definitiva."_s,
                        content));
    m_form = new PasswordChangeForm(u"Vecchia Password (Attuale)"_s,
                                    u"La password deve avere almeno 6 caratteri"_s, content);
    body->addWidget(m_form);
    NoticeLook look = Notice::warning();
    look.textStyle = TextStyle::body;
    m_alreadyChanged = new Notice(QString(), look, content);
    m_alreadyChanged->textLabel()->setObjectName(u"passwordAlreadyChangedLabel"_s);
    m_alreadyChanged->hide();
    body->addWidget(m_alreadyChanged);
    body->addStretch(1);

    scaffold.setBody(scrollingColumn(content, 0, this));

    connect(m_form->submitButton(), &QPushButton::clicked, this,
            [this] { runDetached(this, updatePassword()); });
}

void ForcePasswordChangeScreen::setLoading(bool loading) {
    m_loading = loading;
    m_form->submitButton()->setBusy(loading);
}

QCoro::Task<> ForcePasswordChangeScreen::updatePassword() {
    if (m_loading) co_return;
    // After a saved password only the flag remains: the fields are not checked again.
    if (!isAwaitingFlagClearing() && !m_form->validate()) co_return;
    QPointer<ForcePasswordChangeScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    const ScreenContext context = m_context;
    setLoading(true);

    QString message;
    bool passwordSaved = isAwaitingFlagClearing();
    try {
        QString userId = m_changedUserId;
        if (!passwordSaved) {
            const SupabaseAuthService auth = container.read(supabaseAuthServiceProvider);
            userId = co_await auth.changeOwnPassword(m_form->currentPassword(), m_form->newPassword());
            passwordSaved = true;
            if (self) m_changedUserId = userId;
        }
        co_await container.read(supabaseDataServiceProvider).clearRequiresPasswordChange(userId);
        container.invalidate(currentUserProfileProvider);
        if (!self) co_return;
        m_changedUserId.clear();
        Snackbar::show(this, u"Password aggiornata con successo!"_s, SnackbarKind::Info);
        context.go(AppPaths::splash);
        co_return;
    } catch (const std::exception& error) {
        logError(u"Cambio password non riuscito: "_s, error);
        message = PasswordChange::failureMessage(error);
    }
    if (!self) co_return;
    if (passwordSaved) {
        m_form->setFieldsReadOnly(true);
        m_alreadyChanged->setText(u"La password è già stata cambiata, ma non è stato possibile completare "
                                  "l'operazione. Premi \"Aggiorna Password\" per riprovare."_s);
        m_alreadyChanged->show();
    }
    Snackbar::show(this, message, SnackbarKind::Info);
    setLoading(false);
}
