/*
 * Builds a Preferences value from every `prefer` and `accept` header value of the request. Each
 * comma-separated Prefer item is trimmed and lower-cased before it is matched, so the last
 * `return=` item wins and both resolution flags can end up set together. Any Accept value naming
 * the single-object media type sets singleObject.
 */
#include "rest/preferences.h"

namespace server {

Preferences Preferences::from(const ApiRequest& request) {
    Preferences p;
    for (const QByteArray& header : request.headerValues(QByteArrayLiteral("prefer"))) {
        for (const QByteArray& raw : header.split(',')) {
            const QByteArray item = raw.trimmed().toLower();
            // Matching is exact after trimming, so an item with spaces inside, such as `return =
            // minimal`, counts as unknown.
            if (item == "return=representation")
                p.returnRepresentation = true;
            else if (item == "return=minimal" || item == "return=headers-only")
                p.returnRepresentation = false;
            else if (item == "resolution=merge-duplicates")
                p.mergeDuplicates = true;
            else if (item == "resolution=ignore-duplicates")
                p.ignoreDuplicates = true;
            else if (item.startsWith("count="))
                p.countExact = true; // planned/estimated are exact here
            // Unknown preferences are ignored.
        }
    }
    for (const QByteArray& accept : request.headerValues(QByteArrayLiteral("accept")))
        if (accept.toLower().contains("application/vnd.pgrst.object+json")) p.singleObject = true;
    return p;
}

} // namespace server
