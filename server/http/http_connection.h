#pragma once

// One client connection of the HTTP listener: reads one request at a time (head, then
// body), hands it to the frame's handler, writes the answer back in slices as the socket
// drains, then waits for the next request. Every phase has a deadline; an answer that
// closes the connection keeps reading (and dropping) what the client still sends for a
// moment, so that the answer is not lost to a reset.

#include "http/chunked_body.h"
#include "http/http_frame.h"
#include "http/request_head.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class QTcpSocket;

namespace server {

// Where a connection lives: its owner (the frame, or an I/O lane's home); on a lane, the door its
// answers come back through and the stage that may answer a request there; and the window that keeps
// its thread awake while an answer or the client's next request is due.
struct ConnectionHome {
    QObject* owner = nullptr;
    std::shared_ptr<IoLane::Door> door;
    const HttpFrame::LaneStage* stage = nullptr;
    WakeWindow* wakeWindow = nullptr;
};

class HttpConnection : public QObject {
    Q_OBJECT
public:
    // Takes `socket` (it becomes a child of the connection), on the thread of `home.owner`.
    HttpConnection(HttpFrame& frame, QTcpSocket* socket, ConnectionHome home);
    ~HttpConnection() override;

    // Drops the connection at once.
    void abort();

private:
    enum class State { Idle, Head, Body, Handling, Writing, Lingering, Done };

    void process();
    bool readHead();
    bool startRequest(const RequestHead& head);
    bool readBody();
    bool readChunked();
    void dispatch();
    void complete(const ApiResponse& response);
    void answer(const ApiResponse& response, bool close);
    void refuse(int status, const QString& message);
    void pump();
    bool pumpStream();
    void written();
    void linger();
    void shutdownWrite();
    void onTimeout();
    void finish();
    void arm(int millis);

    HttpFrame& m_frame;
    std::shared_ptr<IoLane::Door> m_door;
    const HttpFrame::LaneStage* m_stage;
    WakeWindow* m_wakeWindow;
    QTcpSocket* m_socket;
    QTimer m_timer;
    State m_state = State::Idle;
    bool m_processing = false;

    QByteArray m_in;         // bytes read from the socket and not yet used
    qsizetype m_scanned = 0; // how much of m_in was searched for the end of the headers
    bool m_upgradeable = false;

    // The request being read or answered.
    RequestHead m_head;
    HttpExchange m_exchange;
    qint64 m_bodyLimit = 0;
    std::optional<ChunkedBody> m_chunked;
    quint64 m_serial = 0; // answers meant for an earlier request are ignored
    bool m_closeAfter = false;
    QElapsedTimer m_started;

    // The answer being written: a whole body, or one that follows as it is produced (sent in
    // chunks, or up to the close for an HTTP/1.0 client).
    QByteArray m_outBody;
    std::shared_ptr<StreamedBody> m_outStream;
    bool m_outChunked = false;
    qsizetype m_outOffset = 0;
    qint64 m_drained = 0; // bytes the socket has sent, to tell a slow reader from a gone one
    qint64 m_drainedAtArm = 0;
    bool m_shutdownPending = false;
    qint64 m_discarded = 0;
};

} // namespace server
