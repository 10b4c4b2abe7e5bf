#pragma once

// The welcome page ("/welcome"): four pages presenting the product that turn by themselves every 4 s
// (also by hand), a bar indicator, the button "Accedi al tuo account" to the login page and a link to the
// product's web site.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QTimer;
class Router;
class WelcomeCarousel;
class WelcomePageIndicator;
namespace state {
class ProviderContainer;
}

class WelcomeScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int turnIntervalMs = 4000;

    struct Page {
        QString title;
        QString subtitle;
        char32_t icon;
        QRgb colour;
    };
    static const QList<Page>& pages();

    WelcomeScreen(state::ProviderContainer& container, Router& router, QWidget* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    WelcomeCarousel* carousel() const { return m_carousel; }
    const QTimer* turnTimer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildPage(const Page& page);
    void turn();
    void launchWebsite();

    state::ProviderContainer& m_container;
    QPointer<Router> m_router;
    WelcomeCarousel* m_carousel = nullptr;
    WelcomePageIndicator* m_indicator = nullptr;
    QTimer* m_timer = nullptr;
    int m_currentIndex = 0;
};
