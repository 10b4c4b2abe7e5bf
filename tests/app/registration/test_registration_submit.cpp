/*
 * Exercises the wizard's final submission against the in-process server and checks the rows it
 * leaves. Each test opens the page through the Fixture, fills all steps, waits for the e-mail
 * checks to settle and presses through. It then reads profiles and children back from the server
 * and counts account-creation calls in the request log. Rows from earlier tests stay on the
 * server, so the checks use fresh families and before-and-after counts.
 */
#include "registration_fixture.h"
#include "services/data/family_registration.h"
#include "test_registry.h"

using namespace registrationtest;

namespace {

// Returns the single row. For zero or several rows it returns an object holding only their count,
// so every field comparison fails and the failure shows that count; for example, no match gives
// {"rows": 0} and an empty id.
QJsonObject only(const QJsonArray& rows) {
    return rows.size() == 1 ? rows.first().toObject() : QJsonObject{{u"rows"_s, rows.size()}};
}

// Children are found through parent_id, which the tests expect to hold the first parent's id; the
// second parent appears only in guardian_ids.
QJsonArray childrenOf(Fixture& f, const QString& parentId) {
    return f.server->rows(u"children"_s, u"parent_id=eq."_s + parentId);
}

} // namespace

class RegistrationSubmitTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Fixture> f;

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<Fixture>(); }
    void init() { f->reset(); }

    // The family writes its own registration: the accounts wait for approval, the billing details go to
    // the first parent only, the child is linked to every parent, and the page goes to the login.
    void selfRegistrationWaitsForApproval_data() {
        QTest::addColumn<bool>("withSecond");
        QTest::newRow("one parent") << false;
        QTest::newRow("with a second parent") << true;
    }
    void selfRegistrationWaitsForApproval() {
        QFETCH(bool, withSecond);
        // A saved school id fills the school code in self-registration, as the next check shows,
        // and it is still saved once the page has gone to the login.
        LocalStorageService::saveString(u"selected_school_id"_s, schoolId);
        auto h = f->open(false);
        UnifiedRegistrationScreen* page = pageOf(*h);
        QCOMPARE(page->parentStep()->schoolCode(), schoolId);

        Family family = f->family();
        const QString firstEmail = family.firstEmail;
        // The address is typed in capitals with blanks around it, yet the profile is later found
        // by the lowercase original, so the e-mail is written trimmed and lowercased.
        family.firstEmail = u"  "_s + firstEmail.toUpper() + u" "_s;
        // Padded billing parts; the written address shows each part trimmed, composed as "Via Roma
        // 1, 20100 Milano (Italia)".
        family.street = u"  Via Roma 1 "_s;
        family.postCode = u" 20100"_s;
        family.city = u"Milano  "_s;
        family.country = u" Italia "_s;
        family.withSecond = withSecond;
        fillAll(page, family);
        QTRY_VERIFY(settled(page));
        pressThrough(*h);
        QTRY_COMPARE(h->location(), u"/login"_s);
        QVERIFY(h->messages().contains(
            u"Registrazione completata! Attendi l'approvazione della direzione per poter accedere."_s));
        QCOMPARE(LocalStorageService::loadString(u"selected_school_id"_s), std::optional<QString>(schoolId));

        const QJsonObject first = only(f->profiles(firstEmail));
        // A self-registered parent waits for approval and must change the password; for the
        // administrator's registration both flags are the other way round.
        QCOMPARE(first.value(u"is_approved"_s), QJsonValue(false));
        QCOMPARE(first.value(u"requires_password_change"_s), QJsonValue(true));
        QCOMPARE(first.value(u"school_id"_s), QJsonValue(schoolId));
        QCOMPARE(first.value(u"role"_s), QJsonValue(u"PARENT"_s));
        QCOMPARE(first.value(u"relation"_s), QJsonValue(u"Madre"_s));
        QCOMPARE(first.value(u"gender"_s), QJsonValue(u"F"_s));
        QCOMPARE(first.value(u"document_id"_s), QJsonValue(u"CA12345"_s));
        // The address comes from the billing parts, not from the residence field, which held "Via
        // Roma 1, Milano".
        QCOMPARE(first.value(u"address"_s), QJsonValue(u"Via Roma 1, 20100 Milano (Italia)"_s));
        QCOMPARE(first.value(u"billing_name"_s), QJsonValue(u"Anna Rossi SRL"_s));
        QCOMPARE(first.value(u"fiscal_code"_s), QJsonValue(u"RSSNNA80A41F205X"_s));
        QCOMPARE(first.value(u"vat_number"_s), QJsonValue(u"IT01234567890"_s));
        // The blank SDI code from fillBilling is written as null, not as an empty string.
        QCOMPARE(first.value(u"sdi_code"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(first.value(u"pec"_s), QJsonValue(u"anna@pec.it"_s));
        const QString firstId = first.value(u"id"_s).toString();

        const QJsonObject child = only(childrenOf(*f, firstId));
        QCOMPARE(child.value(u"first_name"_s), QJsonValue(u"Giulia"_s));
        // The birth date, set as 4 March 2021 at midnight, is written as a plain ISO date.
        QCOMPARE(child.value(u"date_of_birth"_s), QJsonValue(u"2021-03-04"_s));
        QCOMPARE(child.value(u"gender"_s), QJsonValue(u"F"_s));
        QCOMPARE(child.value(u"fiscal_code"_s), QJsonValue(u"RSSGLI20A41F205Y"_s));
        QCOMPARE(child.value(u"allergies_and_notes"_s), QJsonValue(u"Nessuna"_s));
        // No class is assigned at registration.
        QCOMPARE(child.value(u"assigned_class_id"_s), QJsonValue(QJsonValue::Null));

        if (!withSecond) {
            QCOMPARE(child.value(u"guardian_ids"_s).toArray(), QJsonArray{firstId});
            QCOMPARE(child.value(u"second_parent_first_name"_s), QJsonValue(QJsonValue::Null));
            QCOMPARE(child.value(u"second_parent_fiscal_code"_s), QJsonValue(QJsonValue::Null));
            // One parent makes one account call; the retry test expects two with a second parent.
            QCOMPARE(f->accountCalls(), 1);
            return;
        }
        // The second parent's profile keeps the relation, gender, address and fiscal code typed in
        // that parent's own form.
        const QJsonObject second = only(f->profiles(family.secondEmail));
        QCOMPARE(second.value(u"is_approved"_s), QJsonValue(false));
        QCOMPARE(second.value(u"relation"_s), QJsonValue(u"Padre"_s));
        QCOMPARE(second.value(u"gender"_s), QJsonValue(u"M"_s));
        QCOMPARE(second.value(u"address"_s), QJsonValue(u"Via Verdi 2, Milano"_s));
        QCOMPARE(second.value(u"fiscal_code"_s), QJsonValue(u"BNCLCU79B12F205Z"_s));
        // Billing details go to the first parent only: the second gets its own name as
        // billing_name, and null VAT, SDI and PEC.
        QCOMPARE(second.value(u"billing_name"_s), QJsonValue(u"Luca Bianchi"_s));
        for (const QString& column : {u"vat_number"_s, u"sdi_code"_s, u"pec"_s})
            QCOMPARE(second.value(column), QJsonValue(QJsonValue::Null));
        const QString secondId = second.value(u"id"_s).toString();
        // Guardians are listed first parent, then second.
        QCOMPARE(child.value(u"guardian_ids"_s).toArray(), (QJsonArray{firstId, secondId}));
        // The second parent's personal data is also copied onto the child row.
        QCOMPARE(child.value(u"second_parent_first_name"_s), QJsonValue(u"Luca"_s));
        QCOMPARE(child.value(u"second_parent_last_name"_s), QJsonValue(u"Bianchi"_s));
        QCOMPARE(child.value(u"second_parent_gender"_s), QJsonValue(u"M"_s));
        QCOMPARE(child.value(u"second_parent_phone"_s), QJsonValue(u"3334445555"_s));
        QCOMPARE(child.value(u"second_parent_fiscal_code"_s), QJsonValue(u"BNCLCU79B12F205Z"_s));
    }

    // The administrator's registration: no school code, the administrator's school, approved accounts,
    // and the page closes back onto the administrator's page.
    void administratorRegistersApprovedFamily() {
        auto h = f->open(true);
        UnifiedRegistrationScreen* page = pageOf(*h);
        // Administrator mode shows no school code; the school comes from the signed-in
        // administrator, as the profiles' school_id shows below.
        QVERIFY(!page->parentStep()->hasSchoolCode());
        Family family = f->family();
        family.withSecond = true;
        fillAll(page, family);
        QTRY_VERIFY(settled(page));
        pressThrough(*h);
        QTRY_COMPARE(h->location(), u"/admin"_s);
        QVERIFY(h->messages().contains(u"Famiglia registrata con successo!"_s));
        // Administrator mode saves no selected school; init() cleared preferences before the test.
        QCOMPARE(LocalStorageService::loadString(u"selected_school_id"_s), std::nullopt);

        QStringList ids;
        for (const QString& email : {family.firstEmail, family.secondEmail}) {
            const QJsonObject profile = only(f->profiles(email));
            QCOMPARE(profile.value(u"school_id"_s), QJsonValue(schoolId));
            // Accounts made by the administrator are approved at once and need no password change.
            QCOMPARE(profile.value(u"is_approved"_s), QJsonValue(true));
            QCOMPARE(profile.value(u"requires_password_change"_s), QJsonValue(false));
            ids.append(profile.value(u"id"_s).toString());
        }
        const QJsonObject child = only(childrenOf(*f, ids.first()));
        // fromStringList keeps the order of ids: first parent, then second.
        QCOMPARE(child.value(u"guardian_ids"_s).toArray(), QJsonArray::fromStringList(ids));
    }

    // Requests the registration refuses before anything is written. E-mails taken "later" become
    // someone's after the live check said they were free (the user was faster than the check, or
    // someone else registered meanwhile): an administrator's call would otherwise rewrite that profile.
    void refusedBeforeAnythingIsWritten_data() {
        QTest::addColumn<bool>("adminMode");
        // "none" has no second parent, "fresh" a new address, "taken" the seeded takenEmail, and
        // "same" the first address in capitals behind a blank.
        QTest::addColumn<QString>("second");     // none, fresh, taken, same
        QTest::addColumn<QString>("takenLater"); // none, first, second
        QTest::addColumn<QString>("firstPassword");
        QTest::addColumn<QString>("secondPassword");
        // step is where the wizard must stop: 0 for problems with the first parent, 2 for problems
        // with the second.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        const QString ok = u"segreta1"_s;
        QTest::newRow("first e-mail taken after the live check")
            << true << u"none"_s << u"first"_s << ok << ok << 0 << FamilyRegistration::firstEmailInUseMessage;
        QTest::newRow("second e-mail in use") << true << u"taken"_s << u"none"_s << ok << ok << 2
                                              << FamilyRegistration::secondEmailInUseMessage;
        QTest::newRow("second e-mail taken after the live check")
            << true << u"fresh"_s << u"second"_s << ok << ok << 2
            << FamilyRegistration::secondEmailInUseMessage;
        QTest::newRow("same e-mail for both parents, other case and blanks")
            << true << u"same"_s << u"none"_s << ok << ok << 2 << FamilyRegistration::sameEmailMessage;
        // A five-character password is refused in self-registration with the shared short-password
        // message.
        QTest::newRow("short first password")
            << false << u"none"_s << u"none"_s << u"12345"_s << ok << 0 << registration::shortPasswordMessage;
        // The second parent's short password shows the step's general warning.
        QTest::newRow("short second password") << false << u"fresh"_s << u"none"_s << ok << u"12345"_s << 2
                                               << u"Controlla i dati del genitore secondario in rosso."_s;
    }
    void refusedBeforeAnythingIsWritten() {
        QFETCH(bool, adminMode);
        QFETCH(QString, second);
        QFETCH(QString, takenLater);
        QFETCH(QString, firstPassword);
        QFETCH(QString, secondPassword);
        QFETCH(int, step);
        QFETCH(QString, message);

        Family family = f->family();
        family.firstPassword = firstPassword;
        family.secondPassword = secondPassword;
        family.withSecond = second != u"none"_s;
        if (second == u"taken"_s) family.secondEmail = takenEmail;
        // The same address as the first parent, in capitals with a leading blank, must still count
        // as the same.
        if (second == u"same"_s) family.secondEmail = u" "_s + family.firstEmail.toUpper();
        auto h = f->open(adminMode);
        UnifiedRegistrationScreen* page = pageOf(*h);
        fillAll(page, family);
        QTRY_VERIFY(settled(page));
        // The account is made after the live check has answered, so only the check made at
        // submission can see it.
        if (takenLater != u"none"_s)
            f->server->createUser(schoolId, u"PARENT"_s,
                                  takenLater == u"first"_s ? family.firstEmail : family.secondEmail);
        // Counts are taken now, after the late account, so only rows written by the press itself
        // would change them.
        const int profilesBefore = f->newProfiles();
        const int childrenBefore = f->children().size();

        pressThrough(*h);
        QVERIFY(pageOf(*h) == page);
        QCOMPARE(page->currentStep(), step);
        // A refusal must also end the submitting state.
        QVERIFY(!page->isSubmitting());
        // The message may appear as a notice or under a field, so both are searched; a failure
        // prints everything shown.
        const QStringList shown = h->messages() + fieldErrors(page);
        QVERIFY2(shown.contains(message), qPrintable(shown.join(u" | "_s)));
        // A refused request may cause no account call, profile or child.
        QCOMPARE(f->accountCalls(), 0);
        QCOMPARE(f->newProfiles(), profilesBefore);
        QCOMPARE(f->children().size(), childrenBefore);
        // The seeded owner of takenEmail keeps its first name, so no call rewrote that profile.
        QCOMPARE(only(f->profiles(takenEmail)).value(u"first_name"_s), QJsonValue(u"Test"_s));
    }

    // A failure of the child's write keeps the accounts made; pressing again makes no new account and
    // writes the child once. (A public registration could not even ask again: its e-mail is now in use.)
    void retryAfterChildFailure_data() {
        QTest::addColumn<bool>("adminMode");
        QTest::newRow("self-registration") << false;
        QTest::newRow("administrator") << true;
    }
    void retryAfterChildFailure() {
        QFETCH(bool, adminMode);
        Family family = f->family();
        family.withSecond = true;
        auto h = f->open(adminMode);
        UnifiedRegistrationScreen* page = pageOf(*h);
        fillAll(page, family);
        QTRY_VERIFY(settled(page));

        // A trigger on the server's database aborts every insert into children, so the accounts
        // are made and the child's write fails.
        server::Database& db = f->server->backend().database();
        db.exec(u"CREATE TRIGGER refuse_children BEFORE INSERT ON children "
                "BEGIN SELECT RAISE(ABORT, 'children refused for the test'); END"_s);
        pressThrough(*h);
        // The trigger is dropped at once, so the retry below and later tests can write children.
        db.exec(u"DROP TRIGGER refuse_children"_s);
        QVERIFY(pageOf(*h) == page);
        QCOMPARE(page->currentStep(), 2);
        QVERIFY(!page->isSubmitting());
        QCOMPARE(h->messages().size(), 1); // the error
        // Both parents' accounts were made before the child's write failed.
        QCOMPARE(f->accountCalls(), 2);
        const QString firstId = only(f->profiles(family.firstEmail)).value(u"id"_s).toString();
        QVERIFY(!firstId.isEmpty());
        QCOMPARE(f->profiles(family.secondEmail).size(), 1);
        QCOMPARE(childrenOf(*f, firstId).size(), 0);

        // A single click resubmits from the last step. The account-call count stays at two, so the
        // earlier accounts are reused and only the child is written, linked to both parents.
        QTest::mouseClick(page->mainButton(), Qt::LeftButton);
        QTRY_COMPARE(h->location(), adminMode ? u"/admin"_s : u"/login"_s);
        QCOMPARE(f->accountCalls(), 2);
        QCOMPARE(childrenOf(*f, firstId).size(), 1);
        QCOMPARE(only(childrenOf(*f, firstId)).value(u"guardian_ids"_s).toArray().size(), 2);
    }
};

PIMBROOK_TEST_CLASS(RegistrationSubmitTest)
#include "test_registration_submit.moc"
