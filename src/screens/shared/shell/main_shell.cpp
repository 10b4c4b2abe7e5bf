/*
 * Frames the navigation shell's branch pages with a bottom bar of two tabs and a round school-logo
 * button docked in the bar's notch. The constructor takes over the shell's branch container as the
 * page body and builds the bar and the logo. It also listens to the current school tenant, which
 * feeds the logo's image and is copied when the logo is tapped. A tap plays a one-turn flip whose
 * end opens a bottom sheet about the school. A tab tap switches branch, or on the current tab goes
 * back to its first page after asking about unsaved input. relayout places body, bar and logo by
 * hand on every resize.
 */
#include "screens/shared/shell/main_shell.h"

#include "router/navigation_shell.h"
#include "services/platform/push_notification_service.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/box_layouts.h"
#include "widgets/network_image.h"
#include "widgets/snackbar.h"
#include "widgets/soft_shadow.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"
#include "widgets/unsaved_input.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// An absent logo URL becomes an empty string, which both the logo button and the sheet treat as no
// logo.
QString logoUrlOf(const SchoolTenant& tenant) {
    return tenant.logoUrl.value_or(QString());
}

} // namespace

namespace mainshell {

// One tab of the bar: icon above a one-line label, in the main colour when current.
class NavItem : public QAbstractButton {
public:
    // Expanding both ways, so the two tabs share the bar's row. Only Tab gives the item focus, not
    // a click.
    NavItem(char32_t icon, const QString& label, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(icon) {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // Repaints and changes the spoken description only when the state really changes; a current
    // tab is described as "Scheda attiva".
    void setCurrent(bool current) {
        if (m_current == current) return;
        m_current = current;
        setAccessibleDescription(current ? u"Scheda attiva"_s : QString());
        update();
    }
    bool isCurrent() const { return m_current; }

protected:
    // Draws by hand: a tinted rounded rect when focused, a 26 px icon centred across the width at
    // y 10, and below it at y 40 the label on one line, cut off at the right. On a 100 px wide tab
    // the icon spans x 37 to 63 and the label box x 4 to 96.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = m_current ? AppTheme::color(AppTheme::primary) : QColor(Qt::gray);
        if (hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::withOpacity(AppTheme::primary, 0.08));
            p.drawRoundedRect(rect().adjusted(6, 4, -6, -4), 12, 12);
        }
        const QRectF iconBox(width() / 2.0 - 13, 10, 26, 26);
        UniversalIcon::paint(p, iconBox, IconData::material(m_icon), colour);
        QFont font = AppTheme::font(TextStyle::caption, m_current ? QFont::Bold : QFont::Normal);
        p.setFont(font);
        p.setPen(colour);
        const QRect labelBox(4, 40, width() - 8, 18);
        p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop,
                   QFontMetrics(font).elidedText(text(), Qt::ElideRight, labelBox.width()));
    }

private:
    char32_t m_icon;
    bool m_current = false;
};

// The white bar with a round notch in the middle of its top edge.
class BottomBar : public QWidget {
public:
    // The translucent background lets what lies behind show through the notch and the shadow room
    // above the surface.
    explicit BottomBar(QWidget* parent)
        : QWidget(parent) {
        setObjectName(u"bottomBar"_s);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    static constexpr int shadowRoom = 10; // drawn above the bar's surface

protected:
    // The shape is the surface rectangle minus a circle of radius logoDiameter/2 + 6 centred on
    // the surface's top edge, so the docked logo has 6 px to spare in the notch.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF surface(0, shadowRoom, width(), height() - shadowRoom);
        const qreal notch = MainShell::logoDiameter / 2.0 + 6;
        QPainterPath shape;
        shape.addRect(surface);
        QPainterPath hole;
        hole.addEllipse(QPointF(width() / 2.0, shadowRoom), notch, notch);
        shape = shape.subtracted(hole);

        // A soft line of shadow along the top edge, following the notch.
        for (int i = 0; i < 4; ++i) {
            // Four strokes of the outline widen 2, 4, 6 and 8 px while black's alpha falls 10, 8,
            // 6, 4. The fill drawn afterwards covers their inner halves, leaving a shade outside
            // the shape that is darkest at the edge.
            p.setPen(QPen(AppTheme::color(Palette::withAlpha(Palette::black, 10 - 2 * i)), 2 + 2 * i));
            p.setBrush(Qt::NoBrush);
            p.drawPath(shape);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::color(AppTheme::surface));
        p.drawPath(shape);
    }
};

// The round school-logo button; turns about its vertical axis by `angle` (radians).
class SchoolLogoButton : public QAbstractButton {
public:
    static constexpr int margin = 12; // room for the shadow

    // The widget is the logo's diameter plus twice the margin, so the shadow drawn around the
    // circle stays inside it.
    explicit SchoolLogoButton(QWidget* parent)
        : QAbstractButton(parent) {
        // Same name as the transition page's badge: the logo the user just saw lands here.
        setObjectName(u"school_logo_badge"_s);
        setAccessibleName(u"Informazioni sulla scuola"_s);
        setToolTip(u"Informazioni sulla scuola"_s);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(MainShell::logoDiameter + 2 * margin, MainShell::logoDiameter + 2 * margin);
    }

    // The same URL again does nothing. A new URL drops the old image at once, so the school icon
    // shows until the load answers. The callback compares the URL it asked for with m_url, so a
    // late answer for an earlier URL is dropped. A failed load leaves no image, so the icon stays.
    void setLogoUrl(const QString& url) {
        if (url == m_url) return;
        m_url = url;
        m_image = QImage();
        if (!url.isEmpty()) {
            const QString requested = url;
            ImageCache::instance().load(QUrl(url), this, [this, requested](const QImage& image, bool ok) {
                if (requested != m_url) return;
                m_image = ok ? image : QImage();
                update();
            });
        }
        update();
    }
    QString logoUrl() const { return m_url; }
    // This is the same test paintEvent uses to choose the icon over the image.
    bool showsIcon() const { return m_url.isEmpty() || m_image.isNull(); }

    void setAngle(qreal angle) {
        m_angle = angle;
        update();
    }
    qreal angle() const { return m_angle; }

protected:
    // The transform turns the painting about a vertical axis through the centre by m_angle, so at
    // π/2 the disc is seen edge-on and at π it shows its back. Shadow, disc, image and focus ring
    // all turn together.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = rect().center() + QPointF(0.5, 0.5);
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(qRadiansToDegrees(m_angle), Qt::YAxis);
        turn.translate(-centre.x(), -centre.y());
        p.setTransform(turn);

        const QRectF circle(margin, margin, MainShell::logoDiameter, MainShell::logoDiameter);
        SoftShadow::paint(p, circle, circle.width() / 2,
                          AppTheme::color(Palette::withAlpha(Palette::black, 50)), 10, QPointF(0, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(circle);
        // The school icon also while the logo loads or when it cannot be loaded (offline).
        if (m_url.isEmpty() || m_image.isNull()) {
            UniversalIcon::paint(p, circle.adjusted(16, 16, -16, -16),
                                 IconData::material(MaterialIcons::school),
                                 AppTheme::color(AppTheme::primary));
        } else {
            QPainterPath clip;
            clip.addEllipse(circle);
            p.setClipPath(clip);
            // The image is scaled to cover the circle, centred, then clipped to it. A 200×100
            // image in a circle of diameter D becomes 2D by D and loses D/2 on each side.
            const QSizeF scaled =
                QSizeF(m_image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(circle.center().x() - scaled.width() / 2,
                               circle.center().y() - scaled.height() / 2, scaled.width(), scaled.height()),
                        m_image);
            p.setClipping(false);
        }
        if (hasFocus()) {
            p.setPen(QPen(AppTheme::color(AppTheme::primary), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(-3, -3, 3, 3));
        }
    }
    // Only presses within the disc's radius plus 2 px of the centre count, so clicks in the
    // margin's corners are ignored.
    bool hitButton(const QPoint& pos) const override {
        const QPointF d = pos - QRectF(rect()).center();
        return std::hypot(d.x(), d.y()) <= MainShell::logoDiameter / 2.0 + 2;
    }

private:
    QString m_url;
    QImage m_image;
    qreal m_angle = 0;
};

// One line of the school sheet: the icon on a small tinted tile, then the text.
QWidget* infoRow(char32_t icon, const QString& text, const QString& name) {
    // The row and its label are made without parents, and the caller's layout takes them over. The
    // text can be selected with the mouse.
    auto* row = new QWidget;
    auto* layout = rowLayout(row, 14, {0, 6, 0, 6});
    auto* tile = new QLabel;
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(UniversalIcon::pixmap(IconData::material(icon), 22, AppTheme::color(AppTheme::primary),
                                          tile->devicePixelRatioF()));
    Style::surface(tile, {.background = AppTheme::withOpacity(AppTheme::primary, 0.10), .radius = 12});
    layout->addWidget(tile);
    auto* label = wrappedLabel(text, AppTheme::bodyLarge(), AppTheme::textDark);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label, 1);
    return row;
}

} // namespace mainshell

using namespace mainshell;

MainShell::MainShell(NavigationShell& navigationShell, state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_shell(navigationShell)
    , m_container(container) {
    setObjectName(u"mainShell"_s);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppTheme::color(AppTheme::background));
    setPalette(palette);

    // The body is the shell's branch container, reparented onto this frame. It gets no layout and
    // is placed by relayout.
    m_body = m_shell.branchContainer();
    m_body->setParent(this);
    m_body->show();

    m_bar = new BottomBar(this);
    // The row's top margin equals shadowRoom, so the tabs sit on the bar's surface and not in the
    // room above it. The fixed gap of logoDiameter + 24 between the tabs keeps the middle free for
    // the logo.
    auto* row = rowLayout(m_bar, 0, {8, BottomBar::shadowRoom, 8, 0});
    m_home = new NavItem(MaterialIcons::dashboard, u"Home"_s, m_bar);
    m_home->setObjectName(u"homeTab"_s);
    m_settings = new NavItem(MaterialIcons::settings, u"Impostazioni"_s, m_bar);
    m_settings->setObjectName(u"settingsTab"_s);
    row->addWidget(m_home, 1);
    row->addSpacing(logoDiameter + 24);
    row->addWidget(m_settings, 1);
    // The tabs map to branches 0 and 1, the same indexes updateTabs checks.
    connect(m_home, &QAbstractButton::clicked, this, [this] { onItemTapped(0); });
    connect(m_settings, &QAbstractButton::clicked, this, [this] { onItemTapped(1); });

    m_logo = new SchoolLogoButton(this);
    Snackbar::keepClear(m_bar);
    Snackbar::keepClear(m_logo);
    connect(m_logo, &QAbstractButton::clicked, this, &MainShell::onLogoTapped);

    // One full turn from 0 to 2π radians, eased in and out, setting the logo's angle at each step.
    m_flip = new QVariantAnimation(this);
    m_flip->setStartValue(0.0);
    m_flip->setEndValue(2 * M_PI);
    m_flip->setDuration(flipDurationMs);
    m_flip->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_flip, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_logo->setAngle(value.toReal()); });
    // Only a turn that runs to its end opens the sheet: a restarted turn is stopped, which emits nothing.
    connect(m_flip, &QVariantAnimation::finished, this, [this] {
        // The angle goes back to 0 at the end, so the logo rests face-on. The sheet shows the
        // tenant copied at the tap, not any newer one.
        m_logo->setAngle(0);
        if (m_tenantAtTap) showSchoolInfoModal(*m_tenantAtTap);
    });

    // updateTabs runs once now, so the current tab is marked before any branch change.
    connect(&m_shell, &NavigationShell::currentIndexChanged, this, &MainShell::updateTabs);
    updateTabs();

    // An absent value outside a reload clears the tenant. The logo URL then becomes empty, the
    // button shows the school icon and onLogoTapped does nothing.
    m_container.listen(currentSchoolTenantProvider, this,
                       [this](const state::AsyncValue<std::optional<SchoolTenant>>& value) {
                           // While reloading or after a failed reload the last value stays.
                           const auto* tenant = value.valueOrNull();
                           if (tenant)
                               m_tenant = *tenant;
                           else if (!value.isRefreshing())
                               m_tenant.reset();
                           m_logo->setLogoUrl(m_tenant ? logoUrlOf(*m_tenant) : QString());
                       });

    // Started each time a shell's frame is set up, once the frame exists.
    QTimer::singleShot(0, this, [this] { PushNotificationService::init(this); });
}

MainShell::~MainShell() = default;

QAbstractButton* MainShell::homeTab() const {
    return m_home;
}

QAbstractButton* MainShell::settingsTab() const {
    return m_settings;
}

QAbstractButton* MainShell::logoButton() const {
    return m_logo;
}

bool MainShell::isFlipping() const {
    // True only while a turn runs; a stopped or finished turn does not count.
    return m_flip->state() == QAbstractAnimation::Running;
}

void MainShell::onItemTapped(int index) {
    // The current tab again goes back to the branch's first page, closing the pages over it: it asks first
    // over what they hold unsaved, as their back arrow does. Another tab keeps this one's pages as they are.
    const bool reset = index == m_shell.currentIndex();
    if (!reset) {
        m_shell.goBranch(index, false);
        return;
    }
    // The shell is held by a QPointer because this step may run later, after the user answers, and
    // it does nothing if the shell is gone by then.
    auto toFirstPage = [shell = QPointer(&m_shell), index] {
        if (shell) shell->goBranch(index, true);
    };
    // The reset closes every page over the branch's first, the one on top and those kept beneath it.
    const auto* branches = qobject_cast<const QStackedWidget*>(m_shell.branchContainer());
    const auto* pages = branches ? qobject_cast<const QStackedWidget*>(branches->currentWidget()) : nullptr;
    // Starts at 1 because the reset keeps the first page, so it is never checked. The lowest page
    // holding unsaved input gets the reset as its continuation, and the loop stops there.
    for (int i = 1; pages && i < pages->count(); ++i) {
        if (unsaved_input::holdsUnsaved(pages->widget(i), unsaved_input::Reach::Kept)) {
            unsaved_input::leaveAfterAsking(pages->widget(i), std::move(toFirstPage),
                                            unsaved_input::Reach::Kept);
            return;
        }
    }
    toFirstPage();
}

void MainShell::onLogoTapped() {
    // Without a tenant a tap does nothing, not even the turn.
    if (!m_tenant) return;
    m_tenantAtTap = m_tenant;
    // Stopping first makes a tap during a turn restart it from 0.
    m_flip->stop();
    m_flip->start();
}

void MainShell::showSchoolInfoModal(const SchoolTenant& tenant) {
    // The tenant is copied into the builder, so the sheet does not follow later tenant changes.
    runDetached(this, AppUI::showModalBottomSheet(
                          this, [tenant](ModalOverlay&) { return buildSchoolInfoCard(tenant); },
                          {.backgroundColor = QColor(Qt::transparent), .isScrollControlled = true}));
}

QWidget* MainShell::buildSchoolInfoCard(const SchoolTenant& tenant) {
    auto* card = new QWidget;
    card->setObjectName(u"schoolInfoCard"_s);
    Style::surface(card, {.background = Qt::white, .radius = 28, .roundTopOnly = true});
    auto* layout = columnLayout(card, 8, {24, 12, 24, 24});

    auto* handle = new QWidget;
    handle->setFixedSize(40, 4);
    Style::surface(handle, {.background = AppTheme::color(AppTheme::divider), .radius = 2});
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    auto* logo = new NetworkImage;
    logo->setObjectName(u"schoolInfoLogo"_s);
    logo->setCircle(true);
    logo->setPlaceholderIcon(MaterialIcons::school);
    logo->setPlaceholderOnFailure(true);
    logo->setFixedSize(96, 96);
    // An empty URL is not passed to the image, so its placeholder school icon shows; a failed load
    // shows the placeholder too.
    const QString url = logoUrlOf(tenant);
    if (!url.isEmpty()) logo->setUrl(QUrl(url));
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    // Each missing field shows a fixed fallback text instead of an empty line.
    auto* name = wrappedLabel(tenant.name.value_or(u"Scuola Non Definita"_s),
                              AppTheme::font(TextStyle::headlineLarge), AppTheme::textDark);
    name->setObjectName(u"schoolInfoName"_s);
    name->setAlignment(Qt::AlignHCenter);
    layout->addWidget(name);
    layout->addSpacing(12);

    layout->addWidget(infoRow(MaterialIcons::location_on,
                              tenant.address.value_or(u"Nessun indirizzo disponibile"_s),
                              u"schoolInfoAddress"_s));
    layout->addWidget(infoRow(MaterialIcons::email, tenant.email.value_or(u"Nessuna email fornita"_s),
                              u"schoolInfoEmail"_s));
    layout->addWidget(infoRow(MaterialIcons::phone, tenant.phone.value_or(u"Nessun telefono fornito"_s),
                              u"schoolInfoPhone"_s));
    layout->addSpacing(16);

    auto* close = new QPushButton(u"Chiudi"_s);
    close->setObjectName(u"schoolInfoClose"_s);
    close->setAccessibleName(u"Chiudi"_s);
    close->setMinimumHeight(48);
    close->setCursor(Qt::PointingHandCursor);
    // Closing is tied to the card: the card is the connection's context and is what dismiss is
    // given.
    QObject::connect(close, &QPushButton::clicked, card, [card] { ModalOverlay::dismiss(card); });
    layout->addWidget(close);
    return card;
}

void MainShell::updateTabs() {
    // An index other than 0 or 1 leaves neither tab marked.
    m_home->setCurrent(m_shell.currentIndex() == 0);
    m_settings->setCurrent(m_shell.currentIndex() == 1);
}

void MainShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void MainShell::relayout() {
    // barTotal includes the shadow room drawn above the bar's surface.
    const int barTotal = barHeight + BottomBar::shadowRoom;
    // The logo rises half its height above the bar: the page ends above it, so its last row (the lowest
    // tile of a scrolling page) can be seen and clicked.
    m_body->setGeometry(0, 0, width(), height() - barHeight - logoRise);
    // With a height of 800, the bar starts at 800 − barHeight − 10, and its surface starts 10 px
    // lower at 800 − barHeight, which is top below. The notch is centred on that edge, and the
    // logo's centre is put there, so the two meet.
    m_bar->setGeometry(0, height() - barTotal, width(), barTotal);
    // The bar is raised over the body; the logo is raised after it, so it lies over both.
    m_bar->raise();
    // Docked in the notch: the button's centre on the bar's top edge.
    const int top = height() - barHeight;
    m_logo->move(width() / 2 - m_logo->width() / 2, top - m_logo->height() / 2);
    m_logo->raise();
}
