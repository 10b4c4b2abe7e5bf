#pragma once

// Locations and extras of the route table, built in one place so that a name with spaces or slashes
// still reaches its page: every path parameter is percent-encoded here and decoded by the router.

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace AppPaths {

inline const QString splash = QStringLiteral("/splash");
inline const QString login = QStringLiteral("/login");

// "/educator/class/<name>", the class page of the class with that exact name.
QString educatorClass(const QString& className);
// The class page's diary entry for many children: its own path followed by "/bulk".
QString educatorClassBulk(const QString& className);
QString educatorChild(const QString& childId);
QString educatorChildHistory(const QString& childId);
QString parentChildHistory(const QString& childId);
QString adminClassDetail(const QString& classId);
// "/school_transition?role=<role>".
QString schoolTransition(const QString& role);

// The home of a role text, in any letter case ("ADMIN" → "/admin"); none for a role without a home.
std::optional<QString> roleHome(const QString& role);

// The initial location for the platform's route name: an empty path or "/" starts at "/splash".
QString initialLocation(const QString& platformRoute);

// The extra that asks the opened page to run its guided tour.
QVariant autoStartTutorialExtra();
// True only for a map whose "autoStartTutorial" is the boolean true.
bool readAutoStartTutorial(const QVariant& extra);

} // namespace AppPaths
