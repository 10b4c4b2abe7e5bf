/*
 * Tests how the people and class records are read from database rows, written back, compared and
 * copied. Most tests build a row with `row` and then check either the parsed fields or that
 * `failsOnColumn` reports the expected column. Data-driven cases pair each `_data` slot with a
 * slot of the same name, which runs once per row. `initTestCase` fixes the local time zone first,
 * so every `local(...)` expectation below depends on it running before the other slots.
 */
#include "model_test_support.h"
#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/educator_profile.h"
#include "models/school_class.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

namespace {

// A complete parent profile that the column tests start from. Its `created_at` is in UTC, so the
// parsed value is compared against local time.
const QByteArray fullProfile = R"({"id":"u1","school_id":"s1","first_name":"Anna","last_name":"Neri",
    "email":"anna@example.it","role":"PARENT","is_approved":true,"requires_password_change":true,
    "gender":"F","phone_number":"333","document_id":"AB1","fiscal_code":"NRENNA","address":"Via Roma 1",
    "relation":"Madre","billing_name":"Anna Neri","vat_number":"IT1","sdi_code":"0000000","pec":"a@pec.it",
    "created_at":"2025-01-10T08:00:00+00:00"})";

// Returns a changed copy of the row, because the object is taken by value. An undefined value
// deletes the column to simulate its absence. Any other value, including null, replaces or adds
// the column.
QJsonObject withColumn(QJsonObject object, const QString& column, const QJsonValue& value) {
    if (value.isUndefined())
        object.remove(column);
    else
        object.insert(column, value);
    return object;
}

} // namespace

class PeopleRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every expected `QDateTime` below is built in local time. For example, 08:00 UTC in January
    // becomes 09:00 here and 08:00 UTC in September becomes 10:00, so this must run before them.
    void initTestCase() { useRomeTime(); }

    void readsFullProfile() {
        const AppUser user = AppUser::fromJson(row(fullProfile));
        QCOMPARE(user.id, u"u1"_s);
        QCOMPARE(user.role, UserRole::parent);
        QVERIFY(user.isApproved);
        QVERIFY(user.requiresPasswordChange);
        QCOMPARE(user.relation, u"Madre"_s);
        QCOMPARE(user.pec, u"a@pec.it"_s);
        // The stored 08:00 +00:00 is read as the same instant and compared with 09:00 local.
        QCOMPARE(user.createdAt, local(2025, 1, 10, 9, 0));
        QCOMPARE(user.fullName(), u"Anna Neri"_s);
    }

    // A non-empty `failingColumn` means `fromJson` must fail and name that column. Wrong types
    // fail even for optional columns such as `gender`. However, a null `pec`, a missing `role` and
    // a `created_at` that is not a date are tolerated.
    void profileRequiredAndOptionalColumns_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonValue>("value");      // undefined = column removed
        QTest::addColumn<QString>("failingColumn"); // empty = the row is read

        const QJsonValue missing(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);
        QTest::newRow("id missing") << u"id"_s << missing << u"id"_s;
        QTest::newRow("school_id null") << u"school_id"_s << null << u"school_id"_s;
        QTest::newRow("email null") << u"email"_s << null << u"email"_s;
        QTest::newRow("first_name a number") << u"first_name"_s << QJsonValue(7) << u"first_name"_s;
        QTest::newRow("last_name missing") << u"last_name"_s << missing << u"last_name"_s;
        QTest::newRow("optional gender a number") << u"gender"_s << QJsonValue(1) << u"gender"_s;
        QTest::newRow("is_approved text") << u"is_approved"_s << QJsonValue(u"yes"_s) << u"is_approved"_s;
        QTest::newRow("optional pec null") << u"pec"_s << null << QString();
        QTest::newRow("role missing") << u"role"_s << missing << QString();
        // An unparsable or numeric `created_at` is not an error; the field just stays empty.
        QTest::newRow("created_at not a date") << u"created_at"_s << QJsonValue(u"ieri"_s) << QString();
        QTest::newRow("created_at a number") << u"created_at"_s << QJsonValue(12) << QString();
    }
    void profileRequiredAndOptionalColumns() {
        QFETCH(QString, column);
        QFETCH(QJsonValue, value);
        QFETCH(QString, failingColumn);
        const QJsonObject profile = withColumn(row(fullProfile), column, value);
        if (!failingColumn.isEmpty()) {
            // Only the failure is checked here, so the slot returns early and the field checks
            // below apply only to rows that parse.
            QVERIFY(failsOnColumn([&] { AppUser::fromJson(profile); }, failingColumn));
            return;
        }
        const AppUser user = AppUser::fromJson(profile);
        // The other fields are still read, showing that the tolerated column did not stop parsing
        // of the row.
        QCOMPARE(user.email, u"anna@example.it"_s); // the rest of the row is read normally
        if (column == u"created_at") QVERIFY(!user.createdAt.has_value());
        if (column == u"role") QCOMPARE(user.role, UserRole::unknown);
        if (column == u"pec") QVERIFY(!user.pec.has_value());
    }

    // A row with only the required text columns leaves both flags false, the role unknown and the
    // optional fields empty.
    void profileFlagsDefaultToFalse() {
        const AppUser user = AppUser::fromJson(
            row(R"({"id":"u","school_id":"s","first_name":"A","last_name":"B","email":"e"})"));
        QVERIFY(!user.isApproved);
        QVERIFY(!user.requiresPasswordChange);
        QCOMPARE(user.role, UserRole::unknown);
        QVERIFY(!user.createdAt && !user.gender && !user.billingName);
    }

    // Matching ignores letter case but not surrounding blanks, so " PARENT" is unknown. Any
    // non-text value, including null, also gives unknown rather than an error.
    void readsRoles_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<UserRole>("expected");
        QTest::newRow("ADMIN") << QJsonValue(u"ADMIN"_s) << UserRole::admin;
        QTest::newRow("EDUCATOR") << QJsonValue(u"EDUCATOR"_s) << UserRole::educator;
        QTest::newRow("lower case educator") << QJsonValue(u"educator"_s) << UserRole::educator;
        QTest::newRow("mixed case Delegate") << QJsonValue(u"Delegate"_s) << UserRole::delegate;
        QTest::newRow("blank before PARENT") << QJsonValue(u" PARENT"_s) << UserRole::unknown;
        QTest::newRow("blank after PARENT") << QJsonValue(u"PARENT "_s) << UserRole::unknown;
        QTest::newRow("other text") << QJsonValue(u"TEACHER"_s) << UserRole::unknown;
        QTest::newRow("empty") << QJsonValue(QString()) << UserRole::unknown;
        // The text "UNKNOWN" ends in the same place as any unrecognised text.
        QTest::newRow("stored name of unknown") << QJsonValue(u"UNKNOWN"_s) << UserRole::unknown;
        QTest::newRow("number") << QJsonValue(3) << UserRole::unknown;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << UserRole::unknown;
    }
    void readsRoles() {
        QFETCH(QJsonValue, stored);
        QFETCH(UserRole, expected);
        QCOMPARE(userRoleFromStored(stored), expected);
    }

    // The two lists are indexed in the order of `allUserRoles`, so adding a role or reordering
    // them means updating both lists. `at()` asserts if `allUserRoles` grows beyond five entries.
    void roleNames() {
        const QStringList stored{u"ADMIN"_s, u"EDUCATOR"_s, u"PARENT"_s, u"DELEGATE"_s, QString()};
        const QStringList lower{u"admin"_s, u"educator"_s, u"parent"_s, u"delegate"_s, u"unknown"_s};
        for (std::size_t i = 0; i < allUserRoles.size(); ++i) {
            QCOMPARE(storedName(allUserRoles[i]), stored.at(int(i)));
            QCOMPARE(lowerName(allUserRoles[i]), lower.at(int(i)));
            // Only the four named roles are checked for a round trip through their stored name.
            if (allUserRoles[i] != UserRole::unknown)
                QCOMPARE(userRoleFromStored(stored.at(int(i))), allUserRoles[i]);
        }
    }

    // When `guardian_ids` is absent or null, the guardian list becomes just the `parent_id`. A
    // list that is given, even an empty one, is kept exactly as stored.
    void childDefaults_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("guardians");
        QTest::addColumn<QString>("parentId");

        QTest::newRow("no guardians, parent p1")
            << QByteArray(R"({"parent_id":"p1"})") << QStringList{u"p1"_s} << u"p1"_s;
        QTest::newRow("guardians null, parent p1")
            << QByteArray(R"({"parent_id":"p1","guardian_ids":null})") << QStringList{u"p1"_s} << u"p1"_s;
        QTest::newRow("neither") << QByteArray(R"({})") << QStringList() << QString();
        QTest::newRow("guardians given do not add the parent")
            << QByteArray(R"({"parent_id":"p1","guardian_ids":["g2"]})") << QStringList{u"g2"_s} << u"p1"_s;
        QTest::newRow("empty guardian list stays empty")
            << QByteArray(R"({"parent_id":"p1","guardian_ids":[]})") << QStringList() << u"p1"_s;
    }
    void childDefaults() {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, guardians);
        QFETCH(QString, parentId);
        // The registration date defaults to the current time, so the check brackets it between a
        // time taken before parsing and one taken after.
        const QDateTime before = QDateTime::currentDateTime();
        const ChildProfile child = ChildProfile::fromJson(row(json));
        QCOMPARE(child.guardianIds, guardians);
        QCOMPARE(child.parentId, parentId);
        QCOMPARE(child.id, QString());
        QCOMPARE(child.childInfo.firstName, QString());
        // A missing birth date defaults to 1 January 2000 at local midnight.
        QCOMPARE(child.childInfo.dateOfBirth, local(2000, 1, 1));
        QVERIFY(!child.childInfo.requiresTherapy);
        QVERIFY(!child.assignedClassId);
        QVERIFY(child.registrationDate >= before && child.registrationDate <= QDateTime::currentDateTime());
    }

    // Each row is otherwise empty, so the only possible failure is the named column. One non-text
    // entry inside the guardian array fails the whole column.
    void childRejectsValuesOfWrongKind_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("column");
        QTest::newRow("first_name a number") << QByteArray(R"({"first_name":5})") << u"first_name"_s;
        QTest::newRow("birth date not a date")
            << QByteArray(R"({"date_of_birth":"5 marzo"})") << u"date_of_birth"_s;
        QTest::newRow("guardian not text") << QByteArray(R"({"guardian_ids":["a",1]})") << u"guardian_ids"_s;
        QTest::newRow("therapy flag as text")
            << QByteArray(R"({"requires_therapy":"no"})") << u"requires_therapy"_s;
        QTest::newRow("registration a number")
            << QByteArray(R"({"registration_date":1})") << u"registration_date"_s;
        QTest::newRow("id a number") << QByteArray(R"({"id":12})") << u"id"_s;
    }
    void childRejectsValuesOfWrongKind() {
        QFETCH(QByteArray, json);
        QFETCH(QString, column);
        QVERIFY(failsOnColumn([&] { ChildProfile::fromJson(row(json)); }, column));
    }

    // Reads a complete child row and checks that the writers reproduce it. The birth date keeps
    // its date-only form. The registration date, 08:00 UTC in September, is compared as 10:00
    // local.
    void childRowRoundTrip() {
        const QJsonObject stored =
            row(R"({"id":"c1","school_id":"s1","parent_id":"p1","guardian_ids":["p1","d2"],
            "first_name":"Luca","last_name":"Bianchi","date_of_birth":"2021-03-05","allergies_and_notes":"Latte",
            "assigned_class_id":"class_1","gender":"M","profile_photo_path":"public/c.jpg","fiscal_code":"BNCLCU",
            "address":"Via Po 2","second_parent_first_name":"Marco","second_parent_last_name":"Bianchi",
            "second_parent_gender":"M","second_parent_phone":"347","second_parent_fiscal_code":"BNCMRC",
            "requires_therapy":true,"registration_date":"2024-09-01T08:00:00+00:00"})");
        const ChildProfile child = ChildProfile::fromJson(stored);
        QCOMPARE(child.childInfo.dateOfBirth, local(2021, 3, 5));
        QCOMPARE(child.registrationDate, local(2024, 9, 1, 10, 0));

        // The insert body is the stored row minus `id` and `registration_date`, with `school_id`
        // taken from the argument.
        QJsonObject expectedInsert = stored;
        expectedInsert.remove(u"id"_s);
        expectedInsert.remove(u"registration_date"_s);
        QCOMPARE(child.toInsertJson(u"s1"_s), expectedInsert);

        // The update body also leaves out `school_id`, so an update cannot move a child to another
        // school.
        QJsonObject expectedUpdate = expectedInsert;
        expectedUpdate.remove(u"school_id"_s);
        QCOMPARE(child.toUpdateJson(), expectedUpdate);
    }

    // A default child writes every optional column as an explicit null and its guardians as an
    // empty array. This makes an update clear the old values instead of leaving them untouched.
    void childWritersClearAbsentValues() {
        ChildProfile child;
        child.childInfo.dateOfBirth = local(2021, 3, 5, 23, 45); // any hour writes the same day
        const QJsonObject update = child.toUpdateJson();
        QCOMPARE(update.value(u"date_of_birth"_s).toString(), u"2021-03-05"_s);
        for (const auto& column : {u"assigned_class_id"_s, u"gender"_s, u"profile_photo_path"_s,
                                   u"fiscal_code"_s, u"second_parent_phone"_s})
            QVERIFY2(update.contains(column) && update.value(column).isNull(), qPrintable(column));
        QCOMPARE(update.value(u"guardian_ids"_s).toArray(), QJsonArray());
    }

    // The arguments of `copyWith` are, in order, the class id, the child info and the guardian
    // list. Any field not passed is carried over from the original.
    void childCopyWith() {
        ChildProfile child = ChildProfile::fromJson(
            row(R"({"id":"c1","parent_id":"p1","assigned_class_id":"k1","first_name":"Luca",
                    "registration_date":"2024-09-01T08:00:00"})"));
        QCOMPARE(child.copyWith(), child);
        // A `nullopt` argument means "not given", so the stored "k1" is kept.
        QCOMPARE(child.copyWith(std::nullopt).assignedClassId, u"k1"_s); // cannot clear the class

        ChildInfo renamed = child.childInfo;
        renamed.firstName = u"Luigi"_s;
        const ChildProfile changed = child.copyWith(u"k2"_s, renamed, QStringList{u"p1"_s, u"g9"_s});
        QCOMPARE(changed.assignedClassId, u"k2"_s);
        QCOMPARE(changed.childInfo.firstName, u"Luigi"_s);
        QCOMPARE(changed.guardianIds, (QStringList{u"p1"_s, u"g9"_s}));
        // `id`, `parentId` and `registrationDate` cannot be changed through `copyWith` and must
        // come through unchanged.
        QCOMPARE(changed.id, child.id);
        QCOMPARE(changed.parentId, child.parentId);
        QCOMPARE(changed.registrationDate, child.registrationDate);
    }

    // Both record types can be stored in a `QVariant` and read back with their fields intact.
    void recordsTravelInQVariant() {
        ChildProfile child;
        child.id = u"c1"_s;
        const QVariant extra = QVariant::fromValue(child);
        QVERIFY(extra.canConvert<ChildProfile>());
        QCOMPARE(extra.value<ChildProfile>().id, u"c1"_s);

        const QVariant classExtra = QVariant::fromValue(defaultClasses().first());
        QVERIFY(classExtra.canConvert<SchoolClass>());
        QCOMPARE(classExtra.value<SchoolClass>().name, u"Bruchi"_s);
    }

    // Stored colours may arrive in signed or unsigned form of the same 32 bits. For example,
    // -11751600 + 2^32 = 4283215696 = 0xFF4CAF50. As another example, 255 has alpha 0, so it is a
    // fully transparent blue.
    void classColours_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QRgb>("argb");
        QTest::newRow("signed opaque green") << -11751600.0 << QRgb(0xFF4CAF50);
        QTest::newRow("unsigned opaque green") << 4283215696.0 << QRgb(0xFF4CAF50);
        QTest::newRow("transparent blue") << 255.0 << QRgb(0x000000FF);
        QTest::newRow("half alpha red") << 2147418112.0 << QRgb(0x7FFF0000);
        QTest::newRow("lowest signed") << -2147483648.0 << QRgb(0x80000000);
        QTest::newRow("white") << -1.0 << QRgb(0xFFFFFFFF);
    }
    void classColours() {
        QFETCH(double, stored);
        QFETCH(QRgb, argb);
        QJsonObject classRow = row(R"({"id":"k","name":"Gialli"})");
        // The colour is inserted as a double, the type JSON numbers are read as, to cover large
        // unsigned values such as 4283215696.
        classRow.insert(u"color"_s, stored);
        const SchoolClass schoolClass = SchoolClass::fromJson(classRow);
        QCOMPARE(schoolClass.color.rgba(), argb);
        // The writer always uses the signed form, which reads back as the same colour.
        const qint32 written = SchoolClass::storedColor(schoolClass.color);
        // The signed value written back has the same bits as the expected ARGB. For example,
        // 0xFFFFFFFF is written as -1.
        QCOMPARE(quint32(written), quint32(argb));
        QCOMPARE(SchoolClass::colorFromStored(written).rgba(), argb);
        // The update body carries that same signed integer under `color`.
        QCOMPARE(schoolClass.toUpdateJson().value(u"color"_s).toInteger(), qint64(written));
    }

    // `id`, `name` and `color` are required. The icon columns are optional, but a value of the
    // wrong type fails, for example an icon code given as hex text.
    void classReading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failingColumn");
        QTest::newRow("id missing") << QByteArray(R"({"name":"A","color":1})") << u"id"_s;
        QTest::newRow("name missing") << QByteArray(R"({"id":"k","color":1})") << u"name"_s;
        QTest::newRow("color missing") << QByteArray(R"({"id":"k","name":"A"})") << u"color"_s;
        QTest::newRow("color as text") << QByteArray(R"({"id":"k","name":"A","color":"red"})") << u"color"_s;
        QTest::newRow("icon code as text")
            << QByteArray(R"({"id":"k","name":"A","color":1,"icon_code":"e165"})") << u"icon_code"_s;
        QTest::newRow("icon family a number")
            << QByteArray(R"({"id":"k","name":"A","color":1,"icon_family":4})") << u"icon_family"_s;
    }
    void classReading() {
        QFETCH(QByteArray, json);
        QFETCH(QString, failingColumn);
        QVERIFY(failsOnColumn([&] { SchoolClass::fromJson(row(json)); }, failingColumn));
    }

    void classDefaultsAndIcons() {
        // With no school or icon columns, the school id falls back to "default_school" and the
        // icon to code point 0xE165 with no family or package.
        const SchoolClass bare = SchoolClass::fromJson(row(R"({"id":"k","name":"A","color":-1})"));
        QCOMPARE(bare.schoolId, u"default_school"_s);
        QCOMPARE(bare.icon.codePoint, 0xE165);
        QVERIFY(!bare.icon.fontFamily && !bare.icon.fontPackage);

        const SchoolClass emoji = SchoolClass::fromJson(
            row(R"({"id":"k","name":"A","color":-1,"icon_code":129419,"icon_family":"Emoji"})"));
        // The family "Emoji" marks the icon as an emoji, and its code point is kept unchanged.
        QVERIFY(emoji.icon.isEmoji());
        QCOMPARE(emoji.icon.codePoint, 129419);

        // Either spelling of the community icon family forces the fixed community package,
        // overriding the stored "other_pkg".
        for (const auto family : {"materialDesignIcons", "MaterialDesignIcons"}) {
            QJsonObject community = row(R"({"id":"k","name":"A","color":-1,"icon_package":"other_pkg"})");
            community.insert(u"icon_family"_s, QString::fromLatin1(family));
            QCOMPARE(SchoolClass::fromJson(community).icon.fontPackage,
                     IconDescriptor::communityIconsPackage);
        }
        // For any other family, the stored package is kept as read.
        const SchoolClass otherPackage = SchoolClass::fromJson(
            row(R"({"id":"k","name":"A","color":-1,"icon_family":"MaterialIcons","icon_package":"pkg"})"));
        QCOMPARE(otherPackage.icon.fontPackage, u"pkg"_s);
    }

    void classRowRoundTrip() {
        // Reading and then writing a class gives back the same row. Insert adds the `school_id`
        // argument, while update leaves out both `id` and `school_id`.
        const QJsonObject stored = row(R"({"id":"class_1","school_id":"s1","name":"Farfalle","color":-6543440,
            "icon_code":58339,"icon_family":"MaterialIcons","icon_package":"ignored"})");
        const SchoolClass schoolClass = SchoolClass::fromJson(stored);
        QJsonObject expected = stored;
        expected.remove(u"icon_package"_s); // never written
        QCOMPARE(schoolClass.toInsertJson(u"s1"_s), expected);
        expected.remove(u"id"_s);
        expected.remove(u"school_id"_s);
        QCOMPARE(schoolClass.toUpdateJson(), expected);
        // A new id is "class_" followed by the given number.
        QCOMPARE(SchoolClass::newId(1700000000000), u"class_1700000000000"_s);
    }

    // Equality is by value (a renamed class is a change); identity is sameClass.
    void classEqualityAndIdentity_data() {
        // `change` names the one field altered on the copy. Only an id change makes `sameClass`
        // false, while any change at all breaks `==`.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("same");
        QTest::newRow("nothing") << u"none"_s << true << true;
        QTest::newRow("renamed") << u"name"_s << false << true;
        QTest::newRow("recoloured") << u"color"_s << false << true;
        QTest::newRow("other icon") << u"icon"_s << false << true;
        QTest::newRow("other school") << u"school"_s << false << true;
        QTest::newRow("other id") << u"id"_s << false << false;
    }
    void classEqualityAndIdentity() {
        QFETCH(QString, change);
        QFETCH(bool, equal);
        QFETCH(bool, same);
        SchoolClass a;
        a.id = u"k1"_s;
        a.name = u"Gialli"_s;
        a.color = Qt::yellow;
        SchoolClass b = a;
        if (change == u"name"_s) b.name = u"Blu"_s;
        if (change == u"color"_s) b.color = Qt::blue;
        if (change == u"icon"_s) b.icon.codePoint = 0xE001;
        if (change == u"school"_s) b.schoolId = u"s2"_s;
        if (change == u"id"_s) b.id = u"k2"_s;
        QCOMPARE(a == b, equal);
        QCOMPARE(sameClass(a, b), same);
        // Equal classes must hash alike, so `qHash` is only compared when `==` holds.
        if (equal) QCOMPARE(qHash(a), qHash(b));
    }

    // The built-in list has five classes, sorted by id, all in "demo_school_1" and all fully
    // opaque. The first two colours are checked exactly.
    void defaultClassList() {
        const QList<SchoolClass> classes = defaultClasses();
        QStringList ids;
        QStringList names;
        for (const SchoolClass& c : classes) {
            ids << c.id;
            names << c.name;
            QCOMPARE(c.schoolId, u"demo_school_1"_s);
            QCOMPARE(c.color.alpha(), 255);
        }
        QCOMPARE(ids,
                 (QStringList{u"bruchi"_s, u"coccinelle"_s, u"crisalidi"_s, u"farfalle"_s, u"pulcini"_s}));
        QCOMPARE(names,
                 (QStringList{u"Bruchi"_s, u"Coccinelle"_s, u"Crisalidi"_s, u"Farfalle"_s, u"Pulcini"_s}));
        QCOMPARE(classes.at(0).color.rgba(), QRgb(0xFF4CAF50));
        QCOMPARE(classes.at(1).color.rgba(), QRgb(0xFFF44336));
    }

    // The first and last names are joined with one space, and an empty part is dropped instead of
    // leaving a stray blank.
    void educatorName() {
        QCOMPARE(EducatorProfile::nameFrom(u"Maria"_s, u"Rossi"_s), u"Maria Rossi"_s);
        QCOMPARE(EducatorProfile::nameFrom(u"Maria"_s, QString()), u"Maria"_s);
        QCOMPARE(EducatorProfile::nameFrom(QString(), u"Rossi"_s), u"Rossi"_s);
    }
};

// Hands the class to the test registry. The `.moc` include after it is needed because this
// `Q_OBJECT` class is declared in a source file.
PIMBROOK_TEST_CLASS(PeopleRecordsTest)
#include "test_people_records.moc"
