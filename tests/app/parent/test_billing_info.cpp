// The billing details page against the in-process server: the form over the profile, what it requires,
// and a save that writes the six fields trimmed, reloads the profile and closes the page.

#include "parent_fixture.h"
#include "screens/parent/billing_info_screen.h"
#include "server_test.h"
#include "settle.h"
#include "test_registry.h"
#include "widgets/progress_button.h"
#include "widgets/text_field.h"

using namespace parenttest;

namespace {

const QStringList keys{u"billingName"_s, u"fiscalCode"_s, u"vatNumber"_s,
                       u"address"_s,     u"sdiCode"_s,    u"pec"_s};

} // namespace

class BillingInfoTest : public testsupport::ServerTest {
    Q_OBJECT

    int m_serial = 0;

    testsupport::SeededUser newParent(const QJsonObject& columns = {}) {
        QJsonObject all{
            {u"first_name"_s, u"Elena"_s}, {u"last_name"_s, u"Galli"_s}, {u"phone_number"_s, u"333"_s}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            all.insert(it.key(), it.value());
        return m_server->createUser(m_school->schoolId, u"PARENT"_s,
                                    u"fatture%1@girasoli.it"_s.arg(++m_serial), u"password123"_s, true, all);
    }
    QJsonObject profileRow(const testsupport::SeededUser& user) {
        return m_server->rows(u"profiles"_s, u"id=eq."_s + user.id).first().toObject();
    }
    static BillingInfoScreen* openForm(testsupport::ScreenHarness& desk) {
        auto* page = desk.show<BillingInfoScreen>();
        const bool loaded = QTest::qWaitFor([page] { return page && page->loadedProfile(); });
        return loaded ? page : nullptr;
    }
    static QStringList shown(const BillingInfoScreen* page, bool errors = false) {
        QStringList texts;
        for (const QString& key : keys)
            texts.append(errors ? page->field(key)->errorText() : page->field(key)->text());
        return texts;
    }
    static void type(BillingInfoScreen* page, const QStringList& texts) {
        for (qsizetype i = 0; i < keys.size(); ++i)
            page->field(keys.at(i))->setText(texts.at(i));
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }

    // The stored values, absent ones as empty fields.
    void loadsTheProfile() {
        const auto parent =
            newParent({{u"billing_name"_s, u"Elena Galli"_s}, {u"vat_number"_s, u"IT0123"_s}});
        testsupport::ScreenHarness desk(*m_server, parent);
        BillingInfoScreen* page = openForm(desk);
        QVERIFY(page);
        QCOMPARE(page->titleLabel()->text(), u"Dati Fatturazione"_s);
        QCOMPARE(shown(page), (QStringList{u"Elena Galli"_s, {}, u"IT0123"_s, {}, {}, {}}));
        QCOMPARE(page->saveButton()->text(), u"Salva Dati"_s);
    }

    // Holder and address are required, and a fiscal code unless a VAT number is given (blanks count as
    // nothing, as they are trimmed away); nothing is written while a field is refused.
    void whatIsRequired_data() {
        QTest::addColumn<QStringList>("typed"); // holder, fiscal code, VAT, address, SDI, PEC
        QTest::addColumn<QStringList>("errors");
        const QString req = u"Campo obbligatorio"_s;
        const QString either = u"Inserisci CF o P.IVA"_s;
        const QString no;
        QTest::newRow("all empty") << QStringList{no, no, no, no, no, no}
                                   << QStringList{req, either, no, req, no, no};
        QTest::newRow("blanks only") << QStringList{u"  "_s, u" "_s, u" "_s, u"   "_s, no, no}
                                     << QStringList{req, either, no, req, no, no};
        QTest::newRow("no fiscal code nor VAT number")
            << QStringList{u"Elena Galli"_s, no, no, u"Via Po 2"_s, u"ABC"_s, no}
            << QStringList{no, either, no, no, no, no};
    }
    void whatIsRequired() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, errors);
        const auto parent = newParent({{u"billing_name"_s, u"Prima"_s}});
        testsupport::ScreenHarness desk(*m_server, parent);
        BillingInfoScreen* page = openForm(desk);
        QVERIFY(page);
        type(page, typed);
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QCOMPARE(shown(page, true), errors);
        QVERIFY(!page->isSaving());
        testsupport::settle(*m_server);
        QCOMPARE(desk.page<BillingInfoScreen>(), page);
        QVERIFY(desk.messages().isEmpty());
        QCOMPARE(profileRow(parent).value(u"billing_name"_s).toString(), u"Prima"_s);
    }

    // Trimmed, an empty field as empty text (the VAT number stands for the missing fiscal code, an SDI code
    // of any length); the rest of the profile untouched; the page closes and the profile shows the details.
    void saveWritesTrimmedAndReloadsTheProfile() {
        const auto parent =
            newParent({{u"fiscal_code"_s, u"GLLLNE80A41H501Z"_s}, {u"pec"_s, u"vecchia@pec.it"_s}});
        testsupport::ScreenHarness desk(*m_server, parent);
        BillingInfoScreen* page = openForm(desk);
        QVERIFY(page);
        QCOMPARE(testsupport::await(desk.container().future(currentUserProfileProvider))->billingName,
                 std::nullopt);
        type(page, {u" Galli Srl "_s, u"  "_s, u" IT01234567890"_s, u"Via Po 2, Torino, 10100, TO "_s,
                    u" ABCDEFGHIJ "_s, QString()});
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.page<BillingInfoScreen>());
        QTRY_COMPARE(desk.messages(), QStringList{u"Dati salvati con successo!"_s});

        const QJsonObject stored = profileRow(parent);
        QCOMPARE(stored.value(u"billing_name"_s).toString(), u"Galli Srl"_s);
        QCOMPARE(stored.value(u"fiscal_code"_s), QJsonValue(u""_s));
        QCOMPARE(stored.value(u"vat_number"_s).toString(), u"IT01234567890"_s);
        QCOMPARE(stored.value(u"address"_s).toString(), u"Via Po 2, Torino, 10100, TO"_s);
        QCOMPARE(stored.value(u"sdi_code"_s).toString(), u"ABCDEFGHIJ"_s);
        QCOMPARE(stored.value(u"pec"_s), QJsonValue(u""_s));
        QCOMPARE(stored.value(u"first_name"_s).toString(), u"Elena"_s);
        QCOMPARE(stored.value(u"phone_number"_s).toString(), u"333"_s);

        const std::optional<AppUser> profile =
            testsupport::await(desk.container().future(currentUserProfileProvider));
        QVERIFY(profile);
        QCOMPARE(profile->billingName, std::optional<QString>(u"Galli Srl"_s));
        QCOMPARE(profile->vatNumber, std::optional<QString>(u"IT01234567890"_s));
    }
};

PIMBROOK_TEST_CLASS(BillingInfoTest)
#include "test_billing_info.moc"
