/*
 * Draws a rounded translucent banner with an icon in a faint circle, a bold heading and a wrapping
 * line, all taken from an AttachmentAvailability computed from a creation time and Clock::now().
 * setCreatedAt recomputes that value, changes the icon to a warning when it is urgent, sets the
 * texts and repaints; paintEvent draws a red ground when urgent and a black one otherwise. The
 * constructor calls setCreatedAt(Clock::now()), so the labels are filled before the owner gives a
 * real time.
 */
#include "screens/shared/gallery/availability_banner.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "widgets/box_layouts.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr QRgb redAccent = Palette::redA200;
constexpr qreal bannerRadius = 20;

// A fixed 40 by 40 disc of 20% white that holds the icon, centred through its own layout.
class IconCircle : public QWidget {
public:
    explicit IconCircle(QWidget* parent)
        : QWidget(parent) {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::withOpacity(Palette::white, 0.2));
        p.drawEllipse(rect());
    }
};

} // namespace

AvailabilityBanner::AvailabilityBanner(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"availabilityBanner"_s);
    // A translucent background leaves the corners outside the rounded shape see-through over the
    // picture.
    setAttribute(Qt::WA_TranslucentBackground);
    // Laid by hand, not a ListTile: a banner over the gallery's picture, on its own translucent ground.
    auto* row = rowLayout(this, 12, {16, 12, 16, 12});

    auto* circle = new IconCircle(this);
    auto* circleLayout = new QHBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    m_icon = new UniversalIcon(IconData::material(MaterialIcons::history), QColor(Qt::white), 22, circle);
    circleLayout->addWidget(m_icon, 0, Qt::AlignCenter);
    row->addWidget(circle, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_heading = new QLabel(this);
    // Plain text, so the availability texts are shown as written.
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setObjectName(u"availabilityHeadingLabel"_s);
    m_heading->setFont(AppTheme::font(TextStyle::body, QFont::Bold));
    Style::textColour(m_heading, Qt::white);
    m_line = new QLabel(this);
    m_line->setTextFormat(Qt::PlainText);
    m_line->setObjectName(u"availabilityLineLabel"_s);
    // The line wraps, which makes the banner's height depend on its width when the gallery places
    // it.
    m_line->setWordWrap(true);
    m_line->setFont(AppTheme::font(TextStyle::caption));
    Style::textColour(m_line, AppTheme::withOpacity(Palette::white, 0.85));
    texts->addWidget(m_heading);
    texts->addWidget(m_line);
    row->addLayout(texts, 1);
    setCreatedAt(Clock::now());
}

void AvailabilityBanner::setCreatedAt(const QDateTime& createdAt) {
    m_availability = AttachmentAvailability::at(createdAt, Clock::now());
    m_icon->setIcon(
        IconData::material(m_availability.isUrgent() ? MaterialIcons::warning : MaterialIcons::history));
    m_heading->setText(m_availability.heading());
    m_line->setText(m_availability.line());
    // The accessible name follows the heading each time the creation time changes.
    setAccessibleName(m_availability.heading());
    update();
}

QString AvailabilityBanner::heading() const {
    return m_heading->text();
}

QString AvailabilityBanner::line() const {
    return m_line->text();
}

void AvailabilityBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the 1-pixel border inside the widget's bounds and sharp.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), bannerRadius, bannerRadius);
    p.setPen(QPen(AppTheme::withOpacity(Palette::white, 0.2), 1));
    // The ground is 60% red when urgent and 50% black otherwise.
    p.setBrush(m_availability.isUrgent() ? AppTheme::withOpacity(redAccent, 0.6)
                                         : AppTheme::withOpacity(Palette::black, 0.5));
    p.drawPath(shape);
}
