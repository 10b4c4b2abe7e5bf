#pragma once

// The welcome page ("/welcome"): four pages presenting the product that turn by themselves every 4 s
// (also by hand), a bar indicator, the button "Accedi al tuo account" to the login page and a link to the
// product's web site.

#include "widgets/screen_context.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QTimer;
class WelcomeCarousel;
class WelcomePageIndicator;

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

    explicit WelcomeScreen(const ScreenContext& context, QWidget* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    WelcomeCarousel* carousel() const { return m_carousel; }
    const QTimer* turnTimer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildPage(const Page& page);
    void turn();
    void launchWebsite();

    ScreenContext m_context;
    WelcomeCarousel* m_carousel = nullptr;
    WelcomePageIndicator* m_indicator = nullptr;
    QTimer* m_timer = nullptr;
    int m_currentIndex = 0;
};
