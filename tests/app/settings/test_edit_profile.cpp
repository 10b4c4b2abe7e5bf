/*
 * Drives the edit-profile page end to end against a seeded test server. Each test creates its own
 * user with chosen profile columns, signs a client in at the settings route of that role's shell,
 * taps the personal-data tile, and then reads the form or types into it and presses save. Results
 * are checked in three places: the page's widgets, the harness's location and message list, and
 * the profile row read back from the server. initTestCase must run first because every helper uses
 * the server and school it creates. init resets the preferences kept in the temporary directory
 * before each test.
 */
#include "settings_fixture.h"
#include "settle.h"
#include "test_registry.h"
#include "widgets/progress_button.h"
#include "widgets/text_field.h"

#include <QComboBox>
#include <QLabel>

using namespace settingstest;

namespace {

// Returns the seven text fields in the same order as the "texts" column of the load data, so one
// QCOMPARE checks the whole form; the relation field is read even when it is hidden.
QStringList fieldTexts(const EditProfileScreen* page) {
    return {page->firstNameField()->text(), page->lastNameField()->text(),   page->phoneField()->text(),
            page->addressField()->text(),   page->fiscalCodeField()->text(), page->documentIdField()->text(),
            page->relationField()->text()};
}

} // namespace

// Each slot under private Q_SLOTS runs as a test function; a slot with a _data twin runs once for
// each newRow, with its values fetched by column name.
class EditProfileTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and shared by every test. Tests stay apart because each one
    // seeds its own user rather than reusing rows.
    std::unique_ptr<testsupport::TestServer> m_server;
    // School identifier returned by createSchool, passed to every createUser call.
    QString m_school;
    QTemporaryDir m_dir;
    // Pre-incremented in newUser, so the first generated e-mail uses 1 and no two users in a run
    // share an address.
    int m_serial = 0;

    // A fresh account per test, so that one test's save never shows in another.
    testsupport::SeededUser newUser(const QString& role, const QJsonObject& columns = {}) {
        // Profile values not given in columns fall back to the server's seeded defaults, which the
        // tests rely on: the first name reads "Test" after a refused or failed save, and an
        // administrator's last name reads "Admin".
        return m_server->createUser(m_school, role, u"user%1@girasoli.it"_s.arg(++m_serial), u"password123"_s,
                                    true, columns);
    }
    // Reads the stored profile by an id filter and takes the first match, so checks see what the
    // server holds rather than what the form shows. Each call fetches again, so a read after a
    // save sees the new values.
    QJsonObject row(const testsupport::SeededUser& user) {
        return m_server->rows(u"profiles"_s, u"id=eq."_s + user.id).first().toObject();
    }
    // Opens the page the way a person does: "Dati Personali" on the settings page.
    static EditProfileScreen* openFromSettings(Harness& h) {
        // Null when the settings page never gets its profile; returning null lets the caller's
        // QVERIFY fail cleanly instead of clicking a missing tile.
        SettingsScreen* settings = h.settingsWithProfile();
        if (!settings) return nullptr;
        QTest::mouseClick(settings->tile(u"Dati Personali"_s), Qt::LeftButton);
        // Waits for the page and for its loaded profile, because the fields stay empty until the
        // load finishes and comparing them earlier would race. If qWaitFor times out, the helper
        // returns null.
        const bool loaded = QTest::qWaitFor(
            [&h] { return h.page<EditProfileScreen>() && h.page<EditProfileScreen>()->loadedProfile(); });
        return loaded ? h.page<EditProfileScreen>() : nullptr;
    }
    // ADMIN and PARENT have settings routes of their own, and every other role (EDUCATOR,
    // DELEGATE) uses /settings. The same route is where a successful save returns to.
    static QString startFor(const QString& role) {
        if (role == u"ADMIN"_s) return u"/admin_settings"_s;
        if (role == u"PARENT"_s) return u"/parent_settings"_s;
        return u"/settings"_s;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = std::make_unique<testsupport::TestServer>();
        m_school = m_server->createSchool(u"Girasoli"_s, u"school_girasoli"_s);
    }
    // Runs before every test so that preferences stored by one test do not change where the next
    // one starts.
    void init() { resetPreferences(m_dir); }

    // The form shows the stored values (absent ones as empty fields); only families see the relation.
    void loadsTheProfile_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QJsonObject>("columns");
        QTest::addColumn<QStringList>(
            "texts"); // first, last, phone, address, fiscal code, document, relation
        QTest::addColumn<QString>("gender");
        QTest::addColumn<bool>("relationShown");
        // The same fully filled profile is used for three roles, so between those rows only the
        // relation field's visibility differs. The stored gender F is shown as "Femmina".
        const QJsonObject full{{u"first_name"_s, u"Maria"_s},
                               {u"last_name"_s, u"Rossi"_s},
                               {u"phone_number"_s, u"333 1234567"_s},
                               {u"address"_s, u"Via Roma 1"_s},
                               {u"fiscal_code"_s, u"RSSMRA80A41H501U"_s},
                               {u"document_id"_s, u"CA12345"_s},
                               {u"relation"_s, u"Madre"_s},
                               {u"gender"_s, u"F"_s}};
        const QStringList fullTexts{
            u"Maria"_s,   u"Rossi"_s, u"333 1234567"_s, u"Via Roma 1"_s, u"RSSMRA80A41H501U"_s,
            u"CA12345"_s, u"Madre"_s};
        QTest::newRow("parent") << u"PARENT"_s << full << fullTexts << u"Femmina"_s << true;
        QTest::newRow("delegate") << u"DELEGATE"_s << full << fullTexts << u"Femmina"_s << true;
        QTest::newRow("educator") << u"EDUCATOR"_s << full << fullTexts << u"Femmina"_s << false;
        // Only a first name is seeded. The last name therefore comes back as the default "Admin",
        // the five optional fields load as empty text, and with no gender selected currentText is
        // empty.
        QTest::newRow("administrator, nothing optional stored")
            << u"ADMIN"_s << QJsonObject{{u"first_name"_s, u"Paolo"_s}}
            << QStringList{u"Paolo"_s, u"Admin"_s, {}, {}, {}, {}, {}} << QString() << false;
    }
    void loadsTheProfile() {
        QFETCH(QString, role);
        QFETCH(QJsonObject, columns);
        QFETCH(QStringList, texts);
        QFETCH(QString, gender);
        QFETCH(bool, relationShown);
        const auto user = newUser(role, columns);
        Harness h(signedInClient(*m_server, user), startFor(role));
        EditProfileScreen* page = openFromSettings(h);
        QVERIFY(page);
        QCOMPARE(page->titleLabel()->text(), u"I Miei Dati"_s);
        QCOMPARE(fieldTexts(page), texts);
        QCOMPARE(page->genderComboBox()->currentText(), gender);
        // isVisibleTo(page) asks whether the field would show with the page shown, so the check
        // holds however the window itself is displayed.
        QCOMPARE(page->relationField()->isVisibleTo(page), relationShown);
        // The phone field is visible for every role, staff included.
        QVERIFY(page->phoneField()->isVisibleTo(page));
        QCOMPARE(page->saveButton()->text(), u"SALVA MODIFICHE"_s);
    }

    // Nothing is sent while a name is missing.
    void namesAreRequired_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("errors");
        // errors holds the first-name error and then the last-name error; an empty entry means no
        // error. The rows show that blanks only count as missing, including a last name of a
        // single space.
        QTest::newRow("empty first name")
            << QString() << u"Rossi"_s << QStringList{u"Campo obbligatorio"_s, {}};
        QTest::newRow("first name of blanks only")
            << u"   "_s << u"Rossi"_s << QStringList{u"Campo obbligatorio"_s, {}};
        QTest::newRow("both empty") << QString() << u" "_s
                                    << QStringList{u"Campo obbligatorio"_s, u"Campo obbligatorio"_s};
    }
    void namesAreRequired() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QStringList, errors);
        // The stored phone 111 and the typed 222 make a leaked save visible: had anything been
        // sent, the row would read 222.
        const auto user = newUser(u"PARENT"_s, {{u"phone_number"_s, u"111"_s}});
        Harness h(signedInClient(*m_server, user), u"/parent_settings"_s);
        EditProfileScreen* page = openFromSettings(h);
        QVERIFY(page);
        page->firstNameField()->setText(first);
        page->lastNameField()->setText(last);
        page->phoneField()->setText(u"222"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // The errors are already set right after the click, with no wait, so validation runs
        // synchronously on press.
        QCOMPARE((QStringList{page->firstNameField()->errorText(), page->lastNameField()->errorText()}),
                 errors);
        // Validation stopped the save before any request started.
        QVERIFY(!page->isSaving());
        // Lets any pending server traffic finish, so the row checks below cannot pass merely
        // because a request was still in flight.
        testsupport::settle(*m_server);
        QCOMPARE(h.location(), u"/parent_settings/edit_profile"_s);
        QVERIFY(h.messages().isEmpty());
        // Still the seeded default, so neither name was written.
        QCOMPARE(row(user).value(u"first_name"_s).toString(), u"Test"_s);
        QCOMPARE(row(user).value(u"phone_number"_s).toString(), u"111"_s);
    }

    // Values are trimmed, an emptied field is stored as empty text, a field left alone is not written (its
    // none stays none), the chosen gender is written, the page closes and the settings page shows the new
    // name.
    void saveWritesTheFormAndTheSettingsShowIt() {
        // fiscal_code is not seeded, so it stays null. That null is what proves that untouched
        // fields are not written.
        const auto user = newUser(
            u"PARENT"_s,
            {{u"phone_number"_s, u"333 1234567"_s}, {u"relation"_s, u"Madre"_s}, {u"gender"_s, u"F"_s}});
        Harness h(signedInClient(*m_server, user), u"/parent_settings"_s);
        EditProfileScreen* page = openFromSettings(h);
        QVERIFY(page);
        page->firstNameField()->setText(u"  Giulia  "_s);
        page->lastNameField()->setText(u" Bianchi"_s);
        // Emptying the phone must store an empty string, not null, as the comparison below checks.
        page->phoneField()->setText(QString());
        page->addressField()->setText(u"  Via Po 3 "_s);
        page->relationField()->setText(u" Nonna "_s);
        page->genderComboBox()->setFocus();
        QTest::keyClick(page->genderComboBox(), Qt::Key_Down); // "Femmina" → "Altro"
        // "Altro" is the stored value as well as the label, while "Femmina" maps to F.
        QCOMPARE(page->selectedGender(), std::optional<QString>(u"Altro"_s));

        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // Checked straight after the click, before the event loop runs, so the request is still
        // pending: the page reports saving and the button reports busy.
        QVERIFY(page->isSaving());
        QVERIFY(page->saveButton()->isBusy());
        // QTRY keeps polling until the page has closed and the router is back on the settings
        // route.
        QTRY_COMPARE(h.location(), u"/parent_settings"_s);
        QCOMPARE(h.messages(), QStringList{u"Dati aggiornati con successo!"_s});
        const QJsonObject stored = row(user);
        QCOMPARE(stored.value(u"first_name"_s).toString(), u"Giulia"_s);
        QCOMPARE(stored.value(u"last_name"_s).toString(), u"Bianchi"_s);
        // Compared as a QJsonValue so that an empty string and null are told apart.
        QCOMPARE(stored.value(u"phone_number"_s), QJsonValue(u""_s));
        QCOMPARE(stored.value(u"address"_s).toString(), u"Via Po 3"_s);
        QCOMPARE(stored.value(u"relation"_s).toString(), u"Nonna"_s);
        QCOMPARE(stored.value(u"gender"_s).toString(), u"Altro"_s);
        QCOMPARE(stored.value(u"fiscal_code"_s), QJsonValue(QJsonValue::Null));

        SettingsScreen* settings = h.page<SettingsScreen>();
        QVERIFY(settings);
        // QTRY because the settings header refreshes only after the save. The avatar then shows
        // the first letter of the new first name.
        QTRY_COMPARE(settings->findChild<QLabel*>(u"fullNameLabel"_s)->text(), u"Giulia Bianchi"_s);
        QCOMPARE(settings->findChild<QLabel*>(u"avatarLabel"_s)->text(), u"G"_s);
    }

    // Staff do not see the relation field; a save leaves it as it was stored.
    void staffRelationGoesBackAsLoaded_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QJsonValue>("relation");
        QTest::addColumn<QJsonValue>("stored");
        // relation is the seeded value and stored is what must read back. Both rows expect it
        // unchanged, null included, even though the last name is saved in the same request.
        QTest::newRow("administrator without one")
            << u"ADMIN"_s << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null);
        QTest::newRow("educator with one")
            << u"EDUCATOR"_s << QJsonValue(u"Coordinatrice"_s) << QJsonValue(u"Coordinatrice"_s);
    }
    void staffRelationGoesBackAsLoaded() {
        QFETCH(QString, role);
        QFETCH(QJsonValue, relation);
        QFETCH(QJsonValue, stored);
        const auto user = newUser(role, {{u"relation"_s, relation}});
        Harness h(signedInClient(*m_server, user), startFor(role));
        EditProfileScreen* page = openFromSettings(h);
        QVERIFY(page);
        page->lastNameField()->setText(u"Verdi"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // A successful save returns to the settings route of the role's own shell.
        QTRY_COMPARE(h.location(), startFor(role));
        QCOMPARE(row(user).value(u"last_name"_s).toString(), u"Verdi"_s);
        QCOMPARE(row(user).value(u"relation"_s), stored);
    }

    // A gender other than exactly "M", "F" or "Altro" shows no choice, and a save without one keeps it.
    void unknownGenderIsLeftAlone_data() {
        QTest::addColumn<QJsonValue>("gender");
        // Only exact matches select an item, so lower case or a full word loads with nothing
        // chosen.
        QTest::newRow("lower case") << QJsonValue(u"m"_s);
        QTest::newRow("a word") << QJsonValue(u"Maschio"_s);
        QTest::newRow("none") << QJsonValue(QJsonValue::Null);
    }
    void unknownGenderIsLeftAlone() {
        QFETCH(QJsonValue, gender);
        const auto user = newUser(u"PARENT"_s, {{u"gender"_s, gender}});
        Harness h(signedInClient(*m_server, user), u"/parent_settings"_s);
        EditProfileScreen* page = openFromSettings(h);
        QVERIFY(page);
        // -1 means no item is selected; the combo box does not fall back to its first entry.
        QCOMPARE(page->genderComboBox()->currentIndex(), -1);
        QCOMPARE(page->selectedGender(), std::optional<QString>());
        page->firstNameField()->setText(u"Lucia"_s);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(h.location(), u"/parent_settings"_s);
        QCOMPARE(row(user).value(u"first_name"_s).toString(), u"Lucia"_s);
        // Whatever was stored, null included, comes back unchanged because no gender is sent.
        QCOMPARE(row(user).value(u"gender"_s), gender);
    }

    // The page stays open with what was typed, ready for another try.
    void failureKeepsTheForm() {
        const auto user = newUser(u"EDUCATOR"_s);
        Harness h(signedInClient(*m_server, user), u"/settings"_s);
        EditProfileScreen* page = openFromSettings(h);
        QVERIFY(page);
        page->firstNameField()->setText(u"Nuovo"_s);
        // The port is kept so the backend can listen again on the same address the client already
        // holds. Stopping it makes the save fail at the connection.
        const quint16 port = quint16(m_server->url().port());
        m_server->backend().stop();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // Waits for the failed request to end the save before inspecting the page.
        QTRY_VERIFY(!page->isSaving());
        // Restarts the backend before any check that could abort the test, so later tests find the
        // shared server up; row() below also needs it.
        QCOMPARE(m_server->backend().listen(QHostAddress::LocalHost, port), port);
        QCOMPARE(h.messages().size(), 1);
        QVERIFY2(h.messages().first().startsWith(u"Errore durante l'aggiornamento: "_s),
                 qPrintable(h.messages().first()));
        // Longer than the prefix alone, so some error detail follows it.
        QVERIFY(h.messages().first().size() > u"Errore durante l'aggiornamento: "_s.size());
        QCOMPARE(h.location(), u"/settings/edit_profile"_s);
        QCOMPARE(page->firstNameField()->text(), u"Nuovo"_s);
        // The button is enabled again, so the user can retry without reopening the page.
        QVERIFY(page->saveButton()->isEnabled());
        // The server still holds the seeded default, because nothing was written.
        QCOMPARE(row(user).value(u"first_name"_s).toString(), u"Test"_s);
    }
};

// Registers the class with the project's test runner. The moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
PIMBROOK_TEST_CLASS(EditProfileTest)
#include "test_edit_profile.moc"
