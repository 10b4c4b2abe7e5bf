#include "widgets/load_when_shown.h"

#include "utils/run_detached.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class FirstShow : public QObject {
public:
    FirstShow(QWidget* page, std::function<QCoro::Task<>()> load)
        : QObject(page)
        , m_page(page)
        , m_load(std::move(load)) {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_page || event->type() != QEvent::Show) return false;
        watched->removeEventFilter(this);
        // The read belongs to the page (it ends with it), not to this helper, which goes now.
        runDetached(m_page.data(), m_load());
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_page;
    std::function<QCoro::Task<>()> m_load;
};

} // namespace

void loadWhenShown(QWidget* page, std::function<QCoro::Task<>()> load) {
    if (page && load) new FirstShow(page, std::move(load));
}
