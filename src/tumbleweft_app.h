#pragma once

// The root of the application: the one state container, the router with its view, and the refresh of
// every school list every 60 seconds and whenever the application comes back to the foreground. It does
// not connect to the backend itself; the first page (the splash) does, from the ".env" values that the
// root publishes in `appEnvironmentProvider`. Everything it starts goes away with it.

#include "services/providers/app_environment.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

class PageBar;
class QTimer;
class Router;
class RouterView;

class TumbleweftApp : public QWidget {
    Q_OBJECT

public:
    using Refresh = std::function<void(state::ProviderContainer&)>;

    struct Options {
        QHash<QString, QString> environment;
        QString platformRoute = QStringLiteral("/");
        std::chrono::milliseconds refreshInterval = std::chrono::seconds(60);
        // What the timer and the return to the foreground run; invalidateAllSupabaseData when empty.
        Refresh refresh;
    };

    explicit TumbleweftApp(Options options, QWidget* parent = nullptr);
    ~TumbleweftApp() override;

    state::ProviderContainer& container() const { return *m_container; }
    Router& router() const { return *m_router; }
    RouterView& routerView() const { return *m_view; }
    const QTimer& refreshTimer() const { return *m_refreshTimer; }

    // "Pimbrook — <page title>", or "Pimbrook" for a page without a title bar.
    static QString windowTitleFor(const QString& pageTitle);

private:
    void refreshSchoolData();
    // The window title follows the title bar of the page on top, also when the page renames itself.
    void followPageTitle();
    void onApplicationStateChanged(Qt::ApplicationState state);

    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<Router> m_router;
    RouterView* m_view = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_memoryTrim = nullptr;
    Refresh m_refresh;
    Qt::ApplicationState m_lastState;
    bool m_seenActive = false;
    QPointer<PageBar> m_titleBar;
};
