/*
 * Collects the photos and videos for an activity: a horizontal strip of square tiles above the
 * "Foto" and "Video" buttons. Each button runs a detached coroutine that opens a file dialog,
 * checks the chosen files, adds the accepted ones to m_items and rebuilds the tiles. rebuild
 * throws away every tile and makes one per item, each with a remove button tied to that item's
 * index, then shows the strip only when there are items and emits itemsChanged. While the picker
 * is disabled, the result of a dialog that was already open is dropped.
 */
#include "screens/educator/activity_media_picker.h"

#include "models/daily_event.h"
#include "services/data/supabase_data_service.h"
#include "services/data/upload_refusal.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/file_picker.h"
#include "widgets/icon_button.h"
#include "widgets/image_picker.h"
#include "widgets/network_image.h"
#include "widgets/outlined_icon_button.h"
#include "widgets/snackbar.h"
#include "widgets/universal_icon.h"
#include "widgets/unsaved_input.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// tileSize is both the edge of each tile and the strip's base height; removeSize is the edge of
// the red remove button.
constexpr int tileSize = 100;
constexpr int removeSize = 24;

QStringList photoFilters() {
    return ImagePicker::nameFilters();
}

const QStringList& videoFilters() {
    // One filter entry covers seven video extensions; the static list is built only once.
    static const QStringList filters{u"Video (*.mp4 *.mov *.m4v *.avi *.mkv *.webm *.3gp)"_s};
    return filters;
}

QWidget* preview(const ActivityMediaItem& item, QWidget* parent) {
    // Only photos get an image preview; a video gets a grey box with a camera icon.
    if (item.type == MediaAsset::photo) {
        auto* image = new NetworkImage(parent);
        image->setObjectName(u"mediaPhotoThumbnail"_s);
        image->setFixedImageSize(QSize(tileSize, tileSize));
        image->setCornerRadius(12);
        image->setUrl(QUrl::fromLocalFile(item.file));
        return image;
    }
    auto* box = new QWidget(parent);
    box->setObjectName(u"mediaVideoThumbnail"_s);
    box->setFixedSize(tileSize, tileSize);
    box->setAttribute(Qt::WA_StyledBackground);
    Style::surface(box, {.background = AppTheme::color(Palette::grey300), .radius = 12});
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new UniversalIcon(IconData::material(MaterialIcons::videocam),
                                        AppTheme::color(Palette::grey600), 40, box),
                      0, Qt::AlignCenter);
    return box;
}

} // namespace

ActivityMediaPicker::ActivityMediaPicker(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"activityMediaPicker"_s);
    auto* column = columnLayout(this, 12);

    auto* tiles = new QWidget;
    tiles->setObjectName(u"mediaTiles"_s);
    m_tiles = rowLayout(tiles, 10);
    // The trailing stretch packs the tiles to the left. rebuild relies on it always being the last
    // layout item: it keeps one item when clearing and inserts new tiles before it.
    m_tiles->addStretch(1);
    m_strip = new QScrollArea(this);
    m_strip->setObjectName(u"mediaStrip"_s);
    m_strip->setWidget(tiles);
    m_strip->setWidgetResizable(true);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setFixedHeight(tileSize);
    // Many picks bring the scroll bar under the tiles, never over them.
    QScrollBar* bar = m_strip->horizontalScrollBar();
    // A maximum above zero means the tiles are wider than the view, and the strip then grows by
    // the scroll bar's hinted height. For example, 100 plus a 12 px bar gives 112. It returns to
    // 100 once the tiles fit.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        m_strip->setFixedHeight(tileSize + (maximum > 0 ? bar->sizeHint().height() : 0));
    });
    // The strip stays hidden until the first item arrives.
    m_strip->hide();
    column->addWidget(m_strip);

    std::tie(m_photo, m_video) =
        addOutlinedButtonPair(column, {MaterialIcons::add_a_photo, u"Foto"_s, u"addPhotoButton"_s},
                              {MaterialIcons::videocam, u"Video"_s, u"addVideoButton"_s}, this);
    connect(m_photo, &QPushButton::clicked, this, [this] { runDetached(this, pickPhotos()); });
    connect(m_video, &QPushButton::clicked, this, [this] { runDetached(this, pickVideo()); });
}

void ActivityMediaPicker::append(const ActivityMediaItem& item) {
    m_items.append(item);
    rebuild();
}

void ActivityMediaPicker::removeAt(qsizetype index) {
    // An index outside the list is ignored.
    if (index < 0 || index >= m_items.size()) return;
    m_items.removeAt(index);
    rebuild();
}

QCoro::Task<> ActivityMediaPicker::pickPhotos() {
    QPointer<ActivityMediaPicker> self(this);
    auto picking = FilePicker::pickFiles(window(), u"Scegli le foto"_s, photoFilters(), true);
    const QStringList files = co_await std::move(picking);
    // A save that started while the dialog was open would not take them.
    if (!self || !isEnabled()) co_return;
    QStringList refusals;
    qsizetype taken = 0;
    for (const QString& file : files) {
        // Each refused file adds one message while the other files are still taken. With three
        // files and one refusal, two tiles are added and one error snackbar appears.
        if (const QString refusal = ImagePicker::refusalFor(file); !refusal.isEmpty()) {
            refusals.append(refusal);
            continue;
        }
        m_items.append({file, MediaAsset::photo});
        ++taken;
    }
    if (!refusals.isEmpty()) Snackbar::show(this, refusals.join(u' '), SnackbarKind::Error);
    // When no file was taken, nothing is rebuilt and the picker is not marked as picked.
    if (taken == 0) co_return;
    // Files are appended directly and the tiles rebuilt once; append would rebuild after every
    // file.
    rebuild();
    unsaved_input::markPicked(this);
}

QCoro::Task<> ActivityMediaPicker::pickVideo() {
    QPointer<ActivityMediaPicker> self(this);
    auto picking = FilePicker::pickFile(window(), u"Scegli un video"_s, videoFilters());
    const std::optional<QString> file = co_await std::move(picking);
    if (!self || !file || !isEnabled()) co_return;
    // Over the diary's limit or gone: said now, by name, rather than after the save.
    try {
        // Only an UploadRefusal is caught here; any other exception leaves the coroutine.
        checkUploadFile(*file, SupabaseDataService::diaryMediaBucket);
    } catch (const UploadRefusal& refusal) {
        Snackbar::show(this, refusal.message(), SnackbarKind::Error);
        co_return;
    }
    append({*file, MediaAsset::video});
    unsaved_input::markPicked(this);
}

void ActivityMediaPicker::rebuild() {
    // Keeping one item leaves the trailing stretch in place.
    while (m_tiles->count() > 1) {
        QLayoutItem* item = m_tiles->takeAt(0);
        // Later, not now: the remove button that led here is still on the stack. Out of the sheet at
        // once, so the tiles found under it are the ones shown.
        QWidget* tile = item->widget();
        tile->hide();
        tile->setParent(nullptr);
        tile->deleteLater();
        // This frees only the layout item; its widget was already taken out and scheduled for
        // deletion.
        delete item;
    }
    QWidget* holder = m_strip->widget();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const ActivityMediaItem& item = m_items.at(i);
        auto* tile = new QWidget(holder);
        tile->setObjectName(u"mediaTile"_s);
        tile->setFixedSize(tileSize, tileSize);
        // The preview fills the tile from its corner, and the remove button is later moved over it
        // and raised.
        preview(item, tile)->move(0, 0);
        // The label is one-based and names the kind: a video in the second position gives "Rimuovi
        // video 2".
        const QString what = item.type == MediaAsset::video ? u"video"_s : u"foto"_s;
        QToolButton* remove = iconButton(MaterialIcons::close, u"Rimuovi %1 %2"_s.arg(what).arg(i + 1),
                                         QColor(Qt::white), 16, tile);
        remove->setObjectName(u"removeMediaButton"_s);
        remove->setFixedSize(removeSize, removeSize);
        Style::button(remove, ButtonVariant::round, {.colour = AppTheme::color(Palette::red500)});
        // 4 px from the top and the right edge: x = 100 − 24 − 4 = 72.
        remove->move(tileSize - removeSize - 4, 4);
        remove->raise();
        // Capturing the index by value works because every change to m_items rebuilds all the
        // tiles, so each button's index matches the list.
        connect(remove, &QToolButton::clicked, this, [this, i] { removeAt(i); });
        // Inserting at count() − 1 places the tile before the stretch.
        m_tiles->insertWidget(m_tiles->count() - 1, tile);
    }
    m_strip->setVisible(!m_items.isEmpty());
    // Emitted after every append, removal and successful photo pick.
    Q_EMIT itemsChanged();
}
