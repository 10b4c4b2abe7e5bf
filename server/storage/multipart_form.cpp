/*
 * Parses multipart/form-data bodies. multipartBoundary takes the boundary parameter from a
 * Content-Type value. parseMultipart walks the body from delimiter to delimiter, reads each part's
 * header block for its field name, file name and content type, and slices out the part's content.
 * Quoted parameter values may hold semicolons and backslash escapes. Part bodies are views into
 * the body passed in, so that buffer must outlive them.
 */
#include "storage/multipart_form.h"

#include <QByteArrayMatcher>

namespace server {

namespace {

// Splits "a; b=c; d=\"e;f\"" at semicolons outside quotes.
QList<QByteArray> splitParameters(const QByteArray& value) {
    QList<QByteArray> items;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c == '"') quoted = !quoted;
        // A backslash inside quotes is copied together with the character after it, so an escaped
        // quote does not end the quoted stretch: in b="x\"; y" the semicolon stays inside one
        // item.
        if (c == '\\' && quoted && i + 1 < value.size()) {
            current.append(c).append(value.at(++i));
            continue;
        }
        if (c == ';' && !quoted) {
            items.append(current.trimmed());
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The text after the last semicolon is always added, so the list is never empty and callers
    // read items.first() without checking.
    items.append(current.trimmed());
    return items;
}

QByteArray unquote(const QByteArray& value) {
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"')) return value;
    QByteArray out;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        // A backslash drops out and the next character is kept, so "a\"b" gives a"b. A backslash
        // right before the closing quote is kept as it is.
        if (value.at(i) == '\\' && i + 2 < value.size()) ++i;
        out.append(value.at(i));
    }
    return out;
}

// Finds parameter `name` (case-insensitive) in a header value with parameters.
std::optional<QByteArray> parameter(const QList<QByteArray>& items, const QByteArray& name) {
    // Index 0 holds the value before the first semicolon (the media type), so the search starts at
    // 1. The first match wins, and name must be passed in lower case.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const qsizetype eq = items.at(i).indexOf('=');
        if (eq < 0) continue;
        if (items.at(i).left(eq).trimmed().toLower() == name)
            return unquote(items.at(i).mid(eq + 1).trimmed());
    }
    return std::nullopt;
}

bool readHeaders(QByteArrayView block, MultipartPart& part) {
    for (QByteArrayView rest = block; !rest.isEmpty();) {
        qsizetype end = rest.indexOf("\r\n");
        if (end < 0) end = rest.size();
        const QByteArrayView line = rest.first(end);
        rest = rest.sliced(qMin(end + 2, rest.size()));
        if (line.isEmpty()) continue;
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or one that starts with it, makes the whole part malformed.
        if (colon <= 0) return false;
        const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        if (name == "content-disposition") {
            const QList<QByteArray> items = splitParameters(value);
            if (items.first().toLower() != "form-data") return false;
            part.name = parameter(items, "name").value_or(QByteArray());
            // An empty filename="" still sets hasFileName, so it marks a file part.
            if (const auto fileName = parameter(items, "filename")) {
                part.fileName = *fileName;
                part.hasFileName = true;
            }
        } else if (name == "content-type") {
            part.contentType = value;
        }
    }
    return true;
}

} // namespace

QByteArray multipartBoundary(const QByteArray& contentType) {
    const QList<QByteArray> items = splitParameters(contentType);
    if (items.first().toLower() != "multipart/form-data") return {};
    const QByteArray boundary = parameter(items, "boundary").value_or(QByteArray());
    return boundary.size() <= 200 ? boundary : QByteArray(); // longer than RFC 2046 allows
}

std::optional<QList<MultipartPart>> parseMultipart(QByteArrayView body, const QByteArray& boundary) {
    if (boundary.isEmpty()) return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QByteArrayMatcher next("\r\n" + delimiter);

    // A delimiter counts only when the closing "--" or (after optional padding) a line break follows it,
    // so content that merely starts like the boundary is not cut.
    const auto endsDelimiter = [&](qsizetype after) {
        const QByteArrayView rest = body.sliced(after);
        if (rest.startsWith("--")) return true;
        qsizetype i = 0;
        // Spaces and tabs before the line break are transport padding. A delimiter with nothing
        // after it at the very end of the body does not count.
        while (i < rest.size() && (rest.at(i) == ' ' || rest.at(i) == '\t'))
            ++i;
        return rest.sliced(i).startsWith("\r\n");
    };
    const auto findDelimiter = [&](qsizetype from) -> qsizetype {
        for (qsizetype at = next.indexIn(body, from); at >= 0; at = next.indexIn(body, at + 1))
            if (endsDelimiter(at + 2 + delimiter.size())) return at;
        return -1;
    };

    // The first delimiter may open the body; every later one follows a line break.
    qsizetype pos;
    // A delimiter that opens the body has no CRLF before it. Otherwise, everything before the
    // first CRLF-led delimiter is preamble and is skipped.
    if (body.startsWith(delimiter) && endsDelimiter(delimiter.size())) {
        pos = delimiter.size();
    } else {
        const qsizetype first = findDelimiter(0);
        if (first < 0) return std::nullopt;
        pos = first + 2 + delimiter.size();
    }

    QList<MultipartPart> parts;
    for (;;) {
        if (body.sliced(pos).startsWith("--")) return parts; // closing delimiter
        const qsizetype lineEnd = body.indexOf("\r\n", pos);
        // The search starts at the delimiter line's own CRLF, so a part with no headers matches
        // right there. headersEnd then equals lineEnd, and the part keeps an empty name and type.
        const qsizetype headersEnd = lineEnd < 0 ? -1 : body.indexOf("\r\n\r\n", lineEnd);
        if (headersEnd < 0 || headersEnd - lineEnd > 16 * 1024) return std::nullopt;
        MultipartPart part;
        if (headersEnd > lineEnd) {
            // For --B\r\nX: y\r\n\r\ndata, lineEnd is 3 and headersEnd is 9. The block is the four
            // bytes X: y, and the content starts at 13.
            const QByteArrayView block = body.sliced(lineEnd + 2, headersEnd - lineEnd - 2);
            if (block.indexOf(delimiter) >= 0 || !readHeaders(block, part)) return std::nullopt;
        }
        const qsizetype contentStart = headersEnd + 4;
        // The CRLF before the next delimiter belongs to that delimiter, not to the content.
        const qsizetype contentEnd = findDelimiter(contentStart);
        if (contentEnd < 0) return std::nullopt;
        part.body = body.sliced(contentStart, contentEnd - contentStart);
        parts.append(part);
        pos = contentEnd + 2 + delimiter.size();
    }
}

} // namespace server
