/*
 * Shows the welcome page: a carousel of the pages listed in pages(), each an icon disc with a
 * title and a subtitle, a page indicator, a sign-in button leading to "/login" and a link that
 * opens the website. A timer turns the carousel every turnIntervalMs and wraps from the last page
 * to the first. The carousel's currentChanged keeps m_currentIndex and the indicator in step,
 * whether the turn came from the timer, a drag or a key. The background is a vertical gradient
 * from grey to light blue.
 */
#include "screens/auth/welcome_screen.h"

#include "config/installation_settings.h"
#include "screens/auth/link_button.h"
#include "screens/auth/welcome_carousel.h"
#include "screens/auth/welcome_page_indicator.h"
#include "services/providers/app_environment.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "widgets/box_layouts.h"
#include "widgets/desktop_input.h"
#include "widgets/soft_shadow.h"
#include "widgets/system_opener.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QDebug>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb darkBlue = Palette::brandNavy;
constexpr QRgb cyan = Palette::brandCyan;
constexpr QRgb topGrey = Palette::mist;
constexpr QRgb bottomBlue = Palette::skyWash;
constexpr QRgb subtitleGrey = Palette::grey700;

// The white disc with a soft shadow in the page's colour, holding the page's icon.
class IconDisc : public QWidget {
public:
    // The margin leaves room around the disc for the shadow painted outside it, making the widget
    // 232 px square.
    static constexpr int diameter = 160;
    static constexpr int margin = 36;

    IconDisc(char32_t icon, QRgb colour, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_colour(colour) {
        setFixedSize(diameter + 2 * margin, diameter + 2 * margin);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(margin, margin, diameter, diameter);
        // The shadow is painted before the white disc, so the disc covers its inner part.
        SoftShadow::paint(p, disc, diameter / 2.0, AppTheme::withOpacity(m_colour, 0.15), 30, QPointF(0, 10),
                          5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(disc);
        // An 80 px icon centred on the disc.
        UniversalIcon::paint(p, QRectF(disc.center() - QPointF(40, 40), QSizeF(80, 80)),
                             IconData::material(m_icon), AppTheme::color(m_colour));
    }

private:
    char32_t m_icon;
    QRgb m_colour;
};

} // namespace

const QList<WelcomeScreen::Page>& WelcomeScreen::pages() {
    // Built on the first call and shared afterwards; the constructor and turn() both read its
    // size.
    static const QList<Page> list{
        {u"Benvenuto in Pimbrook"_s, u"Il tuo asilo, a portata di mano.\nSemplice, sicuro, digitale."_s,
         MaterialIcons::school, darkBlue},
        {u"Presenze Smart"_s,
         u"Scansiona il QR code o inserisci il PIN per registrare entrate e uscite in un istante."_s,
         MaterialIcons::qr_code_scanner, Palette::teal500},
        {u"Diario Digitale"_s,
         u"Segui i pasti, i sonnellini e le attività del tuo bambino in tempo reale con foto e video."_s,
         MaterialIcons::menu_book, Palette::pink500},
        {u"Comunicazioni Sicure"_s,
         u"Chat diretta con gli educatori, avvisi e bacheca della scuola sempre aggiornata."_s,
         MaterialIcons::chat_bubble, Palette::orange500},
    };
    return list;
}

WelcomeScreen::WelcomeScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"WelcomeScreen"_s);
    auto* column = columnLayout(this, 0, {24, 24, 24, 24});

    m_carousel = new WelcomeCarousel(this);
    m_carousel->setObjectName(u"welcomeCarousel"_s);
    for (const Page& page : pages())
        m_carousel->addPage(buildPage(page));
    column->addWidget(m_carousel, 1);

    // The indicator gets one bar per entry of pages(), the same count the carousel received.
    m_indicator = new WelcomePageIndicator(int(pages().size()), this);
    column->addWidget(m_indicator, 0, Qt::AlignHCenter);
    column->addSpacing(40);

    auto* login = new QPushButton(u"Accedi al tuo account"_s, this);
    login->setObjectName(u"welcomeLoginButton"_s);
    login->setAccessibleName(u"Accedi al tuo account"_s);
    login->setFixedHeight(60);
    login->setFont(AppTheme::font(TextStyle::title));
    Style::button(login, ButtonVariant::pill,
                  {.colour = AppTheme::color(darkBlue), .gradientTo = AppTheme::color(cyan)});
    connect(login, &QPushButton::clicked, this, [this] { m_context.go(u"/login"_s); });
    desktop_input::focusOnFirstShow(this, login);
    column->addWidget(login);
    column->addSpacing(12);

    // The first argument is the two-colour rich text shown; the second is the same sentence
    // without markup.
    auto* website = new LinkButton(u"<span style=\"color:%1;\">Sei un istituto? </span>"
                                   "<span style=\"color:%2; font-weight:700;\">Scopri Pimbrook</span>"_s.arg(
                                       AppTheme::css(subtitleGrey), AppTheme::css(darkBlue)),
                                   u"Sei un istituto? Scopri Pimbrook"_s, this);
    website->setObjectName(u"discoverWebsiteButton"_s);
    website->label()->setFont(AppTheme::font(TextStyle::callout));
    connect(website, &QPushButton::clicked, this, &WelcomeScreen::launchWebsite);
    column->addWidget(website, 0, Qt::AlignHCenter);

    // m_currentIndex follows the carousel, so after a drag or a key press the timer turns on from
    // the page shown rather than from its own count.
    connect(m_carousel, &WelcomeCarousel::currentChanged, this, [this](int index) {
        m_currentIndex = index;
        m_indicator->setCurrent(index);
    });

    m_timer = new QTimer(this);
    m_timer->setInterval(turnIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &WelcomeScreen::turn);
    m_timer->start();
}

QWidget* WelcomeScreen::buildPage(const Page& page) {
    auto* box = new QWidget;
    auto* column = columnLayout(box, 0, {8, 0, 8, 0});
    column->addStretch(1);
    column->addWidget(new IconDisc(page.icon, page.colour, box), 0, Qt::AlignHCenter);
    column->addSpacing(12);

    auto* title = wrappedLabel(page.title, AppTheme::font(TextStyle::displayLarge), page.colour, box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(16);

    auto* subtitle = wrappedLabel(QString(), AppTheme::font(TextStyle::bodyLarge), subtitleGrey, box);
    subtitle->setTextFormat(Qt::RichText);
    // The subtitle is HTML-escaped before its line breaks become <br>, so a character such as <
    // shows as itself; the accessible name keeps the plain text.
    subtitle->setText(u"<div style=\"line-height: 150%;\">"_s +
                      page.subtitle.toHtmlEscaped().replace(u'\n', u"<br>"_s) + u"</div>"_s);
    subtitle->setAccessibleName(page.subtitle);
    subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(subtitle);
    column->addStretch(1);
    return box;
}

void WelcomeScreen::turn() {
    // With four pages the timer goes 0, 1, 2, 3 and then back to 0.
    const int next = m_currentIndex < int(pages().size()) - 1 ? m_currentIndex + 1 : 0;
    m_currentIndex = next;
    m_carousel->animateTo(next);
}

void WelcomeScreen::launchWebsite() {
    // The address is resolved from the productWebsiteUrl setting for the environment read from the
    // provider container.
    const QUrl address = InstallationSettings::url(InstallationSettings::productWebsiteUrl,
                                                   m_context.container().read(appEnvironmentProvider));
    // A failed open is only written to the debug log; nothing is shown on screen.
    if (!SystemOpener::open(address)) qDebug().noquote() << u"Could not launch "_s + address.toString();
}

void WelcomeScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Runs top to bottom over the widget's full height, grey at the top and light blue at the
    // bottom.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, AppTheme::color(topGrey));
    gradient.setColorAt(1, AppTheme::color(bottomBlue));
    p.fillRect(rect(), gradient);
}
