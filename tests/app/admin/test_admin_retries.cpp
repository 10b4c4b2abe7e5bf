// The administrator's writes pressed again after the server stopped answering (an office PC that hangs
// and comes back): the lost send was stored when the server woke, and pressing again stores nothing
// twice and reads as saved, with the values of the latest press.

#include "canteen_fixture.h"
#include "frozen_front.h"
#include "screens/admin/calendar_exception_sheet.h"
#include "screens/admin/class_sheet.h"
#include "screens/admin/fees/fee_template_dialog.h"
#include "screens/admin/menu_plan_bottom_sheet.h"
#include "services/providers/signed_in_school.h"
#include "test_registry.h"
#include "utils/clock.h"
#include "utils/run_detached.h"
#include "widgets/error_handler.h"
#include "widgets/progress_button.h"
#include "widgets/text_field.h"

#include <QPointer>

using namespace canteentest;

namespace {

const QDateTime openedAt(QDate(2025, 3, 5), QTime(10, 0));

// A form that makes a new row, as the test drives it: where its text is typed, what it is saved with,
// the table it writes and what it says once saved (none: it only closes).
struct NewRowForm {
    QString table;
    QString filter;                                     // the rows this test writes, by their text
    std::function<QString(const QJsonObject&)> typedIn; // the text as stored
    QString saved;
};

NewRowForm formOf(const QString& kind) {
    const auto column = [](const QString& name) {
        return [name](const QJsonObject& row) { return row.value(name).toString(); };
    };
    if (kind == u"calendar"_s)
        return {u"school_calendar"_s, u"description=like.Prova*"_s, column(u"description"_s),
                u"Eccezione salvata con successo."_s};
    if (kind == u"class"_s) return {u"school_classes"_s, u"name=like.Prova*"_s, column(u"name"_s), {}};
    if (kind == u"template"_s)
        return {u"school_fee_templates"_s, u"name=like.Prova*"_s, column(u"name"_s), {}};
    return {
        u"canteen_menu_plans"_s, u"order=id"_s,
        [](const QJsonObject& row) { return row[u"weekly_schedule"_s][u"1"_s][u"firstCourse"_s].toString(); },
        u"Piano menu salvato con successo!"_s};
}

} // namespace

class AdminRetriesTest : public CanteenScreenTest {
    Q_OBJECT

    // A desk whose requests pass `front`, signed in (its profile read) while the front is awake, on a
    // blank home page.
    std::unique_ptr<testsupport::ScreenHarness> deskThrough(testsupport::FrozenFront& front) {
        auto client = front.client(m_school->admin);
        client->setRequestTimeout(std::chrono::milliseconds(400));
        auto desk = std::make_unique<testsupport::ScreenHarness>(client);
        desk->open({}, u"/home"_s, {u"/home"_s});
        if (!testsupport::await(signedInSchool(desk->container())))
            qFatal("the administrator has no profile");
        return desk;
    }

    QWidget* openForm(const QString& kind, testsupport::ScreenHarness& desk) {
        QWidget* home = desk.page<QWidget>();
        const ScreenContext context = desk.context();
        if (kind == u"calendar"_s)
            runDetached(home, openSheet<CalendarExceptionSheet>(home, context, home,
                                                                std::optional<calendarView::CalendarRun>(),
                                                                std::function<void()>()));
        else if (kind == u"class"_s)
            runDetached(home, openSheet<ClassSheet>(home, context, std::optional<SchoolClass>()));
        else if (kind == u"template"_s)
            runDetached(home, FeeTemplateDialog::open(home, context, std::nullopt));
        else
            runDetached(home, openSheet<MenuPlanBottomSheet>(home, context, std::optional<MenuPlan>()));
        if (kind == u"calendar"_s) return onTop<CalendarExceptionSheet>(desk);
        if (kind == u"class"_s) return onTop<ClassSheet>(desk);
        if (kind == u"template"_s) return onTop<FeeTemplateDialog>(desk);
        return onTop<MenuPlanBottomSheet>(desk);
    }
    static void type(QWidget* form, const QString& text) {
        if (auto* sheet = qobject_cast<CalendarExceptionSheet*>(form))
            sheet->descriptionField()->setText(text);
        if (auto* sheet = qobject_cast<ClassSheet*>(form)) sheet->nameField()->setText(text);
        if (auto* dialog = qobject_cast<FeeTemplateDialog*>(form)) {
            dialog->nameField()->setText(text);
            dialog->amountField()->setText(u"270"_s);
        }
        if (auto* sheet = qobject_cast<MenuPlanBottomSheet*>(form))
            sheet->dishField(0, u"firstCourse"_s)->setText(text);
    }
    static QPushButton* saveButton(QWidget* form) {
        if (auto* sheet = qobject_cast<CalendarExceptionSheet*>(form)) return sheet->saveButton();
        if (auto* sheet = qobject_cast<ClassSheet*>(form)) return sheet->saveButton();
        if (auto* dialog = qobject_cast<FeeTemplateDialog*>(form)) return dialog->saveButton();
        return static_cast<MenuPlanBottomSheet*>(form)->saveButton();
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        for (const QString& table :
             {u"school_calendar"_s, u"school_fee_templates"_s, u"canteen_menu_plans"_s})
            clear(table);
        const QByteArray key = m_server->serviceKey().toUtf8();
        m_server->send("DELETE", u"/rest/v1/school_classes?name=like.Prova*"_s,
                       {{"apikey", key}, {"authorization", "Bearer " + key}});
        Clock::setNow(openedAt);
    }
    void cleanup() { Clock::reset(); }

    // A new row saved while the server hangs: "non risponde", the form open with what was typed; the
    // server wakes and stores it; saved again (as it was, or after the person changed it): the form
    // says it is saved, no conflict nor duplicate, and there is one row, under the first send's id,
    // with the latest values.
    void newRowSavedAgainAfterAGiveUp_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("again"); // typed before the second press
        for (const QString& kind : {u"calendar"_s, u"class"_s, u"template"_s, u"menu plan"_s}) {
            QTest::addRow("%s as it was", qPrintable(kind)) << kind << u"Prova"_s;
            QTest::addRow("%s changed", qPrintable(kind)) << kind << u"Prova di nuovo"_s;
        }
    }
    void newRowSavedAgainAfterAGiveUp() {
        QFETCH(QString, kind);
        QFETCH(QString, again);
        const NewRowForm form = formOf(kind);
        testsupport::FrozenFront front(*m_server);
        const auto desk = deskThrough(front);
        QPointer<QWidget> shown = openForm(kind, *desk);
        QVERIFY(shown);
        type(shown, u"Prova"_s);
        front.freeze();
        QTest::mouseClick(saveButton(shown), Qt::LeftButton);
        QTRY_COMPARE(desk->messages().size(), 1);
        const QString unanswered = desk->messages().first();
        QVERIFY2(unanswered.endsWith(ErrorHandler::serverUnreachableMessage()), qPrintable(unanswered));
        QTRY_VERIFY(saveButton(shown)->isEnabled());

        front.wake();
        QTRY_COMPARE(rowsOf(form.table, form.filter).size(), 1);
        const QString id = rowsOf(form.table, form.filter).first()[u"id"_s].toString();
        Clock::setNow(openedAt.addSecs(40));
        type(shown, again);
        QTest::mouseClick(saveButton(shown), Qt::LeftButton);
        QTRY_VERIFY(!shown);
        QStringList said{unanswered};
        if (!form.saved.isEmpty()) said.append(form.saved);
        QTRY_COMPARE(desk->messages(), said);
        const QJsonArray rows = rowsOf(form.table, form.filter);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first()[u"id"_s].toString(), id);
        QCOMPARE(form.typedIn(rows.first().toObject()), again);
        if (kind == u"calendar"_s) QCOMPARE(id, u"cal_"_s + QString::number(openedAt.toMSecsSinceEpoch()));
        if (kind == u"class"_s) QCOMPARE(id, u"class_"_s + QString::number(openedAt.toMSecsSinceEpoch()));
    }
};

PIMBROOK_TEST_CLASS(AdminRetriesTest)
#include "test_admin_retries.moc"
