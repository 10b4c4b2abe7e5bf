/*
 * Keeps decoded pictures for the whole process, keyed by the address as a string, and shows one in
 * a widget. NetworkImage::setUrl asks ImageCache::load, which answers from the cache on a
 * zero-delay timer, joins a read already under way for the same key, or starts one: local and
 * resource files are decoded on the thread pool at preview size, http and https go through a
 * network manager. Every path ends in finish on the cache's thread, which stores successes within
 * a byte budget and calls each waiter whose receiver still exists. The widget drops late answers
 * by a generation count and paints the picture or a placeholder inside its clip.
 */
#include "widgets/network_image.h"

#include "supabase/tls_trust.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/universal_icon.h"

#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Measured in decoded bytes (QImage::sizeInBytes), not file size.
constexpr qint64 kMaxCacheBytes = 64 * 1024 * 1024;
// Local pictures are only ever previews of a pick (tiles, avatars, a logo): this is ample for them.
constexpr int kPreviewSide = 1024;

// Auto-transform applies the orientation stored in the file. Example: a 4000×3000 photo is decoded
// at 1024×768. When the size cannot be read beforehand it is invalid (width -1), so the image is
// read whole.
QImage readPreview(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.width() > kPreviewSide || stored.height() > kPreviewSide)
        reader.setScaledSize(stored.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

ImageCache& ImageCache::instance() {
    static ImageCache* cache = new ImageCache; // lives for the process
    return *cache;
}

void ImageCache::setNetworkAccessManager(QNetworkAccessManager* manager) {
    m_manager = manager;
}

// Exact key only, and finished pictures only: a read still pending for the address gives false.
bool ImageCache::contains(const QUrl& url) const {
    return m_images.contains(url.toString());
}

// Both sides are compared without query and fragment, so "a.png", "a.png?v=2" and "a.png#x" all
// go, each taking its bytes off the total. A read already pending is not touched and stores its
// picture when it ends.
void ImageCache::evict(const QUrl& url) {
    const QUrl address = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (QUrl(it.key()).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == address) {
            m_bytes -= it->sizeInBytes();
            it = m_images.erase(it);
        } else {
            ++it;
        }
    }
}

void ImageCache::clear() {
    m_images.clear();
    m_bytes = 0;
}

void ImageCache::load(const QUrl& url, QObject* receiver, Callback callback) {
    const QString key = url.toString();
    // The callback is bound to the receiver, so it is dropped if the receiver is destroyed before
    // the timer fires.
    if (auto it = m_images.constFind(key); it != m_images.constEnd()) {
        // Asynchronous even when cached, so callers see one order of events.
        const QImage image = *it;
        QTimer::singleShot(0, receiver, [callback = std::move(callback), image] { callback(image, true); });
        return;
    }
    // Only the first caller for a key starts a read; later ones just add a waiter that finish will
    // answer.
    const bool started = m_pending.contains(key);
    m_pending[key].append({receiver, std::move(callback)});
    if (started) return;

    if (url.isLocalFile() || url.scheme() == u"qrc"_s) {
        // A resource address maps to a resource path: "qrc:/icons/a.png" becomes ":/icons/a.png".
        const QString path = url.isLocalFile() ? url.toLocalFile() : u":"_s + url.path();
        // Read aside and at the size a preview needs: a camera's photo decoded whole would take hundreds of
        // megabytes, pass Qt's allocation limit (and show broken), and stop the window meanwhile.
        QThreadPool::globalInstance()->start([this, key, path] {
            const QImage image = readPreview(path);
            // Posted back with a queued call so finish runs on the cache's thread and the hashes
            // are never touched from the pool.
            QMetaObject::invokeMethod(
                this, [this, key, image] { finish(key, image, !image.isNull()); }, Qt::QueuedConnection);
        });
        return;
    }
    // Anything else (an invalid address, another scheme) fails on the next pass of the event loop,
    // so even a failure arrives asynchronously.
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s)) {
        QTimer::singleShot(0, this, [this, key] { finish(key, {}, false); });
        return;
    }
    // Made on first need when none was set; m_manager is a QPointer, so a manager that was set and
    // later destroyed is replaced here too.
    if (!m_manager) {
        m_manager = new QNetworkAccessManager(this);
        supabase::TlsTrust::application().attach(*m_manager);
    }
    QNetworkRequest request(url);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_manager->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        reply->deleteLater();
        QImage image;
        // A network error and bytes that do not decode both leave a null image, so both report
        // failure.
        if (reply->error() == QNetworkReply::NoError) image.loadFromData(reply->readAll());
        finish(key, image, !image.isNull());
    });
}

// Failures are not stored, so the next load of the address tries again. On success a picture that
// would pass the budget empties the cache first: 60 MiB held plus an 8 MiB picture leaves just
// that picture, at 8 MiB; one larger than the budget alone is still kept.
void ImageCache::finish(const QString& key, const QImage& image, bool ok) {
    if (ok) {
        const qint64 bytes = image.sizeInBytes();
        // Simple bound: start over when the cache grows past its budget.
        if (m_bytes + bytes > kMaxCacheBytes) clear();
        m_images.insert(key, image);
        m_bytes += bytes;
    }
    // The waiters are taken out before any callback runs, so a callback that loads the same
    // address again finds the cache or starts a fresh read instead of joining this list.
    const auto waiters = m_pending.take(key);
    for (const Waiter& waiter : waiters) {
        if (waiter.receiver) waiter.callback(image, ok);
    }
}

NetworkImage::NetworkImage(QWidget* parent)
    : QWidget(parent)
    , m_placeholder(MaterialIcons::image) {
    setObjectName(u"networkImage"_s);
    // Translucent, so outside the clip the parent shows through.
    setAttribute(Qt::WA_TranslucentBackground);
}

void NetworkImage::setUrl(const QUrl& url) {
    m_url = url;
    m_image = QImage();
    // The generation is bumped before any load, so an answer for an earlier address, even one
    // already queued, is ignored.
    const int generation = ++m_generation;
    // An empty address starts no load and shows the placeholder.
    if (url.isEmpty()) {
        m_state = State::Empty;
        update();
        return;
    }
    m_state = State::Loading;
    update();
    ImageCache::instance().load(url, this, [this, generation](const QImage& image, bool ok) {
        if (generation != m_generation) return; // a newer address replaced this one
        m_image = image;
        m_state = ok ? State::Loaded : State::Failed;
        update();
        if (ok)
            Q_EMIT loaded();
        else
            Q_EMIT failed();
    });
}

void NetworkImage::setCircle(bool circle) {
    m_circle = circle;
    update();
}

void NetworkImage::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

void NetworkImage::setPlaceholderIcon(char32_t codePoint) {
    m_placeholder = codePoint;
    update();
}

void NetworkImage::setPlaceholderOnFailure(bool placeholder) {
    m_placeholderOnFailure = placeholder;
    update();
}

void NetworkImage::setFixedImageSize(const QSize& size) {
    setFixedSize(size);
}

// The preferred size when no fixed size was set.
QSize NetworkImage::sizeHint() const {
    return {64, 64};
}

void NetworkImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF r = rect();
    // A circle uses the largest centred square of the widget.
    if (m_circle) {
        const qreal side = qMin(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    QPainterPath clip;
    if (m_circle)
        clip.addEllipse(r);
    else
        clip.addRoundedRect(r, m_radius, m_radius);
    p.setClipPath(clip);

    if (m_state == State::Loaded) {
        // Cover: fill the box, cropping the longer side.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(r.center().x() - scaled.width() / 2, r.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        p.drawImage(target, m_image);
        return;
    }
    // Empty, Loading and Failed share a faint tint with a glyph at 45% of the shorter side; Failed
    // shows the broken-image glyph unless the placeholder is kept on failure.
    p.fillRect(r, AppTheme::withOpacity(AppTheme::primary, 0.10));
    const qreal icon = qMin(r.width(), r.height()) * 0.45;
    const QRectF box(r.center().x() - icon / 2, r.center().y() - icon / 2, icon, icon);
    const char32_t glyph =
        m_state == State::Failed && !m_placeholderOnFailure ? MaterialIcons::broken_image : m_placeholder;
    UniversalIcon::paint(p, box, IconData::material(glyph), AppTheme::withOpacity(AppTheme::primary, 0.6));
}
