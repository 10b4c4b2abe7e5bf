/*
 * IconData names a glyph by its code point and a font family: "Emoji" selects emoji drawing, and
 * any other family selects the icon font. UniversalIcon is a fixed-size widget that resolves its
 * size (its own, else an ancestor's property, else the default) and its colour, then draws through
 * the static paint. Places without a widget call paint, pixmap and toIcon. pixmap renders through
 * paint and caches each result by family, code point, colour, size and pixel ratio, and toIcon
 * builds its normal and disabled states from two such pixmaps.
 */
#include "widgets/universal_icon.h"

#include "theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QtMath>

using namespace Qt::StringLiterals;

// fontPackage stays empty; it plays no part in drawing.
IconData IconData::material(char32_t codePoint) {
    return {codePoint, u"MaterialIcons"_s, {}};
}

IconData IconData::emoji(char32_t codePoint) {
    return {codePoint, u"Emoji"_s, {}};
}

IconData IconData::from(const IconDescriptor& stored) {
    const auto codePoint = char32_t(stored.codePoint);
    // The stored code point is narrowed to char32_t; the descriptor's own isEmoji chooses the
    // kind.
    return stored.isEmoji() ? emoji(codePoint) : material(codePoint);
}

IconData IconData::emoji(const QString& text) {
    // toUcs4 joins a surrogate pair into one scalar. Empty text gives code point 0, a null icon
    // that paint skips.
    const auto ucs4 = text.toUcs4();
    return emoji(ucs4.isEmpty() ? char32_t(0) : ucs4.first());
}

bool IconData::isEmoji() const {
    // An exact match: any other family, an empty one included, is drawn with the icon font.
    return fontFamily == u"Emoji"_s;
}

QString IconData::glyph() const {
    if (codePoint == 0) return {};
    // A code point above U+FFFF becomes two QChars.
    return QString::fromUcs4(&codePoint, 1);
}

UniversalIcon::UniversalIcon(IconData icon, std::optional<QColor> color, std::optional<qreal> size,
                             QWidget* parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
    , m_color(std::move(color))
    , m_size(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    // A fixed size policy, so layouts keep the widget at its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UniversalIcon::setIcon(const IconData& icon) {
    m_icon = icon;
    update();
}

void UniversalIcon::setColor(std::optional<QColor> color) {
    m_color = std::move(color);
    update();
}

void UniversalIcon::setIconSize(std::optional<qreal> size) {
    m_size = size;
    // The size hint depends on the size, so the layout is asked to query it again.
    updateGeometry();
    update();
}

qreal UniversalIcon::resolvedSize() const {
    if (m_size) return *m_size;
    // A property that is not a number, or is zero or negative, is passed over and the walk goes
    // on. Example: with no property on the parent and 32 on the grandparent, the size is 32.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        bool ok = false;
        const qreal themed = w->property(iconThemeSizeProperty).toReal(&ok);
        if (ok && themed > 0) return themed;
    }
    return defaultSize;
}

qreal UniversalIcon::glyphPixelSize() const {
    // Example: a size of 24 gives 20.4 for an emoji and 24 for an icon glyph.
    return m_icon.isEmoji() ? resolvedSize() * 0.85 : resolvedSize();
}

QColor UniversalIcon::resolvedColor() const {
    return m_color.value_or(AppTheme::color(AppTheme::textDark));
}

QSize UniversalIcon::sizeHint() const {
    // Rounded up so the glyph is never clipped: a size of 20.5 gives a 21 by 21 hint.
    const int s = qCeil(resolvedSize());
    return {s, s};
}

bool UniversalIcon::event(QEvent* event) {
    // A new parent may carry another icon-theme size.
    if (event->type() == QEvent::ParentChange) updateGeometry();
    return QWidget::event(event);
}

void UniversalIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal s = resolvedSize();
    // A square of side s centred in the widget. Example: a 40 by 30 widget with s = 24 gives a box
    // at (8, 3).
    const QRectF box((width() - s) / 2.0, (height() - s) / 2.0, s, s);
    paint(p, box, m_icon, resolvedColor());
}

void UniversalIcon::paint(QPainter& p, const QRectF& box, const IconData& icon, const QColor& color) {
    if (icon.isNull()) return;
    // save and restore hand the caller's painter back unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The shorter side, so a glyph in a non-square box keeps its proportions.
    const qreal s = qMin(box.width(), box.height());
    if (icon.isEmoji()) {
        p.setFont(AppTheme::emojiFont(s * 0.85));
        p.setPen(Qt::black); // colour emoji ignore the pen
    } else {
        p.setFont(AppTheme::iconFont(s));
        p.setPen(color);
    }
    p.drawText(box, Qt::AlignCenter, icon.glyph());
    p.restore();
}

// Example key: a 24 px icon at ratio 2.0 ends in "/24/200". Two colours differing only in alpha
// get separate entries.
QPixmap UniversalIcon::pixmap(const IconData& icon, int size, const QColor& color, qreal devicePixelRatio) {
    // The rows of a list ask for the same few icons again and again (a menu's entries, a status mark):
    // each is drawn once and shared. Qt's pixmap cache is bounded in bytes and goes with the application.
    const QString key = u"universalIcon/"_s + icon.fontFamily + u'/' +
                        QString::number(quint32(icon.codePoint)) + u'/' + QString::number(color.rgba()) +
                        u'/' + QString::number(size) + u'/' + QString::number(qRound(devicePixelRatio * 100));
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    // Physical pixels: 24 at ratio 2.0 gives 48 by 48, while painting below works in the logical
    // 24.
    pm = QPixmap(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        paint(p, QRectF(0, 0, size, size), icon, color);
    }
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon UniversalIcon::toIcon(char32_t materialCodePoint, const QColor& color, int size) {
    return toIcon(IconData::material(materialCodePoint), color, size);
}

QIcon UniversalIcon::toIcon(const IconData& icon, const QColor& color, int size) {
    // Both pixmaps use the default ratio of 2.0 and come through the cache.
    QIcon result(pixmap(icon, size, color));
    // Disabled buttons draw the glyph faded rather than with the style's grey-out of colour pixmaps.
    QColor faded = color;
    // setAlphaF replaces the alpha rather than scaling it, so every colour is faded to the same
    // 0.38.
    faded.setAlphaF(0.38f);
    result.addPixmap(pixmap(icon, size, faded), QIcon::Disabled);
    return result;
}
