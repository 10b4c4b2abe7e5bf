/*
 * Splits a navigation string into a Location. It drops the fragment, takes the query off, then
 * splits the path into raw and percent-decoded segments. It also decodes the query pairs into a
 * last-value map and an all-values map. A path not starting with '/' is marked invalid but still
 * gets its query parsed.
 */
#include "router/location.h"

#include <QByteArray>

namespace router_internal {

namespace {

// Decodes the UTF-8 bytes, so "%C3%A8" becomes "è". '+' becomes a space only in query text.
QString decode(QString text, bool plusIsSpace) {
    if (plusIsSpace) text.replace(u'+', u' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

} // namespace

Location Location::parse(const QString& text) {
    Location location;
    location.text = text;

    QString rest = text;
    if (const auto hash = rest.indexOf(u'#'); hash >= 0) rest.truncate(hash);
    QString queryText;
    if (const auto mark = rest.indexOf(u'?'); mark >= 0) {
        queryText = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    location.queryText = queryText;
    // "?x=1" gives path "/". "a/b" keeps its path but is invalid.
    location.path = rest.isEmpty() ? QStringLiteral("/") : rest;
    location.valid = location.path.startsWith(u'/');

    if (location.valid) {
        QString body = location.path.mid(1);
        // "/a/b/" gives ["a","b"] and "/" gives no segments, while "/a//b" keeps an empty middle
        // segment.
        if (body.endsWith(u'/')) body.chop(1);
        if (!body.isEmpty()) location.rawSegments = body.split(u'/');
        for (const auto& segment : std::as_const(location.rawSegments))
            location.segments.append(decode(segment, false));
    }

    // Query pairs follow HTML form encoding: '+' is a space, a key without '=' has an empty value.
    const auto pairs = queryText.split(u'&', Qt::SkipEmptyParts);
    for (const auto& pair : pairs) {
        const auto equals = pair.indexOf(u'=');
        const auto key = decode(equals < 0 ? pair : pair.left(equals), true);
        const auto value = equals < 0 ? QString() : decode(pair.mid(equals + 1), true);
        // "x=1&x=2" leaves query x = "2" and queryAll x = ["1","2"].
        location.query.insert(key, value);
        location.queryAll[key].append(value);
    }
    return location;
}

} // namespace router_internal
