/*
 * Parses an HTTP/1.x request head line by line. The request line sets the method, target and
 * version, and each header line is checked and stored under a lower-case name. The Content-Length,
 * Transfer-Encoding and Connection values are gathered for checks after the loop. Any failure
 * returns at once as a HeadParse holding a status and message, and only a fully checked head comes
 * back with status 0.
 */
#include "http/request_head.h"

#include <QList>
#include <cstring>

namespace server {

namespace {

// The token characters of HTTP are letters, digits and this punctuation; the NUL test keeps strchr
// from matching the string's terminator.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (char c : text)
        if (!isTokenChar(c)) return false;
    return true;
}

// Bytes below 0x20 other than tab, and DEL, count as control characters.
bool hasControlChars(QByteArrayView text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f) return true;
    }
    return false;
}

HeadParse failure(int status, const QString& message) {
    HeadParse result;
    result.errorStatus = status;
    result.errorMessage = message;
    return result;
}

HeadParse malformed() {
    return failure(400, QStringLiteral("Malformed request"));
}

// The list items of comma-separated header values, trimmed, empty items dropped.
QList<QByteArray> listItems(const QList<QByteArray>& values) {
    QList<QByteArray> items;
    for (const QByteArray& value : values)
        for (const QByteArray& item : value.split(','))
            if (!item.trimmed().isEmpty()) items.append(item.trimmed());
    return items;
}

} // namespace

// A linear search where the first header with that name wins, and an absent header gives an empty
// array; the name must already be lower case.
QByteArray RequestHead::header(const QByteArray& lowerName) const {
    for (const auto& [name, value] : headers)
        if (name == lowerName) return value;
    return {};
}

HeadParse parseRequestHead(QByteArrayView block) {
    const QList<QByteArray> lines = block.toByteArray().split('\n');
    HeadParse result;
    RequestHead& head = result.head;

    QList<QByteArray> lengths, encodings, connection;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        // Every line but the last was ended by "\r\n" (the block stops before the final one).
        if (i + 1 < lines.size()) {
            if (!line.endsWith('\r')) return malformed();
            line.chop(1);
        }
        // A carriage return anywhere else, such as a bare CR used as a line end, is refused.
        if (line.contains('\r')) return malformed();

        if (i == 0) {
            // Only single spaces are accepted: "GET  / HTTP/1.1" splits into four parts and is
            // refused.
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 3 || !isToken(parts.at(0)) || parts.at(1).isEmpty() ||
                hasControlChars(parts.at(1)))
                return malformed();
            const QByteArray& version = parts.at(2);
            if (!version.startsWith("HTTP/")) return malformed();
            // Any other version, such as "HTTP/2.0" or "HTTP/1.2", is answered with 505, not 400.
            if (version == "HTTP/1.1")
                head.minorVersion = 1;
            else if (version == "HTTP/1.0")
                head.minorVersion = 0;
            else
                return failure(505, QStringLiteral("HTTP version not supported"));
            head.method = parts.at(0);
            head.target = parts.at(1);
            continue;
        }

        // A folded continuation line or a name padded before its colon is read differently by
        // different parsers: neither is accepted.
        const qsizetype colon = line.indexOf(':');
        // Minus one (no colon) and zero (an empty name) are both refused; a name with spaces fails
        // the token check below.
        if (colon <= 0) return malformed();
        const QByteArray name = line.left(colon);
        if (!isToken(name)) return malformed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (hasControlChars(value)) return malformed();
        const QByteArray lowerName = name.toLower();
        head.headers.append({lowerName, value});
        if (lowerName == "content-length")
            lengths.append(value);
        else if (lowerName == "transfer-encoding")
            encodings.append(value);
        else if (lowerName == "connection")
            connection.append(value);
    }
    if (head.method.isEmpty()) return malformed();

    if (!encodings.isEmpty()) {
        if (!lengths.isEmpty())
            return failure(400, QStringLiteral("Content-Length and Transfer-Encoding together"));
        const QList<QByteArray> codings = listItems(encodings);
        // Chunked must be the only coding: "gzip, chunked" gives two items and 501.
        if (codings.size() != 1 || codings.first().toLower() != "chunked")
            return failure(501, QStringLiteral("Transfer-Encoding not supported"));
        head.chunked = true;
    }

    // Repeats (and list forms) are allowed only when they all state the same length.
    QList<QByteArray> declared;
    for (const QByteArray& value : lengths)
        for (const QByteArray& item : value.split(','))
            declared.append(item.trimmed());
    for (const QByteArray& text : declared) {
        // At most 18 digits are allowed, so toLongLong cannot overflow qint64; a trailing comma as
        // in "5," leaves an empty item and is refused.
        bool digits = !text.isEmpty() && text.size() <= 18;
        for (char c : text)
            digits = digits && c >= '0' && c <= '9';
        if (!digits) return failure(400, QStringLiteral("Invalid Content-Length"));
        // The lengths are compared as numbers: "5, 05" agrees and gives 5, while "5, 6" conflicts.
        if (text.toLongLong() != declared.first().toLongLong())
            return failure(400, QStringLiteral("Conflicting Content-Length headers"));
    }
    if (!declared.isEmpty()) head.contentLength = declared.first().toLongLong();

    // HTTP/1.1 starts open and a close option turns it off; HTTP/1.0 starts closed and only a
    // keep-alive option turns it on.
    head.keepAlive = head.minorVersion >= 1;
    for (const QByteArray& option : listItems(connection)) {
        const QByteArray lower = option.toLower();
        if (lower == "close") head.keepAlive = false;
        if (lower == "keep-alive" && head.minorVersion == 0) head.keepAlive = true;
    }
    // Only the first Expect header counts, and it is compared whole, so "100-continue, foo" does
    // not count.
    head.expectContinue = head.header("expect").toLower() == "100-continue";
    // This needs an exact, case-insensitive match: a list such as "websocket, h2c" is not taken as
    // an upgrade.
    head.websocketUpgrade = head.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
    return result;
}

} // namespace server
