#pragma once

// Sign out then "/login": the one awaited way every "Esci" leaves the account (services/providers/sign_out.h
// does the signing out).
//
//   co_await signOutToLogin(container, router);   // throws when the backend sign-out failed
//
// A failed backend sign-out is thrown only after the page has moved on: the person is out on this
// machine either way, and the caller decides how to tell them that the server did not confirm it.

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

class QWidget;
class Router;
namespace state {
class ProviderContainer;
}

QCoro::Task<> signOutToLogin(state::ProviderContainer& container, QPointer<Router> router);

// signOutToLogin for a button: a failure is shown as a snackbar in the window of `page` (the page is
// usually gone by then; the window is not). Every page closes, those kept in other tabs too: when any
// holds typed or picked input, the person is asked "Uscire senza salvare?" first, and "Resta" keeps
// everything as it was. `leaving` runs once the sign-out goes ahead.
QCoro::Task<> signOutFromPage(QWidget* page, state::ProviderContainer& container, QPointer<Router> router,
                              std::function<void()> leaving = {});

// The snackbar text for a backend sign-out that failed after the local session was dropped.
QString signOutFailureMessage(const std::exception& error);
