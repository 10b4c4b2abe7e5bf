/*
 * The constructor builds the band once: the class icon beside the pupils heading, then three stat
 * columns, each a tinted round badge over a number and a label. setCounts rewrites the numbers and
 * the heading. setSchoolClass swaps the icon and the colours. paintEvent fills the background with
 * a faint tint of the class colour.
 */
#include "screens/educator/class_day_band.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ClassDayBand::ClassDayBand(const SchoolClass& schoolClass, QWidget* parent)
    : QWidget(parent)
    , m_class(schoolClass) {
    setObjectName(u"classDayBand"_s);
    auto* column = columnLayout(this, 16, {20, 18, 20, 22});

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    m_icon = new UniversalIcon(IconData::from(schoolClass.icon), schoolClass.color, 40, this);
    top->addWidget(m_icon);
    m_pupils = new QLabel(this);
    m_pupils->setTextFormat(Qt::PlainText);
    m_pupils->setObjectName(u"pupilsLabel"_s);
    m_pupils->setFont(AppTheme::font(TextStyle::headlineLarge));
    top->addWidget(m_pupils, 1);
    column->addLayout(top);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(8);
    // The order of these three calls sets the order of m_stats, which setCounts pairs with
    // present, absent and lunches.
    stats->addWidget(buildStat(u"Presenti"_s, MaterialIcons::how_to_reg, Palette::green500), 1);
    stats->addWidget(buildStat(u"Assenti"_s, MaterialIcons::event_busy, Palette::redA200), 1);
    stats->addWidget(buildStat(u"Pranzi"_s, MaterialIcons::restaurant, Palette::orange500), 1);
    column->addLayout(stats);

    // Fills the heading and the numbers before any counts arrive; applyColour then tints what was
    // just built.
    setCounts({});
    applyColour();
}

QWidget* ClassDayBand::buildStat(const QString& label, char32_t icon, QRgb colour) {
    auto* stat = new QWidget(this);
    // "Presenti" becomes the object name "presentiStat".
    stat->setObjectName(label.toLower() + u"Stat"_s);
    auto* column = columnLayout(stat, 4);
    auto* badge = new QWidget(stat);
    badge->setFixedSize(48, 48);
    // The badge and the number keep the stat's own palette colour; only the label follows the
    // class colour.
    Style::surface(badge, {.background = AppTheme::withOpacity(colour, 0.15), .radius = 24});
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(new UniversalIcon(IconData::material(icon), QColor::fromRgba(colour), 24, badge),
                           0, Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto* value = themedLabel(u"0"_s, AppTheme::font(TextStyle::headline), colour, stat);
    value->setAlignment(Qt::AlignCenter);
    column->addWidget(value);
    auto* name = new QLabel(label, stat);
    name->setFont(AppTheme::font(TextStyle::caption, QFont::Bold));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    m_stats.append({value, name, colour});
    return stat;
}

void ClassDayBand::setSchoolClass(const SchoolClass& schoolClass) {
    m_class = schoolClass;
    m_icon->setIcon(IconData::from(schoolClass.icon));
    applyColour();
}

void ClassDayBand::setCounts(const roster::DayCounts& counts) {
    m_pupils->setText(QString::number(counts.pupils) + u" Alunni iscritti"_s);
    // Indexed in step with m_stats, so this order must match the construction order in the
    // constructor.
    const QList<int> values{counts.present, counts.absent, counts.lunches};
    for (int i = 0; i < m_stats.size(); ++i) {
        m_stats[i].value->setText(QString::number(values.at(i)));
        // Screen readers get the label and the number together, e.g. "Assenti: 2".
        m_stats[i].value->setAccessibleName(m_stats[i].label->text() + u": "_s +
                                            QString::number(values.at(i)));
    }
}

QString ClassDayBand::pupilsText() const {
    return m_pupils->text();
}

QString ClassDayBand::countText(const QString& label) const {
    // Looks up by the label's visible text. An unknown label gives an empty string.
    for (const Stat& stat : m_stats)
        if (stat.label->text() == label) return stat.value->text();
    return {};
}

void ClassDayBand::applyColour() {
    m_icon->setColor(m_class.color);
    Style::textColour(m_pupils, m_class.color);
    QColor faded = m_class.color;
    // Labels use the class colour at 80% opacity, so they sit below the heading's full colour.
    faded.setAlphaF(0.8);
    for (const Stat& stat : m_stats)
        Style::textColour(stat.label, faded);
    // The background is painted from m_class.color, so a colour change needs a repaint.
    update();
}

void ClassDayBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_class.color;
    fill.setAlphaF(0.1);
    // Square at the top, where the bar sits; rounded 30 at the bottom.
    const QRectF r = rect();
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    // For a 400×200 band, the right side runs down to y 170, then curves with the corner as
    // control point to (370, 200). The left side mirrors it.
    path.lineTo(r.right(), r.bottom() - 30);
    path.quadTo(r.bottomRight(), QPointF(r.right() - 30, r.bottom()));
    path.lineTo(r.left() + 30, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - 30));
    path.closeSubpath();
    p.fillPath(path, fill);
}
