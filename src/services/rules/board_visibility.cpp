/*
 * Derives a Viewer once from the signed-in profile and the school's educators, parents and
 * children. Each announcement or document is then judged by its audience and class against that
 * Viewer. viewerOf must run first; isVisible and the list filters only read the Viewer it returns.
 */
#include "services/rules/board_visibility.h"

#include <algorithm>

namespace board {

Viewer viewerOf(const std::optional<AppUser>& profile, const QList<EducatorProfile>& educators,
                const QList<AppUser>& parentsAndDelegates, const QList<ChildProfile>& children) {
    Viewer viewer;
    // Without a profile the role stays empty, so isVisible rejects every row for this viewer.
    if (!profile) return viewer;
    viewer.role = profile->role;
    viewer.id = profile->id;
    for (const EducatorProfile& educator : educators) {
        if (educator.id != profile->id) continue;
        viewer.hasEducatorRecord = true;
        for (const SchoolClass& schoolClass : educator.assignedClasses)
            viewer.educatorClassIds.insert(schoolClass.id);
        // Only the first educator record with the viewer's id counts; the parent-record loop below
        // likewise stops at the first match.
        break;
    }
    for (const AppUser& user : parentsAndDelegates) {
        if (user.id != profile->id) continue;
        viewer.parentRecord = user;
        break;
    }
    // Only parentId is compared, so a child the viewer only guards adds no class, and neither does
    // a child without a class.
    for (const ChildProfile& child : children)
        if (child.parentId == profile->id && child.assignedClassId)
            viewer.parentClassIds.insert(*child.assignedClassId);
    return viewer;
}

bool isVisible(const Viewer& viewer, TargetAudience audience, const std::optional<QString>& classId) {
    if (!viewer.role) return false;
    // A class row matches only when it carries an id that is in the given set, so a specific-class
    // row without an id reaches administrators alone.
    const auto inClass = [&](const QSet<QString>& classIds) {
        return audience == TargetAudience::specificClass && classId && classIds.contains(*classId);
    };
    // Administrators return before any class set is consulted.
    if (viewer.role == UserRole::admin) return true;
    if (viewer.role == UserRole::educator)
        return audience == TargetAudience::all || audience == TargetAudience::educators ||
               audience == TargetAudience::parents || inClass(viewer.educatorClassIds);
    // An educator also listed as a parent has already returned above, so parent class ids never
    // widen an educator's view. Any other role is treated as a parent once a parent record was
    // found.
    if (viewer.role == UserRole::parent || viewer.role == UserRole::delegate || viewer.parentRecord)
        return audience == TargetAudience::all || audience == TargetAudience::parents ||
               inClass(viewer.parentClassIds);
    return false;
}

QList<Announcement> visibleAnnouncements(const Viewer& viewer, const QList<Announcement>& announcements) {
    QList<Announcement> visible;
    for (const Announcement& announcement : announcements)
        if (isVisible(viewer, announcement.targetAudience, announcement.targetClassId))
            visible.append(announcement);
    // Newest first by date; stable_sort keeps the input order among equal dates, as in
    // visibleDocuments.
    std::stable_sort(visible.begin(), visible.end(),
                     [](const Announcement& a, const Announcement& b) { return a.date > b.date; });
    return visible;
}

QList<SchoolDocument> visibleDocuments(const Viewer& viewer, const QList<SchoolDocument>& documents) {
    QList<SchoolDocument> visible;
    for (const SchoolDocument& document : documents)
        if (isVisible(viewer, document.targetAudience, document.targetClassId)) visible.append(document);
    std::stable_sort(visible.begin(), visible.end(), [](const SchoolDocument& a, const SchoolDocument& b) {
        return a.uploadDate > b.uploadDate;
    });
    return visible;
}

std::optional<DocumentSubmission> ownSubmission(const Viewer& viewer,
                                                const QList<DocumentSubmission>& submissions) {
    // A viewer with the parent role but no parent record gets no copy.
    if (!viewer.parentRecord) return std::nullopt;
    for (const DocumentSubmission& submission : submissions)
        if (submission.parentId == viewer.parentRecord->id) return submission;
    return std::nullopt;
}

QString returnedChildName(const QString& parentId, const QList<ChildProfile>& children) {
    for (const ChildProfile& child : children)
        if (child.parentId == parentId) return child.childInfo.firstName + u' ' + child.childInfo.lastName;
    return {};
}

std::optional<SchoolClass> audienceClass(TargetAudience audience, const std::optional<QString>& classId,
                                         const QList<SchoolClass>& classes) {
    // Only a class audience that carries an id can name a class; an id absent from `classes` finds
    // none.
    if (audience != TargetAudience::specificClass || !classId) return std::nullopt;
    for (const SchoolClass& schoolClass : classes)
        if (schoolClass.id == *classId) return schoolClass;
    return std::nullopt;
}

QString audienceLabel(TargetAudience audience, const std::optional<QString>& classId,
                      const QList<SchoolClass>& classes) {
    if (audience == TargetAudience::educators) return QStringLiteral("Solo Educatori");
    if (audience == TargetAudience::parents) return QStringLiteral("Solo Genitori");
    // A class audience whose class is not found falls through to "Tutti", as does the all
    // audience.
    if (const auto schoolClass = audienceClass(audience, classId, classes))
        return QStringLiteral("Classe: ") + schoolClass->name;
    return QStringLiteral("Tutti");
}

} // namespace board
