#include "screens/auth/change_password_screen.h"

#include "router/router.h"
#include "screens/auth/password_change_form.h"
#include "screens/auth/password_heading.h"
#include "services/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/page_bar.h"
#include "widgets/premium_card.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"

#include <QDebug>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ChangePasswordScreen::ChangePasswordScreen(state::ProviderContainer& container, Router& router,
                                           QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(&router) {
    setObjectName(u"ChangePasswordScreen"_s);
    auto* column = pageColumn(this);
    column->addWidget(new PageBar(u"Modifica Password"_s, [this] {
        if (m_router) m_router->pop();
    }));

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(20, 24, 20, 24);
    body->setSpacing(20);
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

    column->addWidget(scrollingColumn(content, 0, this), 1);

    connect(m_form->submitButton(), &QPushButton::clicked, this, [this] {
        auto task = updatePassword();
        Q_UNUSED(task)
    });
}

void ChangePasswordScreen::setLoading(bool loading) {
    m_loading = loading;
    m_form->submitButton()->setBusy(loading);
}

QCoro::Task<> ChangePasswordScreen::updatePassword() {
    if (m_loading || !m_form->validate()) co_return;
    QPointer<ChangePasswordScreen> self(this);
    const QPointer<Router> router = m_router;
    setLoading(true);
    QString message;
    try {
        const auto client = m_container.read(supabaseClientProvider);
        co_await PasswordChange::reauthenticateAndUpdate(client.get(), m_form->currentPassword(),
                                                         m_form->newPassword());
        if (!self) co_return;
        setLoading(false);
        Snackbar::show(this, u"Password aggiornata con successo!"_s, SnackbarKind::Success);
        if (router) router->pop();
        co_return;
    } catch (const std::exception& error) {
        qDebug().noquote() << u"Cambio password non riuscito: "_s + QString::fromUtf8(error.what());
        message = PasswordChange::failureMessage(error);
    }
    if (!self) co_return;
    Snackbar::show(this, message, SnackbarKind::Error);
    setLoading(false);
}
