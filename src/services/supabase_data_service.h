#pragma once

// The one data-access object: every table read and write the screens need goes through one of its
// operations. It holds only the process-wide backend client; every operation is a coroutine, and the
// backend's errors (supabase::Error) and unreadable rows (models::ReadError) reach the caller unless an
// operation says otherwise.
//
// The implementation is split by area (supabase_data_service_<area>.cpp); an area adds its operations
// under its own labelled section below.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/educator_profile.h"
#include "models/school_class.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace supabase {
class SupabaseClient;
}

// The columns `updateUserProfile` writes. Every value is written as given (none clears the column),
// except `gender`, which is written only when given.
struct UserProfileUpdate {
    QString userId;
    QString firstName;
    QString lastName;
    std::optional<QString> phoneNumber;
    std::optional<QString> gender;
    std::optional<QString> documentId;
    std::optional<QString> fiscalCode;
    std::optional<QString> address;
    std::optional<QString> relation;
};

class SupabaseDataService {
public:
    // The client must outlive the service (it is the process-wide one).
    explicit SupabaseDataService(supabase::SupabaseClient& client)
        : m_client(&client) {}

    supabase::SupabaseClient& client() const { return *m_client; }

    // ---- School: classes and the school row (supabase_data_service_school.cpp) ----

    // The `school_classes` rows of the school.
    QCoro::Task<QList<SchoolClass>> getClasses(QString schoolId) const;
    // The one `school_tenants` row of the school as the backend returns it; no row, or several, throws.
    QCoro::Task<QJsonObject> getSchoolTenant(QString schoolId) const;

    QCoro::Task<> addClass(SchoolClass schoolClass, QString schoolId) const;
    // Writes name, colour and icon of the class with the record's id.
    QCoro::Task<> updateClass(SchoolClass schoolClass) const;
    // Takes every child out of the class first, then deletes the class; educators' links stay.
    QCoro::Task<> deleteClass(QString classId) const;
    // Writes exactly the given columns of the school's row.
    QCoro::Task<> updateSchoolTenant(QString schoolId, QJsonObject values) const;

    // ---- People: profiles, educators and children (supabase_data_service_people.cpp) ----

    // The `children` rows of the school.
    QCoro::Task<QList<ChildProfile>> getChildren(QString schoolId) const;
    // The school's EDUCATOR profiles, each with the school's classes its `educator_classes` rows name,
    // in link order; links to classes of other schools (or gone) are skipped.
    QCoro::Task<QList<EducatorProfile>> getEducators(QString schoolId) const;
    // The school's profiles not approved yet, of any role.
    QCoro::Task<QList<AppUser>> getPendingUsers(QString schoolId) const;
    // The school's PARENT and DELEGATE profiles, approved or not.
    QCoro::Task<QList<AppUser>> getParents(QString schoolId) const;

    QCoro::Task<> approveUser(QString userId) const;
    // Removes the account server-side; when that call fails for any reason, deletes the user's children
    // (by `parent_id`) and then the profile here instead, and only those errors reach the caller.
    QCoro::Task<> rejectUser(QString userId) const;
    // Deletes the profile row only (parents, delegates and educators alike); the account stays.
    QCoro::Task<> deleteParent(QString userId) const;
    QCoro::Task<> updateUserProfile(UserProfileUpdate update) const;
    QCoro::Task<> clearRequiresPasswordChange(QString userId) const;

    // Replaces the educator's class links: deletes them all, then inserts one per class in list order.
    QCoro::Task<> updateEducatorClasses(QString educatorId, QList<SchoolClass> classes) const;
    // Writes the names, then replaces the class links.
    QCoro::Task<> updateEducator(QString educatorId, QString firstName, QString lastName,
                                 QList<SchoolClass> classes) const;

    // Inserts the child without id and registration date (the database sets them).
    QCoro::Task<> addChild(ChildProfile child, QString schoolId) const;
    // Writes every column of the child except its school and registration date.
    QCoro::Task<> updateChild(ChildProfile child) const;
    // None takes the child out of any class.
    QCoro::Task<> updateChildClass(QString childId, std::optional<QString> classId) const;
    QCoro::Task<> deleteChild(QString childId) const;

private:
    supabase::SupabaseClient* m_client;
};
