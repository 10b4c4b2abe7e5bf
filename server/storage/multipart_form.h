#pragma once

// A small reader for multipart/form-data bodies, enough for uploads: a few fields and
// one file part. Parts are views into the request body, so file bytes are never copied.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

namespace server {

struct MultipartPart {
    QByteArray name;     // the form field name (may be empty)
    QByteArray fileName; // filename parameter, when given
    bool hasFileName = false;
    QByteArray contentType; // the part's Content-Type, when given
    QByteArrayView body;    // points into the parsed body
};

// The boundary of a "multipart/form-data; boundary=…" content type; empty when the type
// is another one or carries no boundary.
QByteArray multipartBoundary(const QByteArray& contentType);

// Splits `body` into parts; nullopt when it is not well formed (missing delimiters or
// closing delimiter, a part without a header block). The returned views point into `body`.
std::optional<QList<MultipartPart>> parseMultipart(QByteArrayView body, const QByteArray& boundary);

} // namespace server
