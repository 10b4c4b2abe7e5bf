#pragma once

// Who sees which announcements and documents of the school's board and archive, and what they may do with
// them. The providers hand every row of the school; the screens narrow them with these rules:
//   - an administrator sees everything;
//   - an educator sees what is for all, for educators or for parents, and what is for one of the classes
//     of their educator record;
//   - a parent or delegate (by role, or anyone listed among the school's parents and delegates) sees what
//     is for all or for parents, and what is for the class of a child they head (a child they only guard
//     does not count);
//   - anybody else sees nothing.
// A row for a specific class without a class id is for administrators only.

#include "models/announcement.h"
#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/educator_profile.h"
#include "models/school_class.h"
#include "models/school_document.h"
#include "models/target_audience.h"
#include "models/user_role.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace board {

struct Viewer {
    std::optional<UserRole> role; // none: nobody signed in
    QString id;
    bool hasEducatorRecord = false;
    QSet<QString> educatorClassIds;
    std::optional<AppUser> parentRecord; // the viewer among the school's parents and delegates
    QSet<QString> parentClassIds;        // classes of the children whose parent id is the viewer

    // Publishes, uploads and deletes.
    bool isStaff() const { return role == UserRole::admin || role == UserRole::educator; }
    // Follows a document's returned copies.
    bool seesReturns() const { return isStaff() || hasEducatorRecord; }
    // Returns filled-in copies: a parent listed among the school's parents (the backend takes copies from
    // parents only, so a delegate is never offered a return that would be refused).
    bool returnsCopies() const { return parentRecord && parentRecord->role == UserRole::parent; }
};

Viewer viewerOf(const std::optional<AppUser>& profile, const QList<EducatorProfile>& educators,
                const QList<AppUser>& parentsAndDelegates, const QList<ChildProfile>& children);

bool isVisible(const Viewer& viewer, TargetAudience audience, const std::optional<QString>& classId);

// The rows the viewer sees, newest first.
QList<Announcement> visibleAnnouncements(const Viewer& viewer, const QList<Announcement>& announcements);
QList<SchoolDocument> visibleDocuments(const Viewer& viewer, const QList<SchoolDocument>& documents);

// The viewer's own copy of a document among its copies (newest first): the first whose parent is the
// viewer's parent record; none without a parent record.
std::optional<DocumentSubmission> ownSubmission(const Viewer& viewer,
                                                const QList<DocumentSubmission>& submissions);

// The child a parent's returned copy names: the first child they head, "first last"; empty when none.
QString returnedChildName(const QString& parentId, const QList<ChildProfile>& children);

// What an audience pill reads: "Solo Educatori", "Solo Genitori", "Classe: <name>" for a class of
// `classes`, and "Tutti" otherwise (all, no class id, a class that is gone).
QString audienceLabel(TargetAudience audience, const std::optional<QString>& classId,
                      const QList<SchoolClass>& classes);
// The class a class audience names among `classes`, if any.
std::optional<SchoolClass> audienceClass(TargetAudience audience, const std::optional<QString>& classId,
                                         const QList<SchoolClass>& classes);

} // namespace board
