#include "realtime/websocket_text.h"
#include "test_registry.h"

#include <QTest>

// A frame made once for many sockets: its header holds the text's length in the form the size
// needs (7 bits, 16 bits, 64 bits, as a client reads it), unmasked, and the text follows whole.
class WebSocketTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerCarriesTheLength_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("headerBytes");
        QTest::newRow("empty") << 0 << 2;
        QTest::newRow("largest in 7 bits") << 125 << 2;
        QTest::newRow("smallest in 16 bits") << 126 << 4;
        QTest::newRow("largest in 16 bits") << 65535 << 4;
        QTest::newRow("smallest in 64 bits") << 65536 << 10;
    }
    void headerCarriesTheLength() {
        QFETCH(int, size);
        QFETCH(int, headerBytes);
        QByteArray text(size, 'x');
        if (size > 0) text.back() = 'y';
        const server::WebSocketText message(text);
        const QByteArray& frame = message.frame();
        QCOMPARE(frame.size(), headerBytes + size);
        QCOMPARE(quint8(frame.at(0)), quint8(0x81)); // final, text
        const quint8 second = quint8(frame.at(1));
        QCOMPARE(second & 0x80, 0); // a server never masks
        quint64 length = second & 0x7F;
        if (length == 126 || length == 127) {
            const int bytes = length == 126 ? 2 : 8;
            length = 0;
            for (int i = 0; i < bytes; ++i)
                length = (length << 8) | quint8(frame.at(2 + i));
        }
        QCOMPARE(length, quint64(size));
        QCOMPARE(message.text(), QByteArrayView(text));
    }
};

PIMBROOK_TEST_CLASS(WebSocketTextTest)
#include "test_websocket_text.moc"
