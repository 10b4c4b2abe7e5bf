#include "services/demo/mock_data_service.h"

#include "models/weekly_schedule.h"
#include "services/demo/demo_identity.h"
#include "utils/clock.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int iconSunny = 0xe81a;
constexpr int iconWaterDrop = 0xe798;
constexpr qint64 secondsPerDay = 24 * 60 * 60;

SchoolClass demoClass(const QString& id, const QString& name, QRgb color, int codePoint) {
    SchoolClass schoolClass;
    schoolClass.id = id;
    schoolClass.schoolId = MockDataService::demoSchoolId;
    schoolClass.name = name;
    schoolClass.color = QColor::fromRgba(color);
    schoolClass.icon = IconDescriptor{codePoint, u"MaterialIcons"_s, std::nullopt};
    return schoolClass;
}

AppUser demoPerson(const QString& id, const QString& firstName, const QString& lastName, const QString& email,
                   bool approved) {
    AppUser user;
    user.id = id;
    user.schoolId = MockDataService::demoSchoolId;
    user.firstName = firstName;
    user.lastName = lastName;
    user.email = email;
    user.role = UserRole::parent;
    user.isApproved = approved;
    user.requiresPasswordChange = false;
    return user;
}

struct DemoChild {
    QString id, parentId, classId, firstName, lastName, notes, gender;
    qint64 registeredDaysAgo, bornDaysAgo;
};

ChildProfile demoChild(const DemoChild& d, const QDateTime& now) {
    ChildProfile child;
    child.id = d.id;
    child.parentId = d.parentId;
    child.guardianIds = {d.parentId};
    child.assignedClassId = d.classId;
    child.registrationDate = now.addSecs(-d.registeredDaysAgo * secondsPerDay);
    child.childInfo.firstName = d.firstName;
    child.childInfo.lastName = d.lastName;
    child.childInfo.dateOfBirth = now.addSecs(-d.bornDaysAgo * secondsPerDay);
    child.childInfo.allergiesAndNotes = d.notes;
    child.childInfo.gender = d.gender;
    child.childInfo.requiresTherapy = false;
    return child;
}

} // namespace

QList<SchoolClass> MockDataService::mockClasses() {
    return {demoClass(u"class_1"_s, u"Sezione Gialla"_s, 0xFFFFEB3B, iconSunny),
            demoClass(u"class_2"_s, u"Sezione Blu"_s, 0xFF2196F3, iconWaterDrop)};
}

QList<EducatorProfile> MockDataService::mockEducators() {
    const auto classes = mockClasses();
    const auto classNamed = [&classes](const QString& id) {
        QList<SchoolClass> found;
        for (const auto& schoolClass : classes)
            if (schoolClass.id == id) found.append(schoolClass);
        return found;
    };
    const AppUser first = demo::demoUserProfile(UserRole::educator);
    return {
        EducatorProfile{first.id,
                        EducatorProfile::nameFrom(first.firstName, first.lastName),
                        first.email,
                        {},
                        classNamed(u"class_1"_s),
                        std::nullopt},
        EducatorProfile{u"edu_2"_s,
                        u"Chiara Bianchi"_s,
                        u"chiara@"_s + demo::mailDomain,
                        {},
                        classNamed(u"class_2"_s),
                        std::nullopt},
    };
}

QList<ChildProfile> MockDataService::mockChildren() {
    const QDateTime now = Clock::now();
    return {
        demoChild({u"child_1"_s, u"parent_1"_s, u"class_1"_s, u"Leonardo"_s, u"Verdi"_s,
                   u"Allergico alle fragole"_s, u"M"_s, 30, 1200},
                  now),
        demoChild({u"child_2"_s, u"parent_2"_s, u"class_2"_s, u"Sofia"_s, u"Esposito"_s, u"Nessuna"_s, u"F"_s,
                   60, 1500},
                  now),
    };
}

QList<AppUser> MockDataService::mockParents() {
    return {
        demoPerson(u"parent_1"_s, u"Marco"_s, u"Verdi"_s, u"marco.verdi@"_s + demo::mailDomain, true),
        demoPerson(u"parent_2"_s, u"Laura"_s, u"Esposito"_s, u"laura.esposito@"_s + demo::mailDomain, true)};
}

QList<AppUser> MockDataService::mockPendingUsers() {
    return {demoPerson(u"pending_1"_s, u"Paolo"_s, u"Colombo"_s, u"paolo@"_s + demo::mailDomain, false)};
}

QJsonObject MockDataService::mockTenant() {
    return QJsonObject{
        {u"id"_s, demoSchoolId},
        {u"name"_s, u"Asilo Girasole"_s},
        {u"denomination"_s, u"Girasole Società Cooperativa Sociale"_s},
        {u"logo_url"_s, u"https://ui-avatars.com/api/?name=Asilo+Girasole&background=FFC107&color=FFFFFF"_s},
        {u"phone"_s, u"0123456789"_s},
        {u"email"_s, u"info@"_s + demo::mailDomain},
        {u"address"_s, u"Via Roma 1, 00100 Roma"_s},
        {u"canteen_enabled"_s, true},
        {u"is_setup_completed"_s, true},
        {u"weekly_schedule"_s, WeeklySchedule::defaultSchedule().toJson()},
    };
}
