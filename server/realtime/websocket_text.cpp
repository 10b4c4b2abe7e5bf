/*
 * Builds an unmasked final text frame once: the header byte, the length in 7, 16 or 64 bits, then
 * the text.
 */
#include "realtime/websocket_text.h"

namespace server {

WebSocketText::WebSocketText(QByteArrayView utf8) {
    const quint64 size = quint64(utf8.size());
    m_frame.reserve(utf8.size() + 10);
    m_frame += char(0x81); // the final frame of a text message
    if (size < 126) {
        m_frame += char(size);
    } else if (size <= 0xFFFF) {
        // E.g. 300 bytes: 126, then 0x01, 0x2C big-endian.
        m_frame += char(126);
        m_frame += char(size >> 8);
        m_frame += char(size & 0xFF);
    } else {
        m_frame += char(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            m_frame += char((size >> shift) & 0xFF);
    }
    m_headerBytes = m_frame.size();
    m_frame += utf8;
}

} // namespace server
