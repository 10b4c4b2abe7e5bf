/*
 * A round or rounded-square button that shows a stored image or one just picked, and opens a file
 * dialog when clicked. pick refuses files that fail the upload check or that QImageReader cannot
 * read; an accepted one becomes m_picked, which refresh prefers over m_currentUrl. acceptPicked
 * drops the picked path once a stored URL exists, and clear drops both. Each refresh emits
 * imageChanged; a successful pick also emits imagePicked and reports itself to unsaved_input.
 */
#include "widgets/image_picker.h"

#include "services/data/upload_refusal.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/file_picker.h"
#include "widgets/network_image.h"
#include "widgets/snackbar.h"
#include "widgets/universal_icon.h"
#include "widgets/unsaved_input.h"

#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Pixel size of the pencil badge, placed flush with the picker's bottom right corner.
constexpr int badgeSize = 30;

// The small pencil on the circle's bottom right, drawn over the image.
class PencilBadge : public QWidget {
public:
    explicit PencilBadge(QWidget* parent)
        : QWidget(parent) {
        // The badge lies over the image but lets clicks reach the picker beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(badgeSize, badgeSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(AppTheme::color(AppTheme::primary));
        // A 2 px white outline, inset 1 px so the stroke is not clipped at the widget's edge.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // The pencil fills the central 16 px of the 30 px badge (7 px inset on each side).
        UniversalIcon::paint(p, QRectF(rect()).adjusted(7, 7, -7, -7),
                             IconData::material(MaterialIcons::edit), QColor(Qt::white));
    }
};

} // namespace

QStringList ImagePicker::nameFilters() {
    // Only what this build's image plugins decode: a format offered and then refused would fail later.
    static const QStringList filters = [] {
        QStringList patterns;
        for (const char* format : {"png", "jpg", "jpeg", "webp", "heic", "heif", "gif", "bmp"})
            if (QImageReader::supportedImageFormats().contains(format))
                patterns.append(u"*."_s + QString::fromLatin1(format));
        // One filter for the dialog, e.g. "Immagini (*.png *.jpg *.jpeg)" when only those three
        // are readable.
        return QStringList{u"Immagini ("_s + patterns.join(u' ') + u')'};
    }();
    return filters;
}

QString ImagePicker::refusalFor(const QString& filePath) {
    try {
        // checkUploadFile reports a refusal by throwing UploadRefusal, whose message is returned.
        checkUploadFile(filePath);
    } catch (const UploadRefusal& refusal) {
        return refusal.message();
    }
    // A file that passes that check but that QImageReader cannot decode is refused as not an
    // image.
    if (!QImageReader(filePath).canRead())
        return UploadRefusal(filePath, UploadRefusal::Reason::notAnImage).message();
    // An empty string means the file is accepted.
    return {};
}

ImagePicker::ImagePicker(Shape shape, int size, const QString& name, const QString& dialogTitle,
                         QWidget* parent)
    : QAbstractButton(parent)
    , m_shape(shape)
    , m_dialogTitle(dialogTitle)
    , m_image(new NetworkImage(this)) {
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(size, size);
    // The image is inset 3 px on every side: a 96 px picker shows a 90 px image, leaving room for
    // the 2 px focus ring drawn in paintEvent.
    m_image->setGeometry(3, 3, size - 6, size - 6); // room for the focus ring
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_image->setPlaceholderIcon(MaterialIcons::add_a_photo);
    if (shape == Shape::circle) {
        m_image->setCircle(true);
        auto* badge = new PencilBadge(this);
        badge->move(size - badgeSize, size - badgeSize);
        badge->raise();
    } else {
        m_image->setCornerRadius(20);
    }
    connect(this, &QAbstractButton::clicked, this, [this] { runDetached(this, pick()); });
}

void ImagePicker::setCurrentUrl(const std::optional<QString>& url) {
    // An empty URL counts as no image, the same as nullopt.
    m_currentUrl = url && !url->isEmpty() ? url : std::nullopt;
    refresh();
}

void ImagePicker::acceptPicked(const std::optional<QString>& storedUrl) {
    // The local file is dropped first, so refresh shows the stored URL instead of it.
    m_picked.reset();
    setCurrentUrl(storedUrl);
}

void ImagePicker::clear() {
    m_picked.reset();
    setCurrentUrl(std::nullopt);
}

QCoro::Task<> ImagePicker::pick() {
    // A disabled picker opens no dialog.
    if (!isEnabled()) co_return;
    QPointer<ImagePicker> self(this);
    // The dialog is awaited, so the picker may be destroyed meanwhile; self is checked before any
    // member is touched.
    const auto file = co_await FilePicker::pickFile(window(), m_dialogTitle, nameFilters());
    // Disabled while the dialog was open (a save started): the choice would not be saved.
    if (!self || !file || !isEnabled()) co_return;
    if (const QString refusal = refusalFor(*file); !refusal.isEmpty()) {
        Snackbar::show(this, refusal, SnackbarKind::Error);
        co_return;
    }
    // From here refresh shows this local file instead of the current URL, until acceptPicked or
    // clear drops it.
    m_picked = *file;
    refresh();
    unsaved_input::markPicked(this);
    Q_EMIT imagePicked(*file);
}

void ImagePicker::refresh() {
    // Order of preference: the picked local file, then the stored URL, else an empty URL.
    if (m_picked)
        m_image->setUrl(QUrl::fromLocalFile(*m_picked));
    else if (m_currentUrl)
        m_image->setUrl(QUrl(*m_currentUrl));
    else
        m_image->setUrl(QUrl());
    Q_EMIT imageChanged();
}

void ImagePicker::paintEvent(QPaintEvent*) {
    // The image and the badge paint themselves; only keyboard focus is drawn here.
    if (!hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::color(AppTheme::primary), 2));
    // The ring is inset 1 px so the 2 px pen stays inside the widget; the square shape uses radius
    // 20, like the image's corners.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_shape == Shape::circle)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, 20, 20);
}
