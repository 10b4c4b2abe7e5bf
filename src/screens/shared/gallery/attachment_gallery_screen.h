#pragma once

// Full-screen black pager over the photos and videos of one diary event. The bar counts the
// pages and opens the current attachment in the browser; a banner counts down the days the
// attachment stays available. A video page gets its player when first shown; players are paused
// when their page is left and released with the gallery.

#include "models/daily_event.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <optional>

class AvailabilityBanner;
class GalleryVideoPage;
class Pager;
class QLabel;
class QMediaPlayer;
class Router;

class AttachmentGalleryScreen : public QWidget {
    Q_OBJECT

public:
    explicit AttachmentGalleryScreen(QList<MediaAsset> mediaAssets, int initialIndex = 0,
                                     QWidget* parent = nullptr);
    ~AttachmentGalleryScreen() override;

    // Pushes the gallery as a plain page whose back arrow closes it, as the diary pages open it.
    static QCoro::Task<std::optional<QVariant>> push(Router& router, QList<MediaAsset> mediaAssets,
                                                     int initialIndex = 0);

    // Only exactly "video" is a video; every other kind is shown as a picture.
    static bool isVideo(const MediaAsset& asset);

    int currentIndex() const { return m_currentIndex; }
    QString title() const;
    Pager* pager() const { return m_pager; }
    AvailabilityBanner* banner() const { return m_banner; }
    // The player of a video page, once the page has been shown; null otherwise.
    QMediaPlayer* playerAt(int index) const { return m_players.value(index); }
    QMediaPlayer* player() const { return playerAt(m_currentIndex); }

    // Opens the address in the browser when the system can; otherwise tells the user.
    void downloadAttachment(const QString& url);

Q_SIGNALS:
    void backRequested();

private:
    QWidget* buildBar();
    void onPageChanged(int index);
    void initializeVideo(int index);
    void pauseAllVideos();
    void releasePlayers();
    void placeBanner();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QList<MediaAsset> m_assets;
    QList<QWidget*> m_pages;
    int m_currentIndex = 0;
    QLabel* m_title = nullptr;
    Pager* m_pager = nullptr;
    AvailabilityBanner* m_banner = nullptr;
    QWidget* m_body = nullptr;
    QHash<int, QMediaPlayer*> m_players; // by page index
};
