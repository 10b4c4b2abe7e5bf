/*
 * Stacks a waiting page holding a white progress circle at index 0 over a QVideoWidget at index 1.
 * setReady switches between the two and isReady reads which one is current; the gallery gives the
 * video widget to its player and calls setReady once the media is prepared.
 */
#include "screens/shared/gallery/gallery_video_page.h"

#include "screens/shared/gallery/video_backend.h"
#include "theme/surface_style.h"
#include "widgets/progress_circle.h"

#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVideoWidget>

using namespace Qt::StringLiterals;

GalleryVideoPage::GalleryVideoPage(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"galleryVideoPage"_s);
    Style::surface(this, {.background = Qt::black});
    m_stack = new QStackedLayout(this);

    auto* waiting = new QWidget(this);
    auto* column = new QVBoxLayout(waiting);
    m_progress = new ProgressCircle(36, waiting);
    m_progress->setObjectName(u"videoProgressCircle"_s);
    m_progress->setColor(Qt::white);
    column->addWidget(m_progress, 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);

    VideoBackend::preferSelfContained(); // the video widget is the first to load a backend
    m_video = new QVideoWidget(this);
    m_video->setObjectName(u"galleryVideoWidget"_s);
    m_stack->addWidget(m_video);
}

void GalleryVideoPage::setReady(bool ready) {
    // The indexes depend on the order the two widgets were added in the constructor.
    m_stack->setCurrentIndex(ready ? 1 : 0);
}

bool GalleryVideoPage::isReady() const {
    return m_stack->currentIndex() == 1;
}
