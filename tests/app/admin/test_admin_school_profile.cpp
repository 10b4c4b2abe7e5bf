// The school profile editor against the in-process server: the stored texts it shows, the checks that
// stop a save, what a save writes and remembers, and the logo replacement.

#include "admin_fixture.h"
#include "screens/admin/admin_school_profile_screen.h"
#include "settle.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "widgets/file_picker.h"
#include "widgets/image_picker.h"
#include "widgets/text_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace admintest;

class AdminSchoolProfileTest : public AdminScreenTest {
    Q_OBJECT

    AdminSchoolProfileScreen* open(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<AdminSchoolProfileScreen>();
        if (page) (void)QTest::qWaitFor([page] { return !page->isLoading(); }, 5000);
        return page;
    }
    void type(AdminSchoolProfileScreen* page, const QString& key, const QString& text) {
        page->field(key)->setText(text);
    }
    void save(AdminSchoolProfileScreen* page) { QTest::mouseClick(page->saveButton(), Qt::LeftButton); }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        resetSchool({{u"billing_name"_s, u"Girasoli S.r.l."_s},
                     {u"billing_address"_s, u"Via Po 3\n10100 Torino"_s},
                     {u"determina_date"_s, u"01/09/2026"_s}});
        resetPreferences();
        clearLog();
    }
    void cleanup() { FilePicker::clearNextFileNames(); }

    void showsAndKeepsTheStoredTexts() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        QCOMPARE(page->field(u"billing_address"_s)->text(), u"Via Po 3\n10100 Torino"_s);
        QCOMPARE(page->field(u"city"_s)->text(), u"Milano"_s);
        QCOMPARE(page->field(u"vat_number"_s)->text(), QString());
        type(page, u"vat_number"_s, u"01234567890"_s);
        type(page, u"city"_s, u"   "_s);
        type(page, u"determina_date"_s, u"il primo settembre"_s);
        save(page);
        QTRY_COMPARE(desk.messages(), QStringList{u"Profilo scuola aggiornato!"_s});
        const QJsonObject row = storedRow();
        // Untouched texts go back as they were; typed ones as typed, blanks and free dates included.
        QCOMPARE(row.value(u"billing_address"_s), QJsonValue(u"Via Po 3\n10100 Torino"_s));
        QCOMPARE(row.value(u"billing_name"_s), QJsonValue(u"Girasoli S.r.l."_s));
        QCOMPARE(row.value(u"city"_s), QJsonValue(u"   "_s));
        QCOMPARE(row.value(u"determina_date"_s), QJsonValue(u"il primo settembre"_s));
        QCOMPARE(row.value(u"pec"_s), QJsonValue(u"girasoli@pec.it"_s));
        // A school without a logo writes none and remembers nothing on this machine.
        QCOMPARE(row.value(u"logo_url"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(LocalStorageService::value(Preferences::selectedSchoolLogo), QString());
        QCOMPARE(LocalStorageService::value(Preferences::selectedSchoolName), QString());
    }

    void checksStopTheSave_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QStringList>("messages");
        // The school is stored without a fiscal code or a VAT number.
        const QStringList fiscal{u"Compilare Codice Fiscale o Partita IVA"_s};
        QTest::newRow("empty name") << u"name"_s << QString() << u"Campo obbligatorio"_s << QStringList{};
        QTest::newRow("empty city") << u"city"_s << QString() << u"Campo obbligatorio"_s << QStringList{};
        QTest::newRow("fiscal code of blanks") << u"fiscal_code"_s << u"   "_s << QString() << fiscal;
    }
    void checksStopTheSave() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, fieldError);
        QFETCH(QStringList, messages);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        type(page, key, text);
        save(page);
        QCOMPARE(page->field(key)->errorText(), fieldError);
        QCOMPARE(desk.messages(), messages);
        QVERIFY(!page->isSaving());
        QCOMPARE(requests(u"PATCH"_s, u"school_tenants"_s), 0);
    }

    void replacingTheLogoKeepsOneFile() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        type(page, u"fiscal_code"_s, u"RSSMRA80A01H501U"_s);
        Clock::setNow(QDateTime(QDate(2025, 9, 1), QTime(8, 0)));

        FilePicker::setNextFileNames({picture(u"primo.png"_s, Qt::red)});
        QTest::mouseClick(page->logo(), Qt::LeftButton);
        QTRY_VERIFY(page->logo()->pickedFile());
        save(page);
        QTRY_VERIFY(!page->isSaving() && !page->logo()->pickedFile());
        const auto first = storedSchool().logoUrl;
        QVERIFY(first && first->contains(u"/school_logos/"_s + schoolId() + u'_'));
        QCOMPARE(page->logo()->currentUrl(), first);

        Clock::advance(60'000);
        FilePicker::setNextFileNames({picture(u"secondo.jpg"_s, Qt::blue)});
        QTest::mouseClick(page->logo(), Qt::LeftButton);
        QTRY_VERIFY(page->logo()->pickedFile());
        type(page, u"name"_s, u"Asilo Girasoli"_s);
        save(page);
        QTRY_VERIFY(!page->isSaving() && !page->logo()->pickedFile());
        const auto second = storedSchool().logoUrl;
        QVERIFY(second && second != first);
        QCOMPARE(objectsIn(u"school_logos"_s).size(), 1);
        QCOMPARE(LocalStorageService::value(Preferences::selectedSchoolLogo), *second);
        QCOMPARE(LocalStorageService::value(Preferences::selectedSchoolName), u"Asilo Girasoli"_s);

        // A further save names the same logo again and uploads nothing.
        Clock::advance(60'000);
        QSignalSpy saved(page, &AdminSchoolProfileScreen::saved);
        save(page);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(storedSchool().logoUrl, second);
        QCOMPARE(objectsIn(u"school_logos"_s).size(), 1);
    }

    void savingReplacesTheSaveAction() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        type(page, u"fiscal_code"_s, u"RSSMRA80A01H501U"_s);
        save(page);
        QVERIFY(page->isSaving());
        QVERIFY(!page->saveButton()->isVisible());
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(page->saveButton()->isVisible());
        QCOMPARE(requests(u"PATCH"_s, u"school_tenants"_s), 1);
    }

    // A refused write: the reason on screen, everything typed and picked kept, the save action back.
    void refusedSaveKeepsTheForm() {
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "PATCH" && e.path.endsWith(u"/school_tenants"_s);
        });
        auto desk = adminThrough(front);
        auto* page = open(*desk);
        QVERIFY(page && !page->isLoading());
        type(page, u"fiscal_code"_s, u"RSSMRA80A01H501U"_s);
        type(page, u"name"_s, u"Asilo Girasoli"_s);
        save(page);
        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY(desk->messages().first() != u"Profilo scuola aggiornato!"_s);
        QTRY_VERIFY(!page->isSaving());
        QVERIFY(page->saveButton()->isVisible() && page->saveButton()->isEnabled());
        QCOMPARE(page->field(u"name"_s)->text(), u"Asilo Girasoli"_s);
        QVERIFY(page->field(u"name"_s)->isEnabled());
        QCOMPARE(storedRow().value(u"name"_s), QJsonValue(u"Girasoli"_s));
        QCOMPARE(LocalStorageService::value(Preferences::selectedSchoolName), QString());
    }

    // Another administrator changed the school's name after the page opened: the save with a new logo and
    // a new name writes nothing, says so, and leaves no unsaved logo file behind; the picked logo stays.
    void conflictingSaveLeavesNoLogoFile() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        const int filesBefore = int(objectsIn(u"school_logos"_s).size());
        const QByteArray key = m_server->serviceKey().toUtf8();
        m_server->send(
            "PATCH", u"/rest/v1/school_tenants?id=eq."_s + schoolId(),
            {{"apikey", key}, {"authorization", "Bearer " + key}, {"content-type", "application/json"}},
            R"({"name":"Girasoli e Margherite"})");
        type(page, u"fiscal_code"_s, u"RSSMRA80A01H501U"_s);
        type(page, u"name"_s, u"Asilo Girasoli"_s);
        FilePicker::setNextFileNames({picture(u"terzo.png"_s, Qt::green)});
        QTest::mouseClick(page->logo(), Qt::LeftButton);
        QTRY_VERIFY(page->logo()->pickedFile());
        save(page);
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY2(desk.messages().first().contains(u"Nel frattempo qualcun altro ha modificato"_s),
                 qPrintable(desk.messages().first()));
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(storedRow().value(u"name"_s), QJsonValue(u"Girasoli e Margherite"_s));
        QCOMPARE(int(objectsIn(u"school_logos"_s).size()), filesBefore);
        QVERIFY(page->logo()->pickedFile());
    }

    // The school's row was deleted after the page opened: the save says so once, the page closes with what
    // was typed on the clipboard, and no school row comes back.
    void schoolGoneClosesWithTheTypedText() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        QPointer<AdminSchoolProfileScreen> page = open(desk);
        QVERIFY(page);
        const QByteArray key = m_server->serviceKey().toUtf8();
        m_server->send("DELETE", u"/rest/v1/school_tenants?id=eq."_s + schoolId(),
                       {{"apikey", key}, {"authorization", "Bearer " + key}});
        type(page, u"fiscal_code"_s, u"RSSMRA80A01H501U"_s);
        save(page);
        QTRY_VERIFY(!page);
        QCOMPARE(desk.messages().value(0),
                 u"La scuola è stata eliminata nel frattempo: la pagina si chiude e i "
                 "dati scritti sono stati copiati negli appunti."_s);
        const QStringList copied = QGuiApplication::clipboard()->text().split(u'\n');
        QVERIFY(copied.contains(u"Nome Scuola (Breve): Girasoli"_s));
        QVERIFY(copied.contains(u"Codice Fiscale * (obbligatorio se no P.IVA): RSSMRA80A01H501U"_s));
        QVERIFY(m_server->rows(u"school_tenants"_s, u"id=eq."_s + schoolId()).isEmpty());
    }

    // The row cannot be read at entry: the reason is shown and the page closes.
    void unreadableRowClosesThePage() {
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "GET" && e.path.endsWith(u"/school_tenants"_s);
        });
        auto desk = adminThrough(front);
        // A page pushed without a route keeps the location beneath it: wait for the page itself to go.
        QPointer<AdminSchoolProfileScreen> page = desk->show<AdminSchoolProfileScreen>();
        QVERIFY(page);
        QTRY_VERIFY(!page);
        QCOMPARE(desk->location(), u"/home"_s);
        QCOMPARE(desk->messages().size(), 1);
        QVERIFY(!desk->messages().first().isEmpty());
    }

    // While a save runs the logo cannot be changed: a picture picked then would be shown but never saved.
    void logoWaitsForTheSave() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        type(page, u"fiscal_code"_s, u"RSSMRA80A01H501U"_s);
        save(page);
        QVERIFY(page->isSaving());
        QVERIFY(!page->logo()->isEnabled());
        auto* change = page->findChild<QPushButton*>(u"changeLogoButton"_s);
        QVERIFY(change && !change->isEnabled());
        QVERIFY(!page->field(u"name"_s)->isEnabled());
        FilePicker::setNextFileNames({picture(u"tardi.png"_s, Qt::green)});
        QTest::mouseClick(page->logo(), Qt::LeftButton);
        QTest::mouseClick(change, Qt::LeftButton);
        QTRY_VERIFY(!page->isSaving());
        testsupport::letNothingHappen();
        QVERIFY(!page->logo()->pickedFile());
        QVERIFY(page->logo()->isEnabled() && change->isEnabled());
        // Once the save is over the picker works again.
        QTest::mouseClick(page->logo(), Qt::LeftButton);
        QTRY_VERIFY(page->logo()->pickedFile());
    }

    void withoutProfileThePageCloses() {
        testsupport::ScreenHarness desk(*m_server);
        QPointer<AdminSchoolProfileScreen> page = desk.show<AdminSchoolProfileScreen>();
        QVERIFY(page);
        QTRY_VERIFY(!page);
        QCOMPARE(desk.location(), u"/home"_s);
    }
};

PIMBROOK_TEST_CLASS(AdminSchoolProfileTest)
#include "test_admin_school_profile.moc"
