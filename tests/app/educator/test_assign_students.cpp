// The assign sheet against the in-process server: who is listed and ticked, and that saving writes both
// ways (a ticked newcomer joins, an unticked pupil leaves), while closing writes nothing.

#include "educator_fixture.h"
#include "refusing_front.h"
#include "screens/educator/assign_students_dialog.h"
#include "screens/educator/class_detail_screen.h"
#include "server_test.h"
#include "services/providers/people_providers.h"
#include "settle.h"
#include "test_registry.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/floating_action_button.h"
#include "widgets/modal_overlay.h"
#include "widgets/progress_button.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

using namespace educatortest;

namespace {

// Child id → its class id ("" for none), as the server holds them.
QMap<QString, QString> classesOnServer(testsupport::TestServer& server) {
    // Reads every children row. A missing or null assigned_class_id becomes "" through toString,
    // so a cleared child and a never-assigned one compare equal.
    QMap<QString, QString> classes;
    for (const auto& row : server.rows(u"children"_s)) {
        const QJsonObject child = row.toObject();
        classes.insert(child.value(u"id"_s).toString(), child.value(u"assigned_class_id"_s).toString());
    }
    return classes;
}

} // namespace

// The slots share one server. Each slot that saves class changes seeds the changed children back
// at its end, so the next slot starts from the fixture's assignments plus the two children seeded
// here.
class AssignStudentsTest : public testsupport::ServerTest {
    Q_OBJECT

    SchoolClass m_classA;

    // The class page of class A for the administrator, with its sheet open.
    AssignStudentsDialog* openSheet(testsupport::ScreenHarness& desk) {
        // Copied so that the route factory captures a value and not the test object's member.
        const SchoolClass c = m_classA;
        desk.open(
            {{u"/class"_s,
              [c](const ScreenContext& context) -> QWidget* { return new ClassDetailScreen(context, c); }}},
            u"/class"_s);
        auto* page = desk.page<ClassDetailScreen>();
        // The lambda gives QTRY_COMPARE a void function to return from, which this
        // pointer-returning helper is not. The label appearing means the class page has loaded.
        [&] { QTRY_COMPARE(page->actionButton()->text(), u"Aggiungi Alunni"_s); }();
        QTest::mouseClick(page->actionButton(), Qt::LeftButton);
        AssignStudentsDialog* sheet = nullptr;
        // Waits until the dialog exists and its body is in the data state, so its rows and check
        // boxes can be read. On a timeout the test has already failed, and the pointer may be
        // null.
        [&] {
            QTRY_VERIFY((sheet = desk.window()->findChild<AssignStudentsDialog*>()));
            QTRY_COMPARE(sheet->body()->state(), AsyncBody::State::data);
        }();
        return sheet;
    }
    // Finds a check box by its name. It is null when that child is not listed, which the class-B
    // check below relies on.
    QCheckBox* box(AssignStudentsDialog* sheet, const QString& name) { return named<QCheckBox>(sheet, name); }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        m_classA.id = m_school->classA;
        m_classA.schoolId = m_school->schoolId;
        m_classA.name = u"Sezione A"_s;
        m_classA.color = QColor(0xFF4CAF50);
        const QString school = m_school->schoolId;
        // Seeds one extra child with no class, offered as new, and one in class B, not offered.
        // QString() leaves the class key out through childRow.
        m_server->seed(u"children"_s, QJsonArray{childRow(u"k_carla"_s, school, m_school->parent.id,
                                                          QString(), u"Carla"_s, u"Gialli"_s),
                                                 childRow(u"k_dario"_s, school, m_school->parent.id,
                                                          m_school->classB, u"Dario"_s, u"Blu"_s, u"M"_s)});
    }

    void sheetListsAndSavesBothWays() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AssignStudentsDialog* sheet = openSheet(desk);
        QCOMPARE(texts(sheet, u"sheetTitleLabel"_s), QStringList{u"Assegna a Sezione A"_s});
        // Anna is in the class; Bruno and Carla have none; Dario, of class B, is not offered.
        QCOMPARE(texts(sheet, u"childStatusLabel"_s),
                 (QStringList{u"Già in classe"_s, u"Nuovo"_s, u"Nuovo"_s}));
        // Ticks show current membership: only the child already in class A starts ticked.
        QVERIFY(box(sheet, u"Anna Rossi"_s)->isChecked());
        QVERIFY(!box(sheet, u"Bruno Rossi"_s)->isChecked());
        QVERIFY(!box(sheet, u"Carla Gialli"_s)->isChecked());
        QVERIFY(!box(sheet, u"Dario Blu"_s));

        // Unticking the member and ticking a newcomer makes one save both remove a pupil and add
        // one.
        box(sheet, u"Anna Rossi"_s)->click();
        box(sheet, u"Carla Gialli"_s)->click();
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // The dialog leaving the window marks the end of the save.
        QTRY_VERIFY(!desk.window()->findChild<AssignStudentsDialog*>());

        const auto classes = classesOnServer(*m_server);
        // The unticked pupil ends with no class at all rather than another class. The class-B
        // child, never offered, keeps class B.
        QCOMPARE(classes.value(m_school->anna), QString());
        QCOMPARE(classes.value(u"k_carla"_s), m_school->classA);
        QCOMPARE(classes.value(m_school->bruno), QString());
        QCOMPARE(classes.value(u"k_dario"_s), m_school->classB);
        // The page shows the new pupils at once, without waiting for the periodic refresh.
        auto* page = desk.page<ClassDetailScreen>();
        QTRY_COMPARE(texts(page, u"childNameLabel"_s), QStringList{u"Carla Gialli"_s});
        // No message means neither write reported an error.
        QVERIFY(desk.messages().isEmpty());

        // Puts the two changed children back as initTestCase left them, so later slots see the
        // same starting classes.
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, m_school->anna},
                                                             {u"school_id"_s, m_school->schoolId},
                                                             {u"assigned_class_id"_s, m_school->classA}},
                                                 QJsonObject{{u"id"_s, u"k_carla"_s},
                                                             {u"school_id"_s, m_school->schoolId},
                                                             {u"assigned_class_id"_s, QJsonValue::Null}}});
    }

    // The minute's refresh with the same children leaves the list alone: rows, ticks and focus stay.
    void unchangedReloadKeepsTheRows() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        AssignStudentsDialog* sheet = openSheet(desk);
        QWidget* list = sheet->body()->view();
        QCheckBox* carla = box(sheet, u"Carla Gialli"_s);
        QVERIFY(carla);
        carla->click();
        carla->setFocus();
        QTRY_VERIFY(carla->hasFocus());

        // Invalidating makes the provider read the children again while nothing has changed on the
        // server.
        desk.container().invalidate(supabaseChildrenProvider);
        // Waiting for the loading state first proves the reload started, so the next wait is for
        // its end and not for the state before it.
        QTRY_VERIFY(desk.container().read(supabaseChildrenProvider).isLoading());
        QTRY_VERIFY(!desk.container().read(supabaseChildrenProvider).isLoading());
        // Lets any queued rebuild run before the checks.
        testsupport::letNothingHappen();
        // The same view and the same check box object show that the rows were kept and not
        // rebuilt, together with the tick, the focus and the selection.
        QCOMPARE(sheet->body()->view(), list);
        QCOMPARE(box(sheet, u"Carla Gialli"_s), carla);
        QVERIFY(carla->isChecked());
        QVERIFY(carla->hasFocus());
        QVERIFY(sheet->selectedChildIds().contains(u"k_carla"_s));
    }

    // One refused write is reported, the other writes still happen, and the page shows what the server holds.
    void aFailedWriteIsReported() {
        // Copied for the lambda. The predicate refuses only the PATCH on children whose query
        // names this pupil, so the newcomer's write goes through.
        const QString anna = m_school->anna;
        testsupport::RefusingFront front(*m_server, [anna](const server::HttpExchange& e) {
            return e.method == "PATCH" && e.path.endsWith(u"/children"_s) &&
                   e.rawQuery.contains(anna.toUtf8());
        });
        // The harness uses the front's client, so every request passes the predicate first.
        testsupport::ScreenHarness desk(front.client(m_school->admin));
        AssignStudentsDialog* sheet = openSheet(desk);
        box(sheet, u"Anna Rossi"_s)->click();
        box(sheet, u"Carla Gialli"_s)->click();
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<AssignStudentsDialog*>());
        // Exactly one message, for the one refused write. The full text is printed if the prefix
        // does not match.
        QCOMPARE(desk.messages().size(), 1);
        QVERIFY2(desk.messages().first().startsWith(u"Errore durante il salvataggio: "_s),
                 qPrintable(desk.messages().first()));
        const auto classes = classesOnServer(*m_server);
        // The refused pupil keeps class A while the newcomer joins it, so the page lists both. The
        // names are sorted because their order is not what is checked.
        QCOMPARE(classes.value(anna), m_school->classA);
        QCOMPARE(classes.value(u"k_carla"_s), m_school->classA);
        QTRY_COMPARE(testsupport::sorted(texts(desk.page<ClassDetailScreen>(), u"childNameLabel"_s)),
                     (QStringList{u"Anna Rossi"_s, u"Carla Gialli"_s}));
        // Only the newcomer needs resetting, since the refused write left the member in class A.
        m_server->seed(u"children"_s, QJsonArray{QJsonObject{{u"id"_s, u"k_carla"_s},
                                                             {u"school_id"_s, m_school->schoolId},
                                                             {u"assigned_class_id"_s, QJsonValue::Null}}});
    }

    void closingWritesNothing() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        // Snapshot taken before any click and compared whole after the close, so neither the
        // untick nor the tick reached the server.
        const auto before = classesOnServer(*m_server);
        AssignStudentsDialog* sheet = openSheet(desk);
        box(sheet, u"Anna Rossi"_s)->click();
        box(sheet, u"Bruno Rossi"_s)->click();
        // The sheet sits inside a ModalOverlay, whose close button dismisses it without saving.
        ModalOverlay* overlay = ModalOverlay::of(sheet);
        QVERIFY(overlay);
        QTest::mouseClick(overlay->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.window()->findChild<AssignStudentsDialog*>());
        QCOMPARE(classesOnServer(*m_server), before);
    }
};

PIMBROOK_TEST_CLASS(AssignStudentsTest)
#include "test_assign_students.moc"
