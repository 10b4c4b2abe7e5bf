#pragma once

// A request as it goes on the wire, minus the key and token headers that the
// transport adds, and the answer that came back.

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <utility>

namespace supabase {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct PreparedRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    HeaderList headers;
    QByteArray body;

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
