#pragma once

// Full-screen black pager over the photos and videos of one diary event. The bar counts the
// pages and opens the current attachment in the browser; a banner counts down the days the
// attachment stays available. Only the video page on screen has a player: it is made when the
// page is shown and released when the page is left.

#include "models/daily_event.h"

#include <QList>
#include <QWidget>

class AvailabilityBanner;
class GalleryVideoPage;
class Pager;
class QLabel;
class QMediaPlayer;

class AttachmentGalleryScreen : public QWidget {
    Q_OBJECT

public:
    explicit AttachmentGalleryScreen(QList<MediaAsset> mediaAssets, int initialIndex = 0,
                                     QWidget* parent = nullptr);
    ~AttachmentGalleryScreen() override;

    // Only exactly "video" is a video; every other kind is shown as a picture.
    static bool isVideo(const MediaAsset& asset);

    int currentIndex() const { return m_currentIndex; }
    QString title() const;
    Pager* pager() const { return m_pager; }
    AvailabilityBanner* banner() const { return m_banner; }
    QMediaPlayer* player() const { return m_player; }
    int playerIndex() const { return m_playerIndex; }

    // Opens the address in the browser when the system can; otherwise tells the user.
    void downloadAttachment(const QString& url);

Q_SIGNALS:
    void backRequested();

private:
    QWidget* buildBar();
    void onPageChanged(int index);
    void initializeVideo(int index);
    void releasePlayer();
    void placeBanner();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QList<MediaAsset> m_assets;
    QList<QWidget*> m_pages;
    int m_currentIndex = 0;
    QLabel* m_title = nullptr;
    Pager* m_pager = nullptr;
    AvailabilityBanner* m_banner = nullptr;
    QWidget* m_body = nullptr;
    QMediaPlayer* m_player = nullptr;
    int m_playerIndex = -1;
};
