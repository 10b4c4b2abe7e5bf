#pragma once

// A thread of the HTTP listener where client connections live: their socket reads and writes,
// request parsing and answer writing leave the thread that runs the services. Work reaches it
// through its door, which stays safe to use after the lane has gone (the work is then dropped).

#include "http/wake_window.h"

#include <QObject>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace server {

class IoLane {
public:
    class Door {
    public:
        // Runs `work` on the lane's thread, soon; false (and nothing runs) once the lane has closed.
        bool post(std::function<void()> work);

    private:
        friend class IoLane;
        std::mutex m_mutex;
        QObject* m_home = nullptr;
    };

    // `wakeWindow`: how long the lane keeps polling after work (see WakeWindow).
    IoLane(int index, std::chrono::microseconds wakeWindow);
    // Deletes what lives on the lane (on its thread), then ends the thread.
    ~IoLane();
    IoLane(const IoLane&) = delete;
    IoLane& operator=(const IoLane&) = delete;

    QThread* thread() { return &m_thread; }
    // The parent of the lane's connections: it lives on the lane's thread.
    QObject* home() { return m_home; }
    const std::shared_ptr<Door>& door() const { return m_door; }
    // Lives on the lane's thread, for its connections.
    WakeWindow* wakeWindow() { return m_wakeWindow; }
    // Runs `work` on the lane's thread and returns once it has run.
    void runAndWait(const std::function<void()>& work);

private:
    QThread m_thread;
    QObject* m_home;
    WakeWindow* m_wakeWindow; // a child of the home
    std::shared_ptr<Door> m_door;
};

} // namespace server
