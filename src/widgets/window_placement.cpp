#include "widgets/window_placement.h"

#include "services/platform/local_storage_service.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

namespace {

constexpr QSize preferred(1200, 820);

class CloseWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && watched->isWidgetType())
            remember(*static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QSize defaultSize(const QRect& available) {
    // A tenth of the screen stays free around the window, so it reads as a window, not a takeover.
    return preferred.boundedTo(QSize(available.width() * 9 / 10, available.height() * 9 / 10));
}

QSize minimumSize() {
    return {720, 560};
}

namespace {

bool fitsMinimum(const QByteArray& saved, const QSize& minimum) {
    // Read on a widget without limits: the window itself would stretch a small geometry to its minimum
    // and keep the place of a window nobody could use.
    QWidget probe;
    if (!probe.restoreGeometry(saved)) return false;
    const QSize normal = probe.normalGeometry().isValid() ? probe.normalGeometry().size() : probe.size();
    return normal.width() >= minimum.width() && normal.height() >= minimum.height();
}

} // namespace

void restore(QWidget& window) {
    const QByteArray saved =
        QByteArray::fromBase64(LocalStorageService::value(Preferences::windowGeometry).toLatin1());
    // restoreGeometry moves a window left on a screen that is gone back onto one that is there.
    if (!saved.isEmpty() && fitsMinimum(saved, window.minimumSize()) && window.restoreGeometry(saved)) return;
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    QRect frame(QPoint(0, 0), defaultSize(available));
    frame.moveCenter(available.center());
    window.setGeometry(frame);
}

void remember(const QWidget& window) {
    LocalStorageService::setValue(Preferences::windowGeometry,
                                  QString::fromLatin1(window.saveGeometry().toBase64()));
}

void rememberOnClose(QWidget& window) {
    window.installEventFilter(new CloseWatcher(&window));
}

} // namespace WindowPlacement
