/*
 * Builds the route strings that the header declares. Each path parameter goes through encoded(),
 * so a class name like "Sezione A/B" becomes "Sezione%20A%2FB" and stays a single segment.
 * roleHome and initialLocation map role texts and platform routes onto the fixed locations. The
 * tutorial extra is a one-key map that is read back strictly.
 */
#include "services/platform/app_paths.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Percent-encoding gives ASCII only, so reading it as Latin-1 loses nothing.
QString encoded(const QString& segment) {
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

} // namespace

namespace AppPaths {

QString educatorClass(const QString& className) {
    return u"/educator/class/"_s + encoded(className);
}

QString educatorClassBulk(const QString& className) {
    return educatorClass(className) + u"/bulk"_s;
}

QString educatorChild(const QString& childId) {
    return u"/educator/child/"_s + encoded(childId);
}

QString educatorChildHistory(const QString& childId) {
    return educatorChild(childId) + u"/history"_s;
}

QString parentChildHistory(const QString& childId) {
    return u"/parent/child/"_s + encoded(childId) + u"/history"_s;
}

QString adminClassDetail(const QString& classId) {
    return u"/admin/classes/"_s + encoded(classId);
}

QString schoolTransition(const QString& role) {
    return u"/school_transition?role="_s + encoded(role);
}

std::optional<QString> roleHome(const QString& role) {
    const QString lower = role.toLower();
    if (lower == u"admin"_s || lower == u"educator"_s || lower == u"parent"_s || lower == u"delegate"_s)
        return u"/"_s + lower;
    return std::nullopt;
}

QString initialLocation(const QString& platformRoute) {
    // Only the part before the first '?' decides. "/?x=1" has the path "/" and so starts at
    // splash, dropping its query; any other route comes back whole, query included.
    const QString path = platformRoute.section(u'?', 0, 0);
    if (path.isEmpty() || path == u"/"_s) return splash;
    return platformRoute;
}

QVariant autoStartTutorialExtra() {
    return QVariantMap{{u"autoStartTutorial"_s, true}};
}

bool readAutoStartTutorial(const QVariant& extra) {
    if (extra.metaType() != QMetaType::fromType<QVariantMap>()) return false;
    const QVariant value = extra.toMap().value(u"autoStartTutorial"_s);
    // The value has to be a real bool: the string "true" or the number 1 gives false.
    return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

} // namespace AppPaths
