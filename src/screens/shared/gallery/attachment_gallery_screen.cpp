/*
 * Shows a list of media assets as a full-screen pager under a bar that has a back arrow, a
 * page-count title and a download button, with an availability banner floating over the pages. The
 * constructor builds one page per asset, a GalleryVideoPage for videos and a GalleryPicturePage
 * otherwise, in the order of m_assets, so a page index is also an asset index. Each page change
 * updates m_currentIndex, the title and the banner, pauses any playing video and creates the new
 * page's player on its first visit. Players are kept in m_players by index and released in the
 * destructor; the banner is placed by hand through the event filter.
 */
#include "screens/shared/gallery/attachment_gallery_screen.h"

#include "router/router.h"
#include "screens/shared/gallery/availability_banner.h"
#include "screens/shared/gallery/gallery_picture_page.h"
#include "screens/shared/gallery/gallery_video_page.h"
#include "screens/shared/gallery/video_backend.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/desktop_input.h"
#include "widgets/pager.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/universal_icon.h"

#include <QAudioOutput>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

using namespace Qt::StringLiterals;

AttachmentGalleryScreen::AttachmentGalleryScreen(QList<MediaAsset> mediaAssets, int initialIndex,
                                                 QWidget* parent)
    : QWidget(parent)
    , m_assets(std::move(mediaAssets)) {
    setObjectName(u"attachmentGalleryScreen"_s);
    Style::surface(this, {.background = Qt::black});
    auto* column = columnLayout(this, 0);
    column->addWidget(buildBar());

    // With no assets only the bar and this label are built; m_pager, m_banner and m_body stay
    // null, so pager() and banner() return null.
    if (m_assets.isEmpty()) {
        auto* empty = new QLabel(u"Nessun allegato"_s, this);
        empty->setObjectName(u"emptyGalleryLabel"_s);
        empty->setAlignment(Qt::AlignCenter);
        Style::textColour(empty, Qt::white);
        column->addWidget(empty, 1);
        return;
    }

    // With 3 assets, an initialIndex of 9 becomes 2 and -1 becomes 0.
    m_currentIndex = std::clamp(initialIndex, 0, int(m_assets.size()) - 1);
    m_body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_pager = new Pager(m_body);
    m_pager->setObjectName(u"galleryPager"_s);
    for (const MediaAsset& asset : std::as_const(m_assets)) {
        // A video page gets no address; initializeVideo gives the address to its player.
        QWidget* page = isVideo(asset) ? static_cast<QWidget*>(new GalleryVideoPage)
                                       : static_cast<QWidget*>(new GalleryPicturePage(asset.url));
        m_pages.append(page);
        m_pager->addPage(page);
    }
    // The index is set before currentChanged is connected below, so onPageChanged does not run for
    // the first page; the constructor does the same work itself further down.
    m_pager->setCurrentIndex(m_currentIndex);
    bodyLayout->addWidget(m_pager);
    column->addWidget(m_body, 1);

    // The banner is a child of the body but not in its layout, so it floats over the pager at the
    // place placeBanner gives it.
    m_banner = new AvailabilityBanner(m_body);
    m_body->installEventFilter(this);
    connect(m_pager, &Pager::currentChanged, this, &AttachmentGalleryScreen::onPageChanged);

    m_title->setText(title());
    m_banner->setCreatedAt(m_assets.at(m_currentIndex).createdAt);
    // Only prepares a player when the first page shown is a video.
    initializeVideo(m_currentIndex);
    setFocusProxy(m_pager);
    // Left and Right page at once, without a click on the picture first.
    desktop_input::focusOnFirstShow(this, m_pager);
}

AttachmentGalleryScreen::~AttachmentGalleryScreen() {
    // This runs before Qt deletes the child widgets, so each player lets go of its page's video
    // widget while that widget still exists.
    releasePlayers();
}

QCoro::Task<std::optional<QVariant>>
AttachmentGalleryScreen::push(Router& router, QList<MediaAsset> mediaAssets, int initialIndex) {
    // The back handler checks this pointer, so a router destroyed before the gallery is never
    // used.
    QPointer<Router> guard(&router);
    // The assets and index are captured by value, so the builder does not depend on push's
    // arguments staying alive.
    return router.pushPage([guard, mediaAssets, initialIndex]() -> QWidget* {
        auto* gallery = new AttachmentGalleryScreen(mediaAssets, initialIndex);
        // The gallery is the connection's context, so the handler goes away with the gallery.
        QObject::connect(gallery, &AttachmentGalleryScreen::backRequested, gallery, [guard] {
            // canPop stops the back arrow from popping the router's last page.
            if (guard && guard->canPop()) guard->pop();
        });
        return gallery;
    });
}

bool AttachmentGalleryScreen::isVideo(const MediaAsset& asset) {
    return asset.mediaType == MediaAsset::video;
}

QString AttachmentGalleryScreen::title() const {
    if (m_assets.isEmpty()) return {};
    // The first of three assets gives "1 di 3".
    return u"%1 di %2"_s.arg(m_currentIndex + 1).arg(m_assets.size());
}

QWidget* AttachmentGalleryScreen::buildBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(u"galleryBar"_s);
    Style::surface(bar, {.background = Qt::black});
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);

    auto iconButton = [bar](char32_t icon, const QString& name, const QString& tip) {
        auto* button = new QToolButton(bar);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(UniversalIcon::toIcon(icon, Qt::white, 24));
        button->setIconSize(QSize(24, 24));
        return button;
    };
    auto* back = iconButton(MaterialIcons::arrow_back, u"backButton"_s, u"Indietro"_s);
    desktop_input::markCloseArrow(back);
    // The back arrow re-emits backRequested; push turns that into a router pop.
    connect(back, &QToolButton::clicked, this, &AttachmentGalleryScreen::backRequested);
    row->addWidget(back);

    m_title = new QLabel(bar);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(u"galleryTitleLabel"_s);
    m_title->setFont(AppTheme::appBarTitle());
    Style::textColour(m_title, Qt::white);
    row->addWidget(m_title, 1);

    // The download button exists only when there are assets, because its handler reads
    // m_assets.at(m_currentIndex).
    if (!m_assets.isEmpty()) {
        auto* download =
            iconButton(MaterialIcons::download, u"downloadButton"_s, u"Scarica / Apri nel browser"_s);
        connect(download, &QToolButton::clicked, this,
                [this] { downloadAttachment(m_assets.at(m_currentIndex).url); });
        row->addWidget(download);
    }
    return bar;
}

void AttachmentGalleryScreen::onPageChanged(int index) {
    // Indexes outside the asset list are ignored.
    if (index < 0 || index >= m_assets.size()) return;
    m_currentIndex = index;
    m_title->setText(title());
    m_banner->setCreatedAt(m_assets.at(index).createdAt);
    // New banner text can change the banner's height, so it is placed again.
    placeBanner();
    // Every video is paused before the new page is prepared, so the page just left stops playing.
    pauseAllVideos();
    initializeVideo(index);
    // A player prepared while its page was away starts again; one still preparing starts when ready.
    if (QMediaPlayer* player = m_players.value(index)) {
        auto* page = qobject_cast<GalleryVideoPage*>(m_pages.value(index));
        if (page && page->isReady()) player->play();
    }
}

void AttachmentGalleryScreen::pauseAllVideos() {
    // pause() keeps the playback position, so coming back to a page resumes where it stopped.
    for (QMediaPlayer* player : std::as_const(m_players))
        if (player->playbackState() == QMediaPlayer::PlayingState) player->pause();
}

void AttachmentGalleryScreen::initializeVideo(int index) {
    if (index < 0 || index >= m_assets.size() || !isVideo(m_assets.at(index))) return;
    // Each video page gets one player, once: a failed one is not prepared again.
    if (m_players.contains(index)) return;
    auto* page = qobject_cast<GalleryVideoPage*>(m_pages.value(index));
    const QString url = m_assets.at(index).url;
    // Only web addresses are played: a stored address never reaches local files.
    if (!page || !isOpenableStoredLink(url)) return;

    // The backend choice must come before the player is created.
    VideoBackend::preferSelfContained();
    auto* player = new QMediaPlayer(this);
    player->setObjectName(u"galleryVideoPlayer"_s);
    // The player is stored before its source is set, so playerAt(index) returns it at once.
    m_players.insert(index, player);
    // The audio output is a child of the player and is deleted with it.
    player->setAudioOutput(new QAudioOutput(player));
    player->setVideoOutput(page->videoWidget());
    connect(player, &QMediaPlayer::mediaStatusChanged, this,
            [this, player, page, index](QMediaPlayer::MediaStatus s) {
                // Some backends report the media loaded right after failing to open it: an error
                // means it was never prepared.
                const bool prepared = (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) &&
                                      player->error() == QMediaPlayer::NoError;
                // Statuses other than prepared are ignored, and so are later loaded reports once
                // the page already shows the video.
                if (!prepared || page->isReady()) return;
                page->setReady(true);
                // Prepared while another page is shown: it waits, paused, for its page.
                if (index == m_currentIndex) player->play();
            });
    // A video that cannot be prepared keeps its progress circle; nothing is reported.
    player->setSource(QUrl(url.trimmed()));
}

void AttachmentGalleryScreen::releasePlayers() {
    for (QMediaPlayer* player : std::as_const(m_players)) {
        // Each player is stopped and detached from its video widget before it is deleted.
        player->stop();
        player->setVideoOutput(nullptr);
        delete player;
    }
    // Clearing the map leaves no pointers to deleted players.
    m_players.clear();
}

void AttachmentGalleryScreen::downloadAttachment(const QString& url) {
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    // The checks run in order and stop at the first one that fails; a failure at any of the three,
    // including openStoredLink returning false, shows the snackbar.
    if (isOpenableStoredLink(url) && SystemOpener::canOpen(address) && openStoredLink(url)) return;
    Snackbar::show(this, u"Impossibile aprire il file per il download"_s);
}

void AttachmentGalleryScreen::placeBanner() {
    if (!m_banner || !m_body) return;
    // The banner keeps 20 pixels from each side: a body 400 wide gives a banner 360 wide.
    const int width = std::max(0, m_body->width() - 40);
    // heightForWidth lets the wrapped line grow the banner to fit its width.
    const int height =
        m_banner->hasHeightForWidth() ? m_banner->heightForWidth(width) : m_banner->sizeHint().height();
    // The banner's bottom sits 40 pixels above the body's bottom: a body 600 tall with a banner 70
    // tall gives y = 490.
    m_banner->setGeometry(20, m_body->height() - 40 - height, width, height);
    // raise keeps the banner above the pager, which is a sibling added earlier.
    m_banner->raise();
}

bool AttachmentGalleryScreen::eventFilter(QObject* watched, QEvent* event) {
    // Show also places the banner when the body is first shown with a size it already had.
    if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeBanner();
    // The filter never consumes events; it only reacts to them.
    return QWidget::eventFilter(watched, event);
}
