#pragma once

// A loopback client that writes bytes exactly as given and reads the answers as they come,
// for the requests an ordinary HTTP client never sends. It waits with the event loop
// running, since the server under test answers on the same thread.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTcpSocket>
#include <QUrl>
#include <optional>

struct RawAnswer {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower case
    QByteArray body;                              // a chunked body decoded
    int chunks = 0;                               // of a chunked body, the final empty one included
    bool malformed = false;

    QByteArray header(const QByteArray& lowerName) const;
};

class RawHttp {
public:
    explicit RawHttp(const QUrl& server);

    // Takes no more than `bytes` off the connection until they are read out, like a client that
    // reads slowly (the rest waits in the kernel, then at the server).
    void setReadBufferSize(qint64 bytes) { m_socket.setReadBufferSize(bytes); }
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& bytes);
    // The next whole answer (an interim 100 counts as one); nullopt when none comes in time.
    std::optional<RawAnswer> answer(int timeoutMs = 10000);
    // How many bytes have arrived so far (without waiting; nothing is taken out).
    qsizetype received();
    // Whether any byte of an answer has arrived (without waiting).
    bool hasReceived();
    // Whether the server has closed the connection within the time.
    bool closedByServer(int timeoutMs = 10000);
    void close() { m_socket.abort(); }

private:
    std::optional<RawAnswer> takeAnswer();

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// "POST <path> HTTP/1.1" with the given header lines (each without its line end) and body.
QByteArray rawRequest(const QByteArray& requestLine, const QList<QByteArray>& headerLines,
                      const QByteArray& body = {});
