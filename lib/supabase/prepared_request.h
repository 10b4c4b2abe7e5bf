#pragma once

// A request as it goes on the wire, minus the key and token headers that the
// transport adds, and the answer that came back.

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <memory>
#include <utility>

class QIODevice;

namespace supabase {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct PreparedRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HeaderList headers;
    QByteArray body;
    // Sent in place of `body` when set, read from its start in pieces as the network takes them (a
    // large file never sits in memory whole). It must know its size (a file, a buffer).
    std::shared_ptr<QIODevice> bodyDevice;

    // Value of a header (case-insensitive name), empty when absent.
    QByteArray header(const QByteArray& name) const;
    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HeaderList headers;

    bool ok() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray& name) const;
};

} // namespace supabase
