// The administrator's class page against the in-process server: its pupils in order and their search,
// the add sheet (its offer, its count, the writes in the order of the ticks), taking a pupil out (also
// refused), the edit sheet (a colour and an icon that are not among the choices) and the deletion.

#include "people_fixture.h"
#include "screens/admin/add_pupils_sheet.h"
#include "screens/admin/admin_class_detail_screen.h"
#include "screens/admin/class_appearance_picker.h"
#include "screens/admin/class_sheet.h"
#include "services/data/guarded_write.h"
#include "settle.h"
#include "test_registry.h"
#include "widgets/async_body.h"
#include "widgets/floating_action_button.h"
#include "widgets/page_bar.h"
#include "widgets/progress_button.h"
#include "widgets/text_field.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>

using namespace admintest;

namespace {
const QString farfalle = u"class_farfalle"_s;
const QStringList kids{u"k_marco"_s, u"k_anna"_s, u"k_zoe"_s, u"k_ugo"_s, u"k_lia"_s};
} // namespace

class AdminClassDetailTest : public AdminScreenTest {
    Q_OBJECT

    AdminClassDetailScreen* classPage(testsupport::ScreenHarness& desk, const QString& id = farfalle) {
        auto* page = desk.show<AdminClassDetailScreen>(
            [id](const ScreenContext& c) -> QWidget* { return new AdminClassDetailScreen(c, id); });
        [&] { QTRY_VERIFY(page->body()->state() == AsyncBody::State::data); }();
        return page;
    }
    QStringList shownPupils(AdminClassDetailScreen* page) { return texts(page, u"pupilNameLabel"_s); }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    // Farfalle (a colour and an icon of no choice) with three pupils; Ugo without a class; Lia in class B.
    void init() {
        const QString school = schoolId();
        const QString parent = m_school->parent.id;
        m_server->seed(u"school_classes"_s,
                       QJsonArray{classRow(farfalle, school, u"Farfalle"_s, qint32(0xFF123456))});
        m_server->seed(
            u"children"_s,
            QJsonArray{kidRow(u"k_marco"_s, school, parent, farfalle, u"marco"_s, u"Rossi"_s, u"M"_s),
                       kidRow(u"k_anna"_s, school, parent, farfalle, u"Anna"_s, u"rossi"_s),
                       kidRow(u"k_zoe"_s, school, parent, farfalle, u"Zoe"_s, u"Bianchi"_s),
                       kidRow(u"k_ugo"_s, school, parent, QString(), u"Ugo"_s, u"Verdi"_s, u"M"_s),
                       kidRow(u"k_lia"_s, school, parent, m_school->classB, u"Lia"_s, u"Neri"_s)});
        clearLog();
    }

    // By last name, then first name, whatever the letter case; the count is every pupil of the class.
    void pupilsInOrder() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = classPage(desk);
        QTRY_COMPARE(shownPupils(page), (QStringList{u"Bianchi Zoe"_s, u"rossi Anna"_s, u"Rossi marco"_s}));
        QCOMPARE(texts(page, u"pupilCountLabel"_s), QStringList{u"3 Bambini"_s});
        QCOMPARE(page->bar()->title(), u"Classe Farfalle"_s);
    }

    void searchFindsPupils_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("pupils");
        QTest::addColumn<QString>("emptyText");
        QTest::newRow("part of a last name, in capitals")
            << u"ROSS"_s << QStringList{u"rossi Anna"_s, u"Rossi marco"_s} << QString();
        QTest::newRow("part of a first name") << u"zo"_s << QStringList{u"Bianchi Zoe"_s} << QString();
        QTest::newRow("last name then first name")
            << u"rossi marco"_s << QStringList{u"Rossi marco"_s} << QString();
        QTest::newRow("first name then last name")
            << u"marco rossi"_s << QStringList{} << u"Nessun alunno trovato con \"marco rossi\"."_s;
    }
    void searchFindsPupils() {
        QFETCH(QString, typed);
        QFETCH(QStringList, pupils);
        QFETCH(QString, emptyText);
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = classPage(desk);
        QTest::keyClicks(page->searchField()->lineEdit(), typed);
        QTRY_COMPARE(shownPupils(page), pupils);
        QCOMPARE(texts(page, u"noPupilsFoundLabel"_s),
                 emptyText.isEmpty() ? QStringList{} : QStringList{emptyText});
        QCOMPARE(texts(page, u"pupilCountLabel"_s), QStringList{u"3 Bambini"_s});
    }

    void missingClass() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = classPage(desk, u"class_gone"_s);
        QCOMPARE(page->bar()->title(), u"Classe non trovata"_s);
        QCOMPARE(texts(page, u"classNotFoundLabel"_s),
                 QStringList{u"La classe selezionata non esiste più."_s});
        QVERIFY(!page->addButton()->isVisible());
    }

    // Children without a class and of other classes are offered; the button counts the ticks; the writes
    // follow the order of the ticks.
    void addPupilsInTickOrder() {
        // The front lets every request through and notes the children whose class is written, in order.
        QStringList written;
        testsupport::RefusingFront front(*m_server, [&written](const server::HttpExchange& e) {
            if (e.method == "PATCH" && e.path.endsWith(u"/children"_s))
                for (const QString& kid : kids)
                    if (e.rawQuery.contains(kid.toUtf8())) written.append(kid);
            return false;
        });
        auto desk = adminThrough(front);
        auto* page = classPage(*desk);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        AddPupilsSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = desk->window()->findChild<AddPupilsSheet*>()));
        const QStringList offered = texts(sheet, u"currentClassLabel"_s);
        QVERIFY2(offered.contains(u"Attuale: Senza Classe"_s) && offered.contains(u"Attuale: Sezione B"_s),
                 qPrintable(offered.join(u", "_s)));
        QVERIFY(!named<QCheckBox>(sheet, u"Rossi marco"_s));
        QCOMPARE(sheet->addButton()->text(), u"Aggiungi 0 Selezionati"_s);
        QVERIFY(!sheet->addButton()->isEnabled());

        named<QCheckBox>(sheet, u"Verdi Ugo"_s)->click();
        named<QCheckBox>(sheet, u"Neri Lia"_s)->click();
        QCOMPARE(sheet->selectedIds(), (QStringList{u"k_ugo"_s, u"k_lia"_s}));
        QCOMPARE(sheet->addButton()->text(), u"Aggiungi 2 Selezionati"_s);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk->window()->findChild<AddPupilsSheet*>());
        QCOMPARE(desk->messages(), QStringList{u"2 bambini aggiunti!"_s});
        QCOMPARE(written, (QStringList{u"k_ugo"_s, u"k_lia"_s}));
        QCOMPARE(classesOf(*m_server, {u"k_ugo"_s, u"k_lia"_s}).values(), (QStringList{farfalle, farfalle}));
        QTRY_COMPARE(texts(page, u"pupilCountLabel"_s), QStringList{u"5 Bambini"_s});
    }

    void removePupil() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = classPage(desk);
        QVERIFY(chooseFromMenu(page, u"Azioni per Bianchi Zoe"_s, u"Rimuovi dalla Classe"_s));
        QTRY_COMPARE(desk.messages(), QStringList{u"Zoe rimosso dalla classe."_s});
        QCOMPARE(classesOf(*m_server, {u"k_zoe"_s}).value(u"k_zoe"_s), QString());
        QTRY_COMPARE(shownPupils(page), (QStringList{u"rossi Anna"_s, u"Rossi marco"_s}));
    }

    // A refused removal is shown, and the list reloads to what the server holds.
    void refusedRemovalIsShown() {
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "PATCH" && e.path.endsWith(u"/children"_s);
        });
        auto desk = adminThrough(front);
        auto* page = classPage(*desk);
        QVERIFY(chooseFromMenu(page, u"Azioni per Bianchi Zoe"_s, u"Rimuovi dalla Classe"_s));
        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY(!desk->messages().first().contains(u"rimosso"_s));
        QCOMPARE(classesOf(*m_server, {u"k_zoe"_s}).value(u"k_zoe"_s), farfalle);
        QTRY_VERIFY(page->body()->state() == AsyncBody::State::data);
        QCOMPARE(shownPupils(page), (QStringList{u"Bianchi Zoe"_s, u"rossi Anna"_s, u"Rossi marco"_s}));
    }

    // A colour and an icon not among the choices stay as they are until another is picked; a blank name
    // writes nothing.
    void editKeepsForeignLook() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = classPage(desk);
        QVERIFY(chooseFromMenu(page->bar(), u"Azioni della classe"_s, u"Modifica Classe"_s));
        ClassSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = desk.window()->findChild<ClassSheet*>()));
        QCOMPARE(sheet->windowTitle(), u"Modifica Classe"_s);
        QCOMPARE(sheet->saveButton()->text(), u"Salva Modifiche"_s);
        QCOMPARE(sheet->nameField()->text(), u"Farfalle"_s);
        for (QAbstractButton* button : sheet->picker()->colourButtons() + sheet->picker()->iconButtons())
            QVERIFY2(!button->isChecked(), qPrintable(button->accessibleName()));

        sheet->nameField()->lineEdit()->clear();
        QTest::keyClicks(sheet->nameField()->lineEdit(), u"  "_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        testsupport::settle(*m_server);
        QVERIFY(desk.window()->findChild<ClassSheet*>());
        QCOMPARE(rowOf(*m_server, u"school_classes"_s, farfalle).value(u"name"_s).toString(), u"Farfalle"_s);

        sheet->nameField()->lineEdit()->clear();
        QTest::keyClicks(sheet->nameField()->lineEdit(), u" Farfalline "_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<ClassSheet*>());
        const QJsonObject row = rowOf(*m_server, u"school_classes"_s, farfalle);
        QCOMPARE(row.value(u"name"_s).toString(), u"Farfalline"_s);
        QCOMPARE(row.value(u"color"_s).toInteger(), qint64(qint32(0xFF123456)));
        // Stored without an icon, the class keeps none: it reads as the default one.
        QCOMPARE(row.value(u"icon_code"_s), QJsonValue(QJsonValue::Null));
        QTRY_COMPARE(page->bar()->title(), u"Classe Farfalline"_s);
    }

    // The question names the class; "Elimina" leaves the pupils without a class and closes the page.
    void deleteFreesThePupils() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        QPointer<AdminClassDetailScreen> page = classPage(desk);
        QVERIFY(chooseFromMenu(page->bar(), u"Azioni della classe"_s, u"Elimina Classe"_s));
        QPushButton* confirm = nullptr;
        QTRY_VERIFY((confirm = shownButton(desk.window(), u"confirmDialogConfirmButton"_s)));
        QCOMPARE(
            texts(desk.window(), u"confirmDialogTextLabel"_s),
            QStringList{u"Sei sicuro di voler eliminare la classe Farfalle? I bambini torneranno \"Senza "
                        "Classe\". Questa azione è irreversibile."_s});
        QCOMPARE(confirm->text(), u"Elimina"_s);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(!page);
        QVERIFY(rowOf(*m_server, u"school_classes"_s, farfalle).isEmpty());
        const auto classes = classesOf(*m_server, {u"k_marco"_s, u"k_anna"_s, u"k_zoe"_s, u"k_lia"_s});
        QCOMPARE(classes.value(u"k_marco"_s), QString());
        QCOMPARE(classes.value(u"k_anna"_s), QString());
        QCOMPARE(classes.value(u"k_zoe"_s), QString());
        QCOMPARE(classes.value(u"k_lia"_s), m_school->classB);
    }

    // The class was deleted on another PC while its sheet was open: the save writes nothing, says so once
    // with what a second press does, and the page re-reads the classes (until then it still showed the
    // class); the second press makes what is typed a new class.
    void editOfAClassDeletedMeanwhile() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = classPage(desk);
        QVERIFY(chooseFromMenu(page->bar(), u"Azioni della classe"_s, u"Modifica Classe"_s));
        ClassSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = desk.window()->findChild<ClassSheet*>()));
        m_server->send("DELETE", u"/rest/v1/school_classes?id=eq."_s + farfalle,
                       m_server->headersFor(m_server->serviceKey()));
        testsupport::letNothingHappen();
        QCOMPARE(page->bar()->title(), u"Classe Farfalle"_s);
        sheet->nameField()->lineEdit()->clear();
        QTest::keyClicks(sheet->nameField()->lineEdit(), u"Farfalline"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages().size(), 1);
        QVERIFY2(desk.messages().first().startsWith(u"La classe è stata eliminata nel frattempo"_s),
                 qPrintable(desk.messages().first()));
        QVERIFY(rowOf(*m_server, u"school_classes"_s, farfalle).isEmpty());
        QTRY_COMPARE(page->bar()->title(), u"Classe non trovata"_s);

        QTRY_VERIFY(sheet->saveButton()->isEnabled());
        QCOMPARE(sheet->saveButton()->text(), u"Crea Classe"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<ClassSheet*>());
        const QJsonArray named = m_server->rows(u"school_classes"_s, u"name=eq.Farfalline"_s);
        QCOMPARE(named.size(), 1);
        QCOMPARE(desk.messages().size(), 1);
    }
};

PIMBROOK_TEST_CLASS(AdminClassDetailTest)
#include "test_admin_class_detail.moc"
