/*
 * Builds the forced password-change page without a back arrow: a heading, the PasswordChangeForm
 * and a hidden warning Notice, under a FormSave that shows failures as Info snackbars.
 * updatePassword runs two stages inside one FormSave write. First it changes the own password,
 * which is skipped once a user id is recorded. Then it clears the profile's requires-change flag
 * for that id and invalidates the current-profile provider. On success the page goes to the splash
 * path. On failure it keeps any id the write obtained, and if there is one it locks the fields and
 * shows the notice, so that the next press retries only the clearing.
 */
#include "screens/auth/force_password_change_screen.h"

#include "screens/auth/password_change_form.h"
#include "screens/auth/password_heading.h"
#include "services/platform/app_paths.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/form_save.h"
#include "widgets/notice.h"
#include "widgets/page_scaffold.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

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
    // Starts from the warning look but with body-sized text. The notice stays empty and hidden
    // until a failed flag clearing is recorded.
    NoticeLook look = Notice::warning();
    look.textStyle = TextStyle::body;
    m_alreadyChanged = new Notice(QString(), look, content);
    m_alreadyChanged->textLabel()->setObjectName(u"passwordAlreadyChangedLabel"_s);
    m_alreadyChanged->hide();
    body->addWidget(m_alreadyChanged);
    body->addStretch(1);

    scaffold.setBody(scrollingColumn(content, 0, this));

    // Failures here are reported as Info snackbars, not Error ones; the callback returns true once
    // it has shown them.
    m_save = new FormSave(this, context, {.shownInPlace = [this](std::exception_ptr failure) {
                              PasswordChange::showFailure(this, failure, SnackbarKind::Info);
                              return true;
                          }});
    m_save->setBusyLook([button = m_form->submitButton()](bool busy) { button->setBusy(busy); });
    connect(m_form->submitButton(), &QPushButton::clicked, this,
            [this] { runDetached(this, updatePassword()); });
}

bool ForcePasswordChangeScreen::isLoading() const {
    return m_save->isSaving();
}

QCoro::Task<> ForcePasswordChangeScreen::updatePassword() {
    if (m_save->isSaving()) co_return;
    // After a saved password only the flag remains: the fields are not checked again.
    if (!isAwaitingFlagClearing() && !m_form->validate()) co_return;
    // self detects a page destroyed while the write is awaited. The copied context lets navigation
    // happen without reading the page's members.
    QPointer<ForcePasswordChangeScreen> self(this);
    state::ProviderContainer* container = &m_context.container();
    const ScreenContext context = m_context;
    // The write outlives a page gone meanwhile: what it has done is kept here, not on the page.
    const auto changedUserId = std::make_shared<QString>(m_changedUserId);
    const QString current = m_form->currentPassword();
    const QString chosen = m_form->newPassword();
    // When changedUserId already holds an id, the password call is skipped and only the clearing
    // and the refresh run. Example: a first press saves the password and gets id X, but the
    // clearing throws. The page keeps X, so the second press goes straight to clearing the flag
    // for X.
    auto write = [container, changedUserId, current, chosen]() -> QCoro::Task<> {
        if (changedUserId->isEmpty()) {
            const SupabaseAuthService auth = container->read(supabaseAuthServiceProvider);
            *changedUserId = co_await auth.changeOwnPassword(current, chosen);
        }
        // This runs after the password change in the same write. If it throws, changedUserId
        // already holds the id, which the page copies back below.
        co_await container->read(supabaseDataServiceProvider).clearRequiresPasswordChange(*changedUserId);
        // Invalidated only after the flag is cleared, so the profile read next no longer asks for
        // a change.
        container->invalidate(currentUserProfileProvider);
    };
    auto running = m_save->run(std::move(write));
    const bool done = co_await std::move(running);
    // If the page is gone, nothing is left to update, and the recorded id goes with it.
    if (!self) co_return;
    if (done) {
        m_changedUserId.clear();
        Snackbar::show(this, u"Password aggiornata con successo!"_s, SnackbarKind::Info);
        // Goes through the copied context to splash, where the start-up decision runs again.
        context.go(AppPaths::splash);
        co_return;
    }
    // This is copied back on every failure. If the failure came before any password was saved, the
    // id is still empty, nothing below runs, and the next press validates the form again.
    m_changedUserId = *changedUserId;
    if (isAwaitingFlagClearing()) {
        // Locked because the retry no longer reads the fields: the password they describe is
        // already saved, and the check at the start skips validation.
        m_form->setFieldsReadOnly(true);
        m_alreadyChanged->setText(u"La password è già stata cambiata, ma non è stato possibile completare "
                                  "l'operazione. Premi \"Aggiorna Password\" per riprovare."_s);
        m_alreadyChanged->show();
    }
}
