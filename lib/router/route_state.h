#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a page builder learns about the navigation that reached it.
struct RouteState {
    QString location;    // the full location as navigated to, path and query ("/a/b?x=1")
    QString path;        // the path part of the location ("/a/b")
    QString matchedPath; // the part of the path matched by this page's route ("/a" for the parent page)
    QString pattern;     // the full pattern of this page's route ("/a/:id")
    QMap<QString, QString> pathParameters;         // percent-decoded
    QMap<QString, QString> queryParameters;        // percent-decoded; a repeated key keeps its last value
    QMap<QString, QStringList> queryParametersAll; // every value of each key, in order
    QVariant extra; // the navigation's extra value (invalid when none was given)

    QString pathParameter(const QString& name) const { return pathParameters.value(name); }
    QString queryParameter(const QString& name, const QString& fallback = {}) const {
        return queryParameters.value(name, fallback);
    }
};
