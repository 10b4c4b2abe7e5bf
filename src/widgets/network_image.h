#pragma once

// An image loaded from an address, with one cache for the whole process: a placeholder while it
// loads, a broken-image state when it fails, and an optional circle clip (avatars, logos).

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QNetworkAccessManager;

class ImageCache : public QObject {
    Q_OBJECT

public:
    static ImageCache& instance();

    using Callback = std::function<void(const QImage& image, bool ok)>;
    // Calls back on the UI thread (at once when cached); requests for the same address share one
    // download. The callback is dropped when `receiver` is destroyed first.
    void load(const QUrl& url, QObject* receiver, Callback callback);
    bool contains(const QUrl& url) const;
    // Forgets the picture at `url` under every query (a "?v=" version of it included): its file was
    // replaced under the same name.
    void evict(const QUrl& url);
    void clear();
    void setNetworkAccessManager(QNetworkAccessManager* manager);

private:
    ImageCache() = default;
    void finish(const QString& key, const QImage& image, bool ok);

    struct Waiter {
        QPointer<QObject> receiver;
        Callback callback;
    };
    QHash<QString, QImage> m_images;
    QHash<QString, QList<Waiter>> m_pending;
    QPointer<QNetworkAccessManager> m_manager;
    qint64 m_bytes = 0;
};

class NetworkImage : public QWidget {
    Q_OBJECT

public:
    enum class State { Empty, Loading, Loaded, Failed };

    explicit NetworkImage(QWidget* parent = nullptr);

    void setUrl(const QUrl& url);
    QUrl url() const { return m_url; }
    void setCircle(bool circle);
    void setCornerRadius(qreal radius);
    // Glyph shown while loading or when there is no address.
    void setPlaceholderIcon(char32_t materialCodePoint);
    // A picture that stands for something (a school's logo) keeps its placeholder when it cannot be
    // loaded (offline) instead of showing the broken-image sign.
    void setPlaceholderOnFailure(bool placeholder);
    void setFixedImageSize(const QSize& size);
    State state() const { return m_state; }
    QImage image() const { return m_image; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void loaded();
    void failed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl m_url;
    QImage m_image;
    State m_state = State::Empty;
    bool m_circle = false;
    qreal m_radius = 0;
    char32_t m_placeholder;
    bool m_placeholderOnFailure = false;
    int m_generation = 0;
};
