/*
 * Shows one picture on black in one of three states: a progress circle while it loads, a
 * broken-image message on failure, or the drawn image once loaded. The image is fitted to the page
 * keeping its aspect ratio, multiplied by m_zoom and moved from the centre by m_pan. imageRect
 * computes that rectangle, and clampPan keeps the move within how far the scaled image overflows
 * the page. The wheel zooms, a left-button drag pans and a double click resets both; the wheel and
 * dragging do nothing until the state is Loaded.
 */
#include "screens/shared/gallery/gallery_picture_page.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/network_image.h"
#include "widgets/progress_circle.h"
#include "widgets/system_opener.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

GalleryPicturePage::GalleryPicturePage(const QString& url, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"galleryPicturePage"_s);
    Style::surface(this, {.background = Qt::black});
    auto* column = new QVBoxLayout(this);
    m_progress = new ProgressCircle(36, this);
    m_progress->setObjectName(u"pictureProgressCircle"_s);
    m_progress->setColor(Qt::white);
    column->addWidget(m_progress, 0, Qt::AlignCenter);

    const QColor faint = AppTheme::withOpacity(Palette::white, 0.54);
    m_failure = new QWidget(this);
    auto* failureColumn = new QVBoxLayout(m_failure);
    failureColumn->setSpacing(8);
    failureColumn->addWidget(
        new UniversalIcon(IconData::material(MaterialIcons::broken_image), faint, 48, m_failure), 0,
        Qt::AlignHCenter);
    auto* failureText = new QLabel(u"Errore caricamento immagine"_s, m_failure);
    failureText->setObjectName(u"pictureErrorLabel"_s);
    Style::textColour(failureText, faint);
    failureColumn->addWidget(failureText, 0, Qt::AlignHCenter);
    column->addWidget(m_failure, 0, Qt::AlignCenter);
    // The failure message starts hidden, so only the progress circle shows while loading.
    m_failure->hide();

    // Stored addresses are opened only when they are web addresses; anything else is a failure.
    if (!isOpenableStoredLink(url)) {
        setState(State::Failed);
        return;
    }
    ImageCache::instance().load(QUrl(url.trimmed()), this, [this](const QImage& image, bool ok) {
        m_image = image;
        // A null image counts as a failure even when the load reports success.
        setState(ok && !image.isNull() ? State::Loaded : State::Failed);
    });
}

void GalleryPicturePage::setState(State state) {
    m_state = state;
    // The progress circle and the failure message are each visible only in their own state.
    m_progress->setVisible(state == State::Loading);
    m_failure->setVisible(state == State::Failed);
    setCursor(state == State::Loaded ? Qt::OpenHandCursor : Qt::ArrowCursor);
    update();
}

QRectF GalleryPicturePage::imageRect() const {
    // Before an image arrives the rectangle is empty.
    if (m_image.isNull()) return {};
    // A 2000 by 1000 image on an 800 by 600 page fits to 800 by 400; at zoom 2 that becomes 1600
    // by 800.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio) * m_zoom;
    const QPointF centre = QRectF(rect()).center() + m_pan;
    return QRectF(centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

// Keeps the picture covering the middle: it can be moved only as far as it overflows.
void GalleryPicturePage::clampPan() {
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio) * m_zoom;
    // In that example maxX is (1600 - 800) / 2 = 400 and maxY is (800 - 600) / 2 = 100; at zoom 1
    // both are 0, so the picture cannot be moved.
    const qreal maxX = std::max(0.0, (fitted.width() - width()) / 2);
    const qreal maxY = std::max(0.0, (fitted.height() - height()) / 2);
    m_pan = QPointF(std::clamp(m_pan.x(), -maxX, maxX), std::clamp(m_pan.y(), -maxY, maxY));
}

void GalleryPicturePage::paintEvent(QPaintEvent*) {
    // Nothing is painted while loading or after a failure; the page's black surface shows behind
    // the child widgets.
    if (m_state != State::Loaded) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect(), m_image);
}

void GalleryPicturePage::wheelEvent(QWheelEvent* event) {
    if (m_state != State::Loaded) return QWidget::wheelEvent(event);
    // One wheel notch is 120 units and multiplies the zoom by 1.2; the result is kept between 1
    // and maxZoom.
    const qreal steps = event->angleDelta().y() / 120.0;
    m_zoom = std::clamp(m_zoom * std::pow(1.2, steps), 1.0, maxZoom);
    // Zooming out shrinks the overflow, so the pan is clamped again.
    clampPan();
    update();
    event->accept();
}

void GalleryPicturePage::mousePressEvent(QMouseEvent* event) {
    // The press point is the start of the drag deltas in mouseMoveEvent.
    m_dragFrom = event->position();
    QWidget::mousePressEvent(event);
}

void GalleryPicturePage::mouseMoveEvent(QMouseEvent* event) {
    if (m_state != State::Loaded || !(event->buttons() & Qt::LeftButton)) return;
    // Only the movement since the last event is added, then clamped.
    m_pan += event->position() - m_dragFrom;
    m_dragFrom = event->position();
    clampPan();
    update();
}

void GalleryPicturePage::mouseDoubleClickEvent(QMouseEvent*) {
    // Any double click resets the zoom and pan, even before the picture has loaded.
    m_zoom = 1.0;
    m_pan = {};
    update();
}

void GalleryPicturePage::resizeEvent(QResizeEvent* event) {
    // A new page size changes the fitted size and with it the allowed pan.
    clampPan();
    QWidget::resizeEvent(event);
}
