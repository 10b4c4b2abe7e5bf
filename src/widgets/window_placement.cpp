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

void restore(QWidget& window) {
    const QByteArray saved =
        QByteArray::fromBase64(LocalStorageService::value(Preferences::windowGeometry).toLatin1());
    // restoreGeometry moves a window left on a screen that is gone back onto one that is there.
    if (!saved.isEmpty() && window.restoreGeometry(saved)) return;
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
