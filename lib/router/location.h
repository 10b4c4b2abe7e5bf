#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace router_internal {

// A location split into what route matching needs. Only absolute paths ("/…") are valid.
struct Location {
    static Location parse(const QString& text);

    QString text;            // as given
    QString path;            // the part before '?' (a '#fragment' is dropped), "/" when empty
    QString queryText;       // the raw part after '?'
    QStringList rawSegments; // path segments as written (one trailing '/' ignored)
    QStringList segments;    // the same, percent-decoded
    QMap<QString, QString> query;
    QMap<QString, QStringList> queryAll;
    bool valid = false;
};

} // namespace router_internal
