// Two people on the same row, each through their own client, with the values that used to slip past the
// compare-and-set: a note that starts with a date, notes stored empty in another spelling, a sheet saved
// again after a conflict, a menu changed on different days, a very long note, a row deleted meanwhile.

#include "models/menu_plan.h"
#include "models/school_calendar_event.h"
#include "services/data/changed_columns_write.h"
#include "services/data/supabase_data_service.h"
#include "services/rules/child_edit.h"
#include "services/rules/child_enrollment.h"
#include "test_registry.h"
#include "two_clients.h"

#include <QJsonArray>

using namespace testsupport;

class FormEditValuesTest : public TwoClientsTest {
    Q_OBJECT

    ChildProfile seedChild(const QString& id, const QJsonValue& notes) {
        return seedChildRow(id, {{u"allergies_and_notes"_s, notes}});
    }
    // The office's child editor as it opens on `child`.
    static OpenedColumns editorOpening(const ChildProfile& child) {
        return OpenedColumns(childEdit::openedColumns(child), childEdit::untouchedColumns(child));
    }
    // The office's editor saved with `notes` in the notes field and `lastName` as surname.
    QCoro::Task<> officeSaves(const ChildProfile& opened, OpenedColumns opening, QString notes,
                              QString lastName = {}) {
        const childEdit::Edit edit{.parentId = opened.parentId,
                                   .firstName = opened.childInfo.firstName,
                                   .lastName = lastName.isEmpty() ? opened.childInfo.lastName : lastName,
                                   .notes = notes,
                                   .requiresTherapy = opened.childInfo.requiresTherapy};
        co_await service().updateChildColumns(opened.id, childEdit::editedColumns(opened, edit), opening);
    }
    // The mother's form: `notes` written over what it opened with.
    void motherWrites(const QString& childId, const QString& notes) {
        const ChildProfile copy = ChildProfile::fromJson(row(u"children"_s, childId));
        ChildInfo info = copy.childInfo;
        info.allergiesAndNotes = notes;
        await(other().updateChildInfo(childId, info,
                                      OpenedColumns(SupabaseDataService::childInfoColumns(copy.childInfo))));
    }
    QString notesOf(const QString& childId) {
        return row(u"children"_s, childId).value(u"allergies_and_notes"_s).toString();
    }
    void seedMenu(const QString& id, const QJsonObject& week) {
        m_server->seed(u"canteen_menu_plans"_s, QJsonArray{QJsonObject{{u"id"_s, id},
                                                                       {u"school_id"_s, m_school->schoolId},
                                                                       {u"valid_from"_s, u"2026-09-01"_s},
                                                                       {u"valid_until"_s, u"2026-12-31"_s},
                                                                       {u"weekly_schedule"_s, week}}});
    }
    MenuPlan menu(const QString& id) { return MenuPlan::fromJson(row(u"canteen_menu_plans"_s, id)); }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        newClient();
        signInAs(m_school->admin);
    }
    void cleanup() { dropClients(); }

    // A note that starts with a date is a text: extending it is a change, and the mother's extension made
    // meanwhile is a conflict, not "the same day".
    void dateLedNote() {
        const QString note = u"2024-03-12 reazione al kiwi"_s;
        const ChildProfile sofia = seedChild(u"dated_note"_s, note);
        otherSignsInAs(m_school->parent);
        const OpenedColumns opening = editorOpening(sofia);
        await(officeSaves(sofia, opening, note + u" e alle fragole: niente frutta rossa"_s));
        QCOMPARE(notesOf(sofia.id), note + u" e alle fragole: niente frutta rossa"_s);

        const ChildProfile reopened = ChildProfile::fromJson(row(u"children"_s, sofia.id));
        const OpenedColumns again = editorOpening(reopened);
        const QString mothers =
            reopened.childInfo.allergiesAndNotes + u"; anche fragole e pesche (shock anafilattico)"_s;
        motherWrites(sofia.id, mothers);
        QVERIFY_THROWS_EXCEPTION(EditConflictError,
                                 await(officeSaves(reopened, again, u"2024-03-13 reazione al kiwi"_s)));
        QCOMPARE(notesOf(sofia.id), mothers);
        // Saved again as told: replaced knowingly.
        await(officeSaves(reopened, again, u"2024-03-13 reazione al kiwi"_s));
        QCOMPARE(notesOf(sofia.id), u"2024-03-13 reazione al kiwi"_s);
    }

    // Notes stored empty in any spelling, shown as an empty field and left so, are never sent: a surname
    // change keeps the note the mother writes meanwhile, in the office's editor and in the family's form.
    void untouchedEmptyNotesAreNotSent_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QJsonValue>("stored");
        for (const QString& form : {u"editor"_s, u"family"_s}) {
            QTest::newRow(qPrintable(form + u", none"_s)) << form << QJsonValue(QJsonValue::Null);
            QTest::newRow(qPrintable(form + u", empty"_s)) << form << QJsonValue(u""_s);
            QTest::newRow(qPrintable(form + u", Nessuna"_s)) << form << QJsonValue(u"Nessuna"_s);
        }
    }
    void untouchedEmptyNotesAreNotSent() {
        QFETCH(QString, form);
        QFETCH(QJsonValue, stored);
        const QString id =
            u"empty_note_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u',');
        const ChildProfile sofia = seedChild(id, stored);
        const bool family = form == u"family"_s;
        if (family) signInAs(m_school->parent);
        otherSignsInAs(family ? m_school->admin : m_school->parent);
        const ChildInfo& info = sofia.childInfo;
        const OpenedColumns familyOpening(
            SupabaseDataService::childInfoColumns(info),
            SupabaseDataService::childInfoColumns(enrollment::childInfo(info, enrollment::shown(info))));
        const OpenedColumns opening = family ? familyOpening : editorOpening(sofia);

        motherWrites(id, u"Celiachia: dieta senza glutine"_s);
        if (family) {
            enrollment::Typed typed = enrollment::shown(info);
            typed.lastName = u"Rossi"_s;
            await(service().updateChildInfo(id, enrollment::childInfo(info, typed), opening));
        } else {
            await(officeSaves(sofia, opening, QString(), u"Rossi"_s));
        }
        QCOMPARE(notesOf(id), u"Celiachia: dieta senza glutine"_s);
        QCOMPARE(row(u"children"_s, id).value(u"last_name"_s).toString(), u"Rossi"_s);
    }

    // A field the person blanks stores "Nessuna".
    void blankedNotesStoreNessuna() {
        const ChildProfile sofia = seedChild(u"blanked_note"_s, u"Kiwi"_s);
        await(officeSaves(sofia, editorOpening(sofia), u"  "_s));
        QCOMPARE(notesOf(sofia.id), u"Nessuna"_s);
    }

    // The mother wrote the same note as the office and changed the surname meanwhile: the office's save
    // is refused for the surname only. The office then empties the notes and saves its surname again:
    // both are stored (the note held already counts as written, not as left as it was shown).
    void notesEmptiedAfterAConflictAreSaved() {
        const ChildProfile sofia = seedChild(u"held_note"_s, QJsonValue(QJsonValue::Null));
        otherSignsInAs(m_school->parent);
        const OpenedColumns opening = editorOpening(sofia);
        motherWrites(sofia.id, u"Kiwi"_s);
        QJsonObject renamed = row(u"children"_s, sofia.id);
        renamed.insert(u"last_name"_s, u"Verdi"_s);
        m_server->seed(u"children"_s, QJsonArray{renamed});
        try {
            await(officeSaves(sofia, opening, u"Kiwi"_s, u"Rossi"_s));
            QFAIL("the surname changed meanwhile is no conflict");
        } catch (const EditConflictError& conflict) {
            QCOMPARE(conflict.current().keys(), QStringList{u"last_name"_s});
        }
        await(officeSaves(sofia, opening, QString(), u"Rossi"_s));
        QCOMPARE(notesOf(sofia.id), u"Nessuna"_s);
        QCOMPARE(row(u"children"_s, sofia.id).value(u"last_name"_s).toString(), u"Rossi"_s);
    }

    // A sheet keeps its opening for its whole life: after a conflict, the second press of the same sheet
    // saves (the class, the menu plan and the calendar exception).
    void sheetSavesOnTheSecondPress_data() {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("class") << u"class"_s;
        QTest::newRow("menu") << u"menu"_s;
        QTest::newRow("calendar") << u"calendar"_s;
    }
    void sheetSavesOnTheSecondPress() {
        QFETCH(QString, sheet);
        otherSignsInAs(m_school->admin);
        const SupabaseDataService mine = service();
        const SupabaseDataService theirs = other();
        std::function<QCoro::Task<>()> press;
        std::function<void()> checkSaved;
        if (sheet == u"class"_s) {
            const SchoolClass copy = await(mine.getClasses(m_school->schoolId)).first();
            const OpenedColumns opening(copy.toUpdateJson());
            SchoolClass theirEdit = copy;
            theirEdit.name = u"Tulipani"_s;
            await(theirs.updateClass(theirEdit, OpenedColumns(copy.toUpdateJson())));
            SchoolClass mineEdit = copy;
            mineEdit.name = u"Margherite"_s;
            press = [mine, mineEdit, opening] { return mine.updateClass(mineEdit, opening); };
            checkSaved = [this, copy] {
                QCOMPARE(row(u"school_classes"_s, copy.id).value(u"name"_s).toString(), u"Margherite"_s);
            };
        } else if (sheet == u"menu"_s) {
            seedMenu(u"menu_twice"_s, {{u"1"_s, QJsonObject{{u"breakfast"_s, u"Latte"_s}}}});
            const MenuPlan copy = menu(u"menu_twice"_s);
            const OpenedColumns opening(copy.toJson());
            MenuPlan theirEdit = copy;
            theirEdit.weeklySchedule[u"1"_s].breakfast = u"Tè"_s;
            await(theirs.updateMenuPlan(theirEdit, OpenedColumns(copy.toJson())));
            MenuPlan mineEdit = copy;
            mineEdit.weeklySchedule[u"1"_s].breakfast = u"Yogurt"_s;
            press = [mine, mineEdit, opening] { return mine.updateMenuPlan(mineEdit, opening); };
            checkSaved = [this] {
                QCOMPARE(menu(u"menu_twice"_s).weeklySchedule.value(u"1"_s).breakfast, u"Yogurt"_s);
            };
        } else {
            m_server->seed(u"school_calendar"_s,
                           QJsonArray{QJsonObject{{u"id"_s, u"calendar_twice"_s},
                                                  {u"school_id"_s, m_school->schoolId},
                                                  {u"date"_s, u"2026-12-23"_s},
                                                  {u"type"_s, u"earlyDismissal"_s},
                                                  {u"end_time"_s, u"11:30:00"_s},
                                                  {u"description"_s, u"Uscita anticipata"_s}}});
            const SchoolCalendarEvent copy =
                SchoolCalendarEvent::fromJson(row(u"school_calendar"_s, u"calendar_twice"_s));
            const OpenedColumns opening(copy.toJson());
            SchoolCalendarEvent theirEdit = copy;
            theirEdit.endTime = QTime(12, 0);
            await(theirs.updateCalendarEvent(theirEdit, OpenedColumns(copy.toJson())));
            SchoolCalendarEvent mineEdit = copy;
            mineEdit.endTime = QTime(13, 15);
            press = [mine, mineEdit, opening] { return mine.updateCalendarEvent(mineEdit, opening); };
            checkSaved = [this] {
                QCOMPARE(
                    row(u"school_calendar"_s, u"calendar_twice"_s).value(u"end_time"_s).toString().left(5),
                    u"13:15"_s);
            };
        }
        QString message;
        try {
            await(press());
        } catch (const EditConflictError& conflict) {
            message = QString::fromUtf8(conflict.what());
        }
        QVERIFY2(!message.isEmpty(), "the first press is a conflict");
        // Times as the page shows them.
        if (sheet == u"calendar"_s) QVERIFY2(message.contains(u"ora è 12:00"_s), qPrintable(message));
        await(press());
        checkSaved();
    }

    // A menu plan changes by day: two administrators on different days both keep theirs; on the same day
    // the second hears which day and what it holds now.
    void menuPlanChangesByDay() {
        seedMenu(u"menu_days"_s, {{u"1"_s, QJsonObject{{u"breakfast"_s, u"Latte"_s}}},
                                  {u"2"_s, QJsonObject{{u"breakfast"_s, u"Tè"_s}}}});
        otherSignsInAs(m_school->admin);
        const MenuPlan copy = menu(u"menu_days"_s);
        MenuPlan monday = copy;
        monday.weeklySchedule[u"1"_s].firstCourse = u"Pasta al pomodoro"_s;
        await(other().updateMenuPlan(monday, OpenedColumns(copy.toJson())));

        const OpenedColumns opening(copy.toJson());
        MenuPlan tuesday = copy;
        tuesday.weeklySchedule[u"2"_s].firstCourse = u"Risotto"_s;
        await(service().updateMenuPlan(tuesday, opening));
        MenuPlan stored = menu(u"menu_days"_s);
        QCOMPARE(stored.weeklySchedule.value(u"1"_s).firstCourse, u"Pasta al pomodoro"_s);
        QCOMPARE(stored.weeklySchedule.value(u"2"_s).firstCourse, u"Risotto"_s);

        // The same sheet, still open, now changes Monday, which the other changed meanwhile.
        MenuPlan sameDay = tuesday;
        sameDay.weeklySchedule[u"1"_s].firstCourse = u"Minestrone"_s;
        QString message;
        try {
            await(service().updateMenuPlan(sameDay, opening));
        } catch (const EditConflictError& conflict) {
            message = QString::fromUtf8(conflict.what());
        }
        QVERIFY2(message.contains(u"«Lunedì» ora è: Colazione «Latte», Primo Piatto «Pasta al pomodoro»"_s),
                 qPrintable(message));
        QCOMPARE(menu(u"menu_days"_s).weeklySchedule.value(u"1"_s).firstCourse, u"Pasta al pomodoro"_s);
        await(service().updateMenuPlan(sameDay, opening));
        stored = menu(u"menu_days"_s);
        QCOMPARE(stored.weeklySchedule.value(u"1"_s).firstCourse, u"Minestrone"_s);
        QCOMPARE(stored.weeklySchedule.value(u"2"_s).firstCourse, u"Risotto"_s);
    }

    // The guard does not depend on the value's length: a very long note is edited twice like a short one,
    // and a change made to it meanwhile is still a conflict.
    void longNoteEditsTwice_data() {
        QTest::addColumn<QString>("note");
        QTest::newRow("20,000 characters") << QString(20000, u'a');
        QTest::newRow("3,000 Arabic characters") << QString(3000, QChar(0x0639));
    }
    void longNoteEditsTwice() {
        QFETCH(QString, note);
        const QString id = u"long_note_"_s + QString::number(note.size());
        const ChildProfile sofia = seedChild(id, QJsonValue(QJsonValue::Null));
        const OpenedColumns opening = editorOpening(sofia);
        await(officeSaves(sofia, opening, note));
        await(officeSaves(sofia, opening, note + u" (1)"_s));
        await(officeSaves(sofia, opening, note + u" (2)"_s));
        QCOMPARE(notesOf(id), note + u" (2)"_s);

        otherSignsInAs(m_school->parent);
        motherWrites(id, note + u" e fragole"_s);
        QVERIFY_THROWS_EXCEPTION(EditConflictError, await(officeSaves(sofia, opening, note + u" (3)"_s)));
        QCOMPARE(notesOf(id), note + u" e fragole"_s);
    }

    // A plan deleted meanwhile: the sheet's update says so once and marks the row gone, so the sheet can
    // save what is typed as a new plan.
    void deletedPlanIsGoneOnce() {
        seedMenu(u"menu_gone"_s, {{u"1"_s, QJsonObject{{u"breakfast"_s, u"Latte"_s}}}});
        otherSignsInAs(m_school->admin);
        const MenuPlan copy = menu(u"menu_gone"_s);
        await(other().deleteMenuPlan(copy.id));
        MenuPlan edited = copy;
        edited.weeklySchedule[u"1"_s].breakfast = u"Yogurt"_s;
        auto gone = std::make_shared<bool>(false);
        QVERIFY_THROWS_EXCEPTION(
            RowGoneError, await(updateOrOffer(service().updateMenuPlan(edited, OpenedColumns(copy.toJson())),
                                              gone, u"salvalo come nuovo"_s)));
        QVERIFY(*gone);
    }
};

PIMBROOK_TEST_CLASS(FormEditValuesTest)
#include "test_form_edit_values.moc"
