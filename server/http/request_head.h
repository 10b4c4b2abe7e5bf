#pragma once

// The request line and header block of one HTTP/1.x request, parsed strictly: anything a
// proxy in front of us could read differently (two lengths, a length beside chunked
// framing, folded or space-padded header names) is refused rather than guessed at.

#include "core/api_types.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace server {

struct RequestHead {
    QByteArray method;    // as sent; methods are case-sensitive
    QByteArray target;    // the request target as sent
    int minorVersion = 1; // HTTP/1.<minor>
    HeaderList headers;   // names lower case, values trimmed
    qint64 contentLength = 0;
    bool chunked = false;
    bool keepAlive = true;
    bool expectContinue = false;
    bool websocketUpgrade = false;

    QByteArray header(const QByteArray& lowerName) const;
};

struct HeadParse {
    RequestHead head;
    int errorStatus = 0; // 0 when the head is usable, else the status to answer (and close) with
    QString errorMessage;

    bool ok() const { return errorStatus == 0; }
};

// `block` is everything before the empty line that ends the headers.
HeadParse parseRequestHead(QByteArrayView block);

} // namespace server
