/*
 * Exercises the write methods of SupabaseDataService against a test server, checking most results
 * by reading rows straight from the server instead of through the service. The server and fixture
 * school persist for the whole class. Each test gets a new client signed in as the school admin,
 * and some tests then sign in as another user. Helpers build SchoolClass and ChildProfile values,
 * read an educator's class links and find children by first name through the service. Tests that
 * add shared rows give them distinct names or e-mails, or delete them at the end, so that counts
 * and lookups in other tests stay right. Error cases check the exception type and, where caught,
 * its HTTP status and database code.
 */
#include "models/school_tenant.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services_fixture.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"

using namespace servicestest;

// Every write is checked by reading the rows back from the server.
class PeopleWritesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<FixtureSchool> m_school;
    // Replaced in every init and signed in as the admin, so each test starts from the same
    // session.
    std::shared_ptr<supabase::SupabaseClient> m_client;

    // Builds a service over the current client on each call, so it acts as whichever user is
    // signed in on that client at the time.
    SupabaseDataService service() { return SupabaseDataService(*m_client); }
    void signInAs(const testsupport::SeededUser& user) {
        await(m_client->auth().signInWithPassword(user.email, user.password));
    }
    // Fetches a row by id with an "id=eq." filter straight from the server. It returns an empty
    // object when there is no such row, which the delete tests rely on.
    QJsonObject row(const QString& table, const QString& id) {
        const QJsonArray found = m_server->rows(table, u"id=eq."_s + id);
        return found.isEmpty() ? QJsonObject() : found.first().toObject();
    }
    // Reads the educator_classes link rows for one educator and returns their class ids sorted, so
    // comparisons ignore the server's order.
    QStringList linkedClasses(const QString& educatorId) {
        QStringList ids;
        for (const auto& link : m_server->rows(u"educator_classes"_s, u"educator_id=eq."_s + educatorId))
            ids.append(link.toObject().value(u"class_id"_s).toString());
        return sorted(ids);
    }
    // Only the id matters to the link tests; the name simply repeats it and the colour is fixed.
    SchoolClass schoolClass(const QString& id) {
        SchoolClass result;
        result.id = id;
        result.name = id;
        result.color = QColor::fromRgba(0xFF2196F3);
        return result;
    }
    // Fills every ChildInfo field, so a round trip compares all of them. The parent is the only
    // guardian, and the child goes to class B.
    ChildProfile newChild(const QString& parentId, const QDateTime& birth) {
        ChildProfile child;
        child.parentId = parentId;
        child.guardianIds = {parentId};
        child.childInfo.firstName = u"Giorgia"_s;
        child.childInfo.lastName = u"Neri"_s;
        child.childInfo.dateOfBirth = birth;
        child.childInfo.allergiesAndNotes = u"Lattosio"_s;
        child.childInfo.gender = u"F"_s;
        child.childInfo.fiscalCode = u"NRIGRG21C45H501X"_s;
        child.childInfo.secondParentFirstName = u"Luca"_s;
        child.childInfo.secondParentPhone = u"3331234567"_s;
        child.childInfo.requiresTherapy = true;
        child.assignedClassId = m_school->classB;
        return child;
    }
    // Reads through the service's own getChildren for the fixture school and filters on first
    // name. The result therefore depends on which user is signed in.
    QList<ChildProfile> childrenNamed(const QString& firstName) {
        QList<ChildProfile> found;
        for (const auto& child : await(service().getChildren(m_school->schoolId)))
            if (child.childInfo.firstName == firstName) found.append(child);
        return found;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = std::make_unique<FixtureSchool>(*m_server);
    }
    void init() {
        m_client = clientFor(*m_server);
        // Every test starts as the school admin; some switch user afterwards.
        signInAs(m_school->admin);
    }
    void cleanup() { m_client.reset(); }

    void approveUserSetsTheFlag() {
        // The last argument false creates the account unapproved, so approveUser has a false flag
        // to turn true.
        const auto waiting = m_server->createUser(m_school->schoolId, u"PARENT"_s, u"waiting@girasoli.it"_s,
                                                  u"password123"_s, false);
        await(service().approveUser(waiting.id));
        QCOMPARE(row(u"profiles"_s, waiting.id).value(u"is_approved"_s), QJsonValue(true));
    }

    void clearRequiresPasswordChangeOnOwnProfile() {
        // The extra column starts the profile with the flag set. The test then signs in as that
        // user, because the flag is cleared on the user's own profile.
        const auto fresh =
            m_server->createUser(m_school->schoolId, u"EDUCATOR"_s, u"fresh@girasoli.it"_s, u"password123"_s,
                                 true, {{u"requires_password_change"_s, true}});
        signInAs(fresh);
        await(service().clearRequiresPasswordChange(fresh.id));
        QCOMPARE(row(u"profiles"_s, fresh.id).value(u"requires_password_change"_s), QJsonValue(false));
    }

    // An invalid QVariant means the update leaves gender as nullopt.
    void updateUserProfileWritesGivenColumns_data() {
        QTest::addColumn<QVariant>("gender"); // invalid: not given
        QTest::addColumn<QString>("expectedGender");
        QTest::newRow("without gender keeps it") << QVariant() << u"F"_s;
        QTest::newRow("with gender writes it") << QVariant(u"M"_s) << u"M"_s;
    }
    void updateUserProfileWritesGivenColumns() {
        QFETCH(QVariant, gender);
        QFETCH(QString, expectedGender);
        // The e-mail is made unique per data row from the data tag with spaces turned to
        // underscores. For example, "with gender writes it" becomes "with_gender_writes_it",
        // because the server keeps users across rows.
        const auto person = m_server->createUser(
            m_school->schoolId, u"PARENT"_s,
            u"person_%1@girasoli.it"_s.arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')),
            u"password123"_s, true,
            {{u"gender"_s, u"F"_s}, {u"phone_number"_s, u"333"_s}, {u"document_id"_s, u"AX123"_s}});
        // gender and documentId both start as nullopt, yet the stored results differ: gender keeps
        // its stored "F" while document_id is cleared to null. phoneNumber is an empty string and
        // is stored as such.
        UserProfileUpdate update{.userId = person.id,
                                 .firstName = u"Elena"_s,
                                 .lastName = u"Galli"_s,
                                 .phoneNumber = u""_s,
                                 .gender = std::nullopt,
                                 .documentId = std::nullopt,
                                 .fiscalCode = u"GLLLNE80A41H501Z"_s,
                                 .address = u"Via Po 2"_s,
                                 .relation = u"Madre"_s};
        // Only the second data row sets gender, which then overwrites the stored "F" with "M".
        if (gender.isValid()) update.gender = gender.toString();
        await(service().updateUserProfile(update));

        const QJsonObject stored = row(u"profiles"_s, person.id);
        QCOMPARE(stored.value(u"first_name"_s).toString(), u"Elena"_s);
        QCOMPARE(stored.value(u"last_name"_s).toString(), u"Galli"_s);
        QCOMPARE(stored.value(u"phone_number"_s), QJsonValue(u""_s)); // empty text, not null
        QCOMPARE(stored.value(u"gender"_s).toString(), expectedGender);
        QVERIFY(stored.value(u"document_id"_s).isNull()); // none clears
        QCOMPARE(stored.value(u"fiscal_code"_s).toString(), u"GLLLNE80A41H501Z"_s);
        QCOMPARE(stored.value(u"address"_s).toString(), u"Via Po 2"_s);
        QCOMPARE(stored.value(u"relation"_s).toString(), u"Madre"_s);
    }

    // Each row gives the link set written first and the set that replaces it. The rows cover
    // overlap, no change, clearing and starting from nothing.
    void updateEducatorClassesReplacesTheLinks_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("overlapping lists")
            << QStringList{u"class_a"_s, u"class_b"_s} << QStringList{u"class_b"_s};
        QTest::newRow("same list again") << QStringList{u"class_a"_s} << QStringList{u"class_a"_s};
        QTest::newRow("empty list removes all") << QStringList{u"class_a"_s, u"class_b"_s} << QStringList{};
        QTest::newRow("from none") << QStringList{} << QStringList{u"class_a"_s, u"class_b"_s};
    }
    // Uses the idle educator, whose links start empty in the fixture.
    void updateEducatorClassesReplacesTheLinks() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const QString educatorId = m_school->idleEducator.id;
        QList<SchoolClass> classes;
        for (const auto& id : before)
            classes.append(schoolClass(id));
        await(service().updateEducatorClasses(educatorId, classes));
        // Confirms the first set was written before replacing it.
        QCOMPARE(linkedClasses(educatorId), before);

        classes.clear();
        for (const auto& id : after)
            classes.append(schoolClass(id));
        // A link kept from the old list is no duplicate: the old set goes in the same server step.
        await(service().updateEducatorClasses(educatorId, classes));
        QCOMPARE(linkedClasses(educatorId), after);
        // Clears the links again, so the next data row starts from none and the idle educator is
        // left unlinked.
        await(service().updateEducatorClasses(educatorId, {}));
    }

    // Sets the names and adds one class link in a single call, then checks both the stored row and
    // the educator list the service reads back.
    void updateEducatorWritesNamesThenLinks() {
        const auto educator =
            m_server->createUser(m_school->schoolId, u"EDUCATOR"_s, u"renamed@girasoli.it"_s);
        await(service().updateEducator(educator.id, std::pair(u"Sara"_s, u"Fontana"_s),
                                       ClassLinkChange{.added = {m_school->classB}, .removed = {}}));
        const QJsonObject stored = row(u"profiles"_s, educator.id);
        QCOMPARE(stored.value(u"first_name"_s).toString(), u"Sara"_s);
        QCOMPARE(stored.value(u"last_name"_s).toString(), u"Fontana"_s);
        QCOMPARE(linkedClasses(educator.id), QStringList{m_school->classB});

        // getEducators is read after the write, so its joined name and links reflect the update.
        const auto educators = await(service().getEducators(m_school->schoolId));
        const auto found = std::find_if(educators.begin(), educators.end(),
                                        [&](const EducatorProfile& e) { return e.id == educator.id; });
        QVERIFY(found != educators.end());
        // The stored first and last names are joined with a single space into name.
        QCOMPARE(found->name, u"Sara Fontana"_s);
        QCOMPARE(idsOf(found->assignedClasses), QStringList{m_school->classB});
    }

    // Birth times across the day, each of which must leave the same stored date.
    void addChildStoresTheBirthDateAlone_data() {
        QTest::addColumn<QTime>("hour");
        QTest::newRow("midnight") << QTime(0, 0);
        QTest::newRow("noon") << QTime(12, 30);
        QTest::newRow("late evening") << QTime(23, 59, 59);
    }
    void addChildStoresTheBirthDateAlone() {
        QFETCH(QTime, hour);
        // A first name per data row, such as "Birth_late_evening", so the query below finds
        // exactly one child even though the server keeps earlier rows.
        const QString name = u"Birth_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        ChildProfile child = newChild(m_school->parent.id, QDateTime(QDate(2021, 3, 5), hour));
        child.childInfo.firstName = name;
        await(service().addChild(child, m_school->schoolId));

        const QJsonArray stored = m_server->rows(u"children"_s, u"first_name=eq."_s + name);
        QCOMPARE(stored.size(), 1);
        // Only the date is stored. For example, 2021-03-05 at 23:59:59 is stored as "2021-03-05",
        // the same as at midnight.
        QCOMPARE(stored.first().toObject().value(u"date_of_birth"_s).toString(), u"2021-03-05"_s);
    }

    void childRoundTripsThroughTheServer() {
        const ChildProfile original =
            newChild(m_school->parent.id, QDateTime(QDate(2020, 11, 20), QTime(0, 0)));
        await(service().addChild(original, m_school->schoolId));
        // Exactly one child carries the default first name, because the birth-date test renames
        // its children.
        const auto added = childrenNamed(u"Giorgia"_s);
        QCOMPARE(added.size(), 1);
        const ChildProfile& read = added.first();
        QVERIFY(!read.id.isEmpty());
        // The id and registration date are not set on the value that was sent; they come back
        // filled in from the server.
        QVERIFY(read.registrationDate.isValid());
        QCOMPARE(read.parentId, original.parentId);
        QCOMPARE(read.guardianIds, original.guardianIds);
        QCOMPARE(read.assignedClassId, original.assignedClassId);
        QCOMPARE(read.childInfo, original.childInfo);
        // Equal insert JSON for the value sent and the value read back shows that no stored field
        // was lost on the way.
        QCOMPARE(read.toInsertJson(m_school->schoolId), original.toInsertJson(m_school->schoolId));

        // An edit writes exactly the columns given: null clears one, the others stay as stored.
        const QJsonObject columns{{u"first_name"_s, u"Giorgina"_s},
                                  {u"fiscal_code"_s, QJsonValue::Null},
                                  {u"requires_therapy"_s, false}};
        await(service().updateChildColumns(read.id, columns));

        const QJsonObject stored = row(u"children"_s, read.id);
        QCOMPARE(stored.value(u"first_name"_s).toString(), u"Giorgina"_s);
        QVERIFY(stored.value(u"fiscal_code"_s).isNull());
        QCOMPARE(stored.value(u"requires_therapy"_s), QJsonValue(false));
        // Columns the edit did not name keep their stored values, checked against the copy read
        // before the edit.
        QCOMPARE(stored.value(u"second_parent_phone"_s).toString(), *read.childInfo.secondParentPhone);
        QCOMPARE(stored.value(u"assigned_class_id"_s).toString(), *read.assignedClassId);
        QCOMPARE(stored.value(u"guardian_ids"_s).toArray().size(), read.guardianIds.size());
        QCOMPARE(stored.value(u"school_id"_s).toString(), m_school->schoolId);

        await(service().deleteChild(read.id));
        // After deleteChild the row lookup comes back empty.
        QVERIFY(row(u"children"_s, read.id).isEmpty());
    }

    void updateChildClassMovesOrFreesTheChild() {
        const QString child = u"child_moving"_s;
        // The child starts in class A with no guardians listed.
        m_server->seed(u"children"_s,
                       QJsonArray{FixtureSchool::childRow(child, m_school->schoolId, m_school->parent.id, {},
                                                          m_school->classA, u"Marta"_s)});
        await(service().updateChildClass(child, m_school->classB));
        QCOMPARE(row(u"children"_s, child).value(u"assigned_class_id"_s).toString(), m_school->classB);
        // nullopt frees the child from any class. Read back through the service, assignedClassId
        // is nullopt.
        await(service().updateChildClass(child, std::nullopt));
        const auto reloaded = childrenNamed(u"Marta"_s);
        QCOMPARE(reloaded.size(), 1);
        QCOMPARE(reloaded.first().assignedClassId, std::nullopt);
    }

    // A parent's edit made from a copy read before the school moved the child and flagged it for therapy:
    // the child's own information is written, the class, the flag, the parent and the guardians stay.
    void updateChildInfoKeepsWhatTheSchoolChanged() {
        const QString id = u"child_edited_by_parent"_s;
        // The guardian list holds the parent and the delegate, and must come back unchanged after
        // the parent's edit.
        const QStringList guardians{m_school->parent.id, m_school->delegate.id};
        m_server->seed(u"children"_s,
                       QJsonArray{FixtureSchool::childRow(id, m_school->schoolId, m_school->parent.id,
                                                          guardians, m_school->classA, u"Lia"_s)});
        // The parent reads the copy that the later edit is based on.
        signInAs(m_school->parent);
        const auto copies = childrenNamed(u"Lia"_s);
        QCOMPARE(copies.size(), 1);
        const ChildProfile copy = copies.first();

        QJsonObject moved = FixtureSchool::childRow(id, m_school->schoolId, m_school->parent.id, guardians,
                                                    m_school->classB, u"Lia"_s);
        moved.insert(u"requires_therapy"_s, true);
        // The school's change, a move to class B plus the therapy flag, is seeded after the
        // parent's copy was read.
        m_server->seed(u"children"_s, QJsonArray{moved});

        ChildInfo info = copy.childInfo;
        info.firstName = u"Lia Maria"_s;
        info.dateOfBirth = QDateTime(QDate(2022, 2, 2), QTime(0, 0));
        info.allergiesAndNotes = u"Nessuna"_s;
        info.gender = u"F"_s;
        info.fiscalCode = u"RSSLMR22B42H501Q"_s;
        info.profilePhotoPath = u"http://127.0.0.1/storage/v1/object/public/avatars/child_1.jpg"_s;
        // Only the child's own information is passed, keyed by the id from the stale copy.
        await(service().updateChildInfo(copy.id, info));

        const QJsonObject stored = row(u"children"_s, id);
        QCOMPARE(stored.value(u"first_name"_s).toString(), u"Lia Maria"_s);
        QCOMPARE(stored.value(u"date_of_birth"_s).toString(), u"2022-02-02"_s);
        QCOMPARE(stored.value(u"allergies_and_notes"_s).toString(), u"Nessuna"_s);
        QCOMPARE(stored.value(u"gender"_s).toString(), u"F"_s);
        QCOMPARE(stored.value(u"fiscal_code"_s).toString(), u"RSSLMR22B42H501Q"_s);
        QCOMPARE(stored.value(u"profile_photo_path"_s).toString(), *info.profilePhotoPath);
        // The class, the therapy flag, the parent and the guardians match the school's version,
        // not the stale copy.
        QCOMPARE(stored.value(u"assigned_class_id"_s).toString(), m_school->classB);
        QCOMPARE(stored.value(u"requires_therapy"_s), QJsonValue(true));
        QCOMPARE(stored.value(u"parent_id"_s).toString(), m_school->parent.id);
        QCOMPARE(stored.value(u"guardian_ids"_s).toArray(), QJsonArray::fromStringList(guardians));

        // A photo taken away is cleared.
        info.profilePhotoPath.reset();
        info.fiscalCode.reset();
        // Reset optionals are written as nulls.
        await(service().updateChildInfo(copy.id, info));
        QVERIFY(row(u"children"_s, id).value(u"profile_photo_path"_s).isNull());
        QVERIFY(row(u"children"_s, id).value(u"fiscal_code"_s).isNull());
    }

    // The six billing columns as given (an empty text stays empty, not null); the rest of the profile is
    // left alone.
    void updateBillingDetailsWritesTheSixColumnsOnly() {
        const auto payer = m_server->createUser(m_school->schoolId, u"PARENT"_s, u"payer@girasoli.it"_s,
                                                u"password123"_s, true,
                                                {{u"first_name"_s, u"Elena"_s},
                                                 {u"phone_number"_s, u"333"_s},
                                                 {u"relation"_s, u"Madre"_s},
                                                 {u"billing_name"_s, u"Vecchio Nome"_s},
                                                 {u"pec"_s, u"vecchia@pec.it"_s}});
        signInAs(payer);
        // fiscalCode and pec are empty QStrings, which are stored as empty text rather than null.
        await(service().updateBillingDetails(payer.id, {.billingName = u"Elena Galli"_s,
                                                        .fiscalCode = QString(),
                                                        .vatNumber = u"IT01234567890"_s,
                                                        .address = u"Via Po 2, Torino, 10100, TO"_s,
                                                        .sdiCode = u"ABC12345"_s,
                                                        .pec = QString()}));
        const QJsonObject stored = row(u"profiles"_s, payer.id);
        QCOMPARE(stored.value(u"billing_name"_s).toString(), u"Elena Galli"_s);
        QCOMPARE(stored.value(u"fiscal_code"_s), QJsonValue(u""_s));
        QCOMPARE(stored.value(u"vat_number"_s).toString(), u"IT01234567890"_s);
        QCOMPARE(stored.value(u"address"_s).toString(), u"Via Po 2, Torino, 10100, TO"_s);
        QCOMPARE(stored.value(u"sdi_code"_s).toString(), u"ABC12345"_s);
        QCOMPARE(stored.value(u"pec"_s), QJsonValue(u""_s));
        // Columns outside the six billing ones, including role and approval, keep what createUser
        // stored.
        QCOMPARE(stored.value(u"first_name"_s).toString(), u"Elena"_s);
        QCOMPARE(stored.value(u"phone_number"_s).toString(), u"333"_s);
        QCOMPARE(stored.value(u"relation"_s).toString(), u"Madre"_s);
        QCOMPARE(stored.value(u"role"_s).toString(), u"PARENT"_s);
        QCOMPARE(stored.value(u"is_approved"_s), QJsonValue(true));
    }

    void classRoundTripsWithItsSignedColour() {
        SchoolClass added;
        // The id is built from the given number through SchoolClass::newId.
        added.id = SchoolClass::newId(1700000000000);
        added.name = u"Sezione Verde"_s;
        added.color = QColor::fromRgba(0xFF4CAF50);
        added.icon = IconDescriptor{0xe3a5, u"MaterialIcons"_s, u"ignored_package"_s};
        // The icon carries a package name, which is not kept in storage.
        await(service().addClass(added, m_school->schoolId));

        const QJsonObject stored = row(u"school_classes"_s, added.id);
        // The colour is stored as a signed 32-bit integer: 0xFF4CAF50 is 4283215696 unsigned, and
        // minus 2^32 gives -11751600.
        QCOMPARE(stored.value(u"color"_s).toInteger(), -11751600);
        QCOMPARE(stored.value(u"school_id"_s).toString(), m_school->schoolId);
        QCOMPARE(stored.value(u"icon_code"_s).toInt(), 0xe3a5);
        // The descriptor's package name is not stored; the column comes back null.
        QVERIFY(stored.value(u"icon_package"_s).isNull());
        const auto read = SchoolClass::fromJson(stored);
        // Reading the signed value back yields the original QColor, and the insert JSON of both
        // values matches.
        QCOMPARE(read.color, added.color);
        QCOMPARE(read.toInsertJson(m_school->schoolId), added.toInsertJson(m_school->schoolId));

        SchoolClass changed = read;
        changed.name = u"Sezione Smeraldo"_s;
        // The top bit is set again, so the stored value is again negative and must still read back
        // equal.
        changed.color = QColor::fromRgba(0x80FF0000);
        await(service().updateClass(changed));
        const auto classes = await(service().getClasses(m_school->schoolId));
        // Located through SchoolClass equality with the changed value, then its name and colour
        // are checked.
        const auto found = std::find(classes.begin(), classes.end(), changed);
        QVERIFY(found != classes.end());
        QCOMPARE(found->name, u"Sezione Smeraldo"_s);
        QCOMPARE(found->color, changed.color);
        // Removes the class so later tests still see only the fixture's classes.
        await(service().deleteClass(added.id));
    }

    void deleteClassFreesItsChildrenFirst() {
        const QString classId = u"class_closing"_s;
        // One class with two children and an educator link, all seeded directly on the server.
        m_server->seed(u"school_classes"_s,
                       QJsonArray{FixtureSchool::classRow(classId, m_school->schoolId, u"In chiusura"_s)});
        m_server->seed(u"children"_s,
                       QJsonArray{FixtureSchool::childRow(u"child_c1"_s, m_school->schoolId,
                                                          m_school->parent.id, {}, classId, u"Primo"_s),
                                  FixtureSchool::childRow(u"child_c2"_s, m_school->schoolId,
                                                          m_school->parent.id, {}, classId, u"Secondo"_s)});
        m_server->seed(u"educator_classes"_s,
                       QJsonArray{FixtureSchool::link(m_school->educator.id, classId)});

        // Deleting the class frees its children rather than deleting them.
        await(service().deleteClass(classId));
        QVERIFY(row(u"school_classes"_s, classId).isEmpty());
        for (const auto& child : {u"child_c1"_s, u"child_c2"_s}) {
            const QJsonObject stored = row(u"children"_s, child);
            QVERIFY(!stored.isEmpty());
            QVERIFY(stored.value(u"assigned_class_id"_s).isNull());
        }
        // The educator link that names the deleted class is left on the server.
        QCOMPARE(m_server->rows(u"educator_classes"_s, u"class_id=eq."_s + classId).size(), 1);
        // Readers skip the link that names a class that is gone.
        for (const auto& educator : await(service().getEducators(m_school->schoolId)))
            if (educator.id == m_school->educator.id)
                QCOMPARE(idsOf(educator.assignedClasses), QStringList{m_school->classA});
    }

    // Rejecting a pending parent removes the profile, the children that name them and the sign-in
    // account.
    void rejectUserRemovesAccountAndChildren() {
        const auto rejected = m_server->createUser(m_school->schoolId, u"PARENT"_s, u"rejected@girasoli.it"_s,
                                                   u"password123"_s, false);
        m_server->seed(u"children"_s,
                       QJsonArray{FixtureSchool::childRow(u"child_rejected"_s, m_school->schoolId,
                                                          rejected.id, {}, {}, u"Rifiutato"_s)});
        // Children seeded with the rejected user as parent are removed along with the account.
        await(service().rejectUser(rejected.id));
        QVERIFY(row(u"profiles"_s, rejected.id).isEmpty());
        QVERIFY(row(u"children"_s, u"child_rejected"_s).isEmpty());
        // The deleted account can no longer sign in: the attempt throws AuthError.
        QVERIFY_THROWS_EXCEPTION(supabase::AuthError, await(m_client->auth().signInWithPassword(
                                                          rejected.email, rejected.password)));
    }

    void rejectUserOfAnAdministratorIsRefused() {
        // The server refuses to remove an administrator (one still waiting: an approved account is never
        // rejected at all), and the refusal is final: no client-side deletes follow, and the children stay.
        const auto otherAdmin = m_server->createUser(m_school->schoolId, u"ADMIN"_s, u"admin2@girasoli.it"_s,
                                                     u"password123"_s, false);
        m_server->seed(u"children"_s,
                       QJsonArray{FixtureSchool::childRow(u"child_fallback"_s, m_school->schoolId,
                                                          otherAdmin.id, {}, {}, u"Ripiego"_s)});
        // The refusal comes back from the server as a PostgrestError.
        QVERIFY_THROWS_EXCEPTION(supabase::PostgrestError, await(service().rejectUser(otherAdmin.id)));
        QVERIFY(!row(u"children"_s, u"child_fallback"_s).isEmpty());
        // The profile is still there with its id.
        QCOMPARE(row(u"profiles"_s, otherAdmin.id).value(u"id"_s).toString(), otherAdmin.id);
        // Deleted as a single account, it is refused the same way.
        QVERIFY_THROWS_EXCEPTION(RefusedWriteError, await(service().deleteParent(otherAdmin.id)));
        QVERIFY(!row(u"profiles"_s, otherAdmin.id).isEmpty());
    }

    // The person goes whole (the sign-in with the profile); the children that name them stay.
    void deleteParentRemovesTheProfileAndTheSignIn() {
        // A delegate account, which deleteParent removes like a parent.
        const auto leaving = m_server->createUser(m_school->schoolId, u"DELEGATE"_s, u"gone@girasoli.it"_s);
        m_server->seed(u"children"_s, QJsonArray{FixtureSchool::childRow(u"child_kept"_s, m_school->schoolId,
                                                                         leaving.id, {}, {}, u"Rimasto"_s)});
        await(service().deleteParent(leaving.id));
        QVERIFY(row(u"profiles"_s, leaving.id).isEmpty());
        QVERIFY(!row(u"children"_s, u"child_kept"_s).isEmpty());
        // Both the backend account and its credentials are gone, not just the profile row.
        QVERIFY(!m_server->backend().accounts().findById(leaving.id));
        QVERIFY(!m_server->backend().accounts().checkCredentials(leaving.email, leaving.password));
    }

    void updateSchoolTenantWritesTheGivenColumns() {
        // Only these four columns are sent; the rest of the tenant row must stay as stored.
        QJsonObject values{{u"canteen_enabled"_s, false},
                           {u"canteen_booking_deadline"_s, SchoolTenant::bookingDeadlineText(QTime(9, 30))},
                           {u"weekly_schedule"_s, WeeklySchedule::defaultSchedule().toJson()},
                           {u"iban"_s, u"IT60X0542811101000000123456"_s}};
        await(service().updateSchoolTenant(m_school->schoolId, values));

        const SchoolTenant tenant = await(service().getSchoolTenant(m_school->schoolId));
        QCOMPARE(tenant.name, u"Girasoli"_s); // untouched
        QCOMPARE(tenant.canteenEnabled, false);
        // The deadline built from QTime(9, 30) reads back as "09:30:00".
        QCOMPARE(tenant.canteenBookingDeadline, std::optional<QString>(u"09:30:00"_s));
        QCOMPARE(tenant.weeklySchedule, std::optional<WeeklySchedule>(WeeklySchedule::defaultSchedule()));
        QCOMPARE(tenant.iban, std::optional<QString>(u"IT60X0542811101000000123456"_s));
    }

    // The expected HTTP status and database error code for each case: a repeated class id gives
    // 409 with 23505, and an educator's insert gives 403 with 42501.
    void errorsReachTheCaller_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("duplicate class id") << u"admin"_s << 409 << u"23505"_s;
        QTest::newRow("educator may not add classes") << u"educator"_s << 403 << u"42501"_s;
    }
    void errorsReachTheCaller() {
        QFETCH(QString, who);
        QFETCH(int, status);
        QFETCH(QString, code);
        // The admin row keeps the admin session from init.
        if (who == u"educator"_s) signInAs(m_school->educator);
        try {
            // class_a already exists in the fixture, so the admin's insert collides on the id,
            // while the educator is refused outright.
            await(service().addClass(schoolClass(m_school->classA), m_school->schoolId));
            // Reached only when no error was thrown, which makes the test fail.
            QFAIL("the insert succeeded");
        } catch (const supabase::PostgrestError& error) {
            QCOMPARE(error.status(), status);
            QCOMPARE(error.code(), code);
        }
    }

    // The admin of the fixture school reads the other school's tenant, and the read throws a
    // PostgrestError instead of returning an empty tenant.
    void getSchoolTenantOfAnUnreadableSchoolFails() {
        QVERIFY_THROWS_EXCEPTION(supabase::PostgrestError,
                                 await(service().getSchoolTenant(m_school->otherSchoolId)));
    }
};

PIMBROOK_TEST_CLASS(PeopleWritesTest)
#include "test_people_writes.moc"
