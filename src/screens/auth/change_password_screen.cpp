/*
 * Builds the voluntary password-change page: a centred heading card and a PasswordChangeForm in a
 * scrolling column, with a FormSave that drives the submit button's busy look. A click on submit
 * starts updatePassword. It validates the form, then hands FormSave a write that reads the auth
 * service from the provider container and changes the own password from the current and chosen
 * values. The FormSave options ask for a success message and popAfter, and a failure is shown in
 * place as an Error snackbar.
 */
#include "screens/auth/change_password_screen.h"

#include "screens/auth/password_change_form.h"
#include "screens/auth/password_heading.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/form_save.h"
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
    // A card, not a ListTile: the page's centred heading.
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

    // The failure callback shows the error itself through PasswordChange::showFailure and returns
    // true. The success text and closing the page are left to FormSave's options.
    m_save = new FormSave(this, context,
                          {.success = u"Password aggiornata con successo!"_s,
                           .popAfter = true,
                           .shownInPlace = [this](std::exception_ptr failure) {
                               PasswordChange::showFailure(this, failure, SnackbarKind::Error);
                               return true;
                           }});
    // The button is captured by value, so the busy callback reaches it without going through the
    // page's members.
    m_save->setBusyLook([button = m_form->submitButton()](bool busy) { button->setBusy(busy); });
    // runDetached is given this page and the coroutine, so the click handler returns without
    // awaiting the save.
    connect(m_form->submitButton(), &QPushButton::clicked, this,
            [this] { runDetached(this, updatePassword()); });
}

bool ChangePasswordScreen::isLoading() const {
    return m_save->isSaving();
}

QCoro::Task<> ChangePasswordScreen::updatePassword() {
    // A second press while a save is running is ignored, and an invalid form stops here before
    // anything is sent.
    if (m_save->isSaving() || !m_form->validate()) co_return;
    // Only the container pointer and copies of the two passwords go into the write, so once it
    // starts it holds nothing of the form's widgets.
    state::ProviderContainer* container = &m_context.container();
    const QString current = m_form->currentPassword();
    const QString chosen = m_form->newPassword();
    auto write = [container, current, chosen]() -> QCoro::Task<> {
        const SupabaseAuthService auth = container->read(supabaseAuthServiceProvider);
        co_await auth.changeOwnPassword(current, chosen);
    };
    // Success and failure are FormSave's to report here; the awaited result is not used.
    auto running = m_save->run(std::move(write));
    co_await std::move(running);
}
