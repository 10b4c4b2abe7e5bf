#pragma once

// A text message framed once as a server sends it (final, unmasked): the same bytes are written to
// every socket it goes to, so a change sent to many subscribers is neither converted nor framed per
// socket.

#include <QByteArray>
#include <QByteArrayView>

namespace server {

class WebSocketText {
public:
    explicit WebSocketText(QByteArrayView utf8);

    // The frame's header and the text, as they go on the wire.
    const QByteArray& frame() const { return m_frame; }
    QByteArrayView text() const { return QByteArrayView(m_frame).sliced(m_headerBytes); }

private:
    QByteArray m_frame;
    qsizetype m_headerBytes = 0;
};

} // namespace server
