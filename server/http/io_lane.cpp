/*
 * Gives each lane a QThread with a home object moved onto it. Work reaches the home through a
 * shared Door whose pointer is cleared under its mutex before teardown, so a post racing the
 * destructor returns false instead of reaching a deleted object.
 */
#include "http/io_lane.h"

namespace server {

bool IoLane::Door::post(std::function<void()> work) {
    const std::lock_guard lock(m_mutex);
    if (!m_home) return false;
    return QMetaObject::invokeMethod(m_home, std::move(work), Qt::QueuedConnection);
}

IoLane::IoLane(int index, std::chrono::microseconds wakeWindow)
    : m_home(new QObject)
    , m_wakeWindow(new WakeWindow(wakeWindow, m_home))
    , m_door(std::make_shared<Door>()) {
    m_thread.setObjectName(QStringLiteral("http-io-%1").arg(index));
    m_home->moveToThread(&m_thread);
    m_door->m_home = m_home;
    m_thread.start();
}

IoLane::~IoLane() {
    {
        const std::lock_guard lock(m_door->m_mutex);
        m_door->m_home = nullptr;
    }
    // Its connections (and its wake window) are deleted where they live; the home, once the thread is over.
    QObject* home = m_home;
    // This blocking call is made while the thread still runs, so the connections are deleted on
    // their own thread before it is asked to quit.
    runAndWait([home] { qDeleteAll(home->children()); });
    m_thread.quit();
    m_thread.wait();
    delete m_home;
}

void IoLane::runAndWait(const std::function<void()>& work) {
    QMetaObject::invokeMethod(m_home, work, Qt::BlockingQueuedConnection);
}

} // namespace server
