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
inline const QString welcome = QStringLiteral("/welcome");
inline const QString forcePasswordChange = QStringLiteral("/force_password_change");

// The delegate's scanner, pushed over the delegate's home.
inline const QString delegateScanner = QStringLiteral("/delegate/scanner");

// The educator's pages reached from the home's tiles and chat card.
inline const QString educatorScanner = QStringLiteral("/educator/scanner");
inline const QString educatorMyAttendance = QStringLiteral("/educator/my_attendance");
inline const QString educatorCommunications = QStringLiteral("/educator/communications");
inline const QString educatorDocuments = QStringLiteral("/educator/documents");
inline const QString educatorCalendar = QStringLiteral("/educator/calendar");
inline const QString educatorAppointments = QStringLiteral("/educator/appointments");
inline const QString educatorChats = QStringLiteral("/educator/chats");

// The parent's pages reached from the home's tiles.
inline const QString parentCalendar = QStringLiteral("/parent/calendar");
// The board and the documents in the parent's own frame, so that its Home is the parent home.
inline const QString parentCommunications = QStringLiteral("/parent/communications");
inline const QString parentDocuments = QStringLiteral("/parent/documents");
inline const QString parentAttendanceLog = QStringLiteral("/parent/attendance_log");
inline const QString parentChats = QStringLiteral("/parent/chats");
// Opened with the child of the home's current tab as its extra.
inline const QString parentAppointments = QStringLiteral("/parent/appointments");
// A new child of the signed-in parent (the family page's "Aggiungi Bambino").
inline const QString parentEnrollment = QStringLiteral("/parent/enrollment");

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

// The administrator's pages reached from the home's tiles, and the school's set-up pages.
inline const QString adminApprovals = QStringLiteral("/admin/approvals");
inline const QString adminEducators = QStringLiteral("/admin/educators");
inline const QString adminAttendance = QStringLiteral("/admin/attendance");
inline const QString adminClasses = QStringLiteral("/admin/classes");
inline const QString adminChildren = QStringLiteral("/admin/children");
inline const QString adminParents = QStringLiteral("/admin/parents");
inline const QString adminCommunications = QStringLiteral("/admin/communications");
inline const QString adminTherapies = QStringLiteral("/admin/therapies");
inline const QString adminCanteen = QStringLiteral("/admin/canteen");
inline const QString adminDocuments = QStringLiteral("/admin/documents");
inline const QString adminFees = QStringLiteral("/admin/fees");
inline const QString adminFeedbacks = QStringLiteral("/admin/feedbacks");
inline const QString adminOnboarding = QStringLiteral("/admin_onboarding");
inline const QString adminSchoolProfile = QStringLiteral("/admin_settings/school_profile");

// The home of a role text, in any letter case ("ADMIN" → "/admin"); none for a role without a home.
std::optional<QString> roleHome(const QString& role);

// The initial location for the platform's route name: an empty path or "/" starts at "/splash".
QString initialLocation(const QString& platformRoute);

// The extra that asks the opened page to run its guided tour.
QVariant autoStartTutorialExtra();
// True only for a map whose "autoStartTutorial" is the boolean true.
bool readAutoStartTutorial(const QVariant& extra);

} // namespace AppPaths
