// Two people editing the same row at once, each through their own client: a form sends only the columns
// its person changed since it opened, each guarded by its opening value, so the other's save of another
// field stays, and the same field changed by both is refused with the value it holds now.

#include "models/fee_template.h"
#include "models/menu_plan.h"
#include "models/school_calendar_event.h"
#include "services/data/changed_columns_write.h"
#include "services/data/supabase_data_service.h"
#include "services/rules/child_edit.h"
#include "supabase/supabase_client.h"
#include "test_registry.h"
#include "two_clients.h"

#include <QJsonArray>

using namespace testsupport;

// Most slots follow one pattern: both clients sign in on the fixture school, one copy of a row is
// read and its opening captured, the other client writes first, then this client saves from the
// stale opening and the row is read back from the server to see which columns survived.
class FormEditsTest : public TwoClientsTest {
    Q_OBJECT

    // Sofia, of the fixture's parent, with no notes and born on 3 May 2021.
    ChildProfile seedSofia(const QString& id) {
        // The midnight time on the birth date does not matter to the checks, which compare
        // `dateOfBirth.date()` only. The class is set so the seeded row starts assigned to the
        // fixture's first class.
        return seedChildRow(id, {{u"date_of_birth"_s, u"2021-05-03T00:00:00"_s},
                                 {u"allergies_and_notes"_s, u"Nessuna"_s},
                                 {u"assigned_class_id"_s, m_school->classA}});
    }
    // The office's child editor, opened on `opened`, saved with only the birth date or the notes changed.
    QCoro::Task<> officeSaves(const ChildProfile& opened, OpenedColumns opening, std::optional<QDate> birth,
                              std::optional<QString> notes) {
        // Every field but the birth date and the notes is copied from `opened`, so `editedColumns`
        // can find a difference only there. With `notes` unset, `notesForField` turns the stored
        // notes into what the field shows, so the notes compare as untouched and are not sent.
        childEdit::Edit edit{.parentId = opened.parentId,
                             .firstName = opened.childInfo.firstName,
                             .lastName = opened.childInfo.lastName,
                             .pickedBirthDate = birth,
                             .notes =
                                 notes.value_or(childEdit::notesForField(opened.childInfo.allergiesAndNotes)),
                             .requiresTherapy = opened.childInfo.requiresTherapy};
        // Only the columns that `editedColumns` finds changed are written, each guarded by its
        // value in `opening`. A guard that no longer matches the row raises `EditConflictError`
        // out of this task.
        co_await service().updateChildColumns(opened.id, childEdit::editedColumns(opened, edit), opening);
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    // A fresh client is created for every slot and every data row. Signing in is left to each
    // slot, because which side is the office and which the family changes from test to test.
    void init() { newClient(); }
    void cleanup() { dropClients(); }

    // The office opens "Modifica Bambino"; the mother writes an allergy from her form; the office changes
    // only the birth date and saves: the allergy stays.
    void officeDateSaveKeepsTheMothersAllergy() {
        const ChildProfile officeCopy = seedSofia(u"edit_sofia"_s);
        signInAs(m_school->admin);
        otherSignsInAs(m_school->parent);
        // Captured before the mother writes, so it still holds "Nessuna" for the notes.
        const OpenedColumns officeOpening(childEdit::openedColumns(officeCopy));

        // Read after seeding, so the mother's copy equals the office's at this point.
        const ChildProfile motherCopy = ChildProfile::fromJson(row(u"children"_s, u"edit_sofia"_s));
        ChildInfo mother = motherCopy.childInfo;
        mother.allergiesAndNotes = u"Allergia alle arachidi"_s;
        // The family form's opening is `childInfoColumns`, not the editor's `openedColumns`. Only
        // the notes differ, so only `allergies_and_notes` is written, guarded by "Nessuna", which
        // still holds.
        await(other().updateChildInfo(
            motherCopy.id, mother,
            OpenedColumns(SupabaseDataService::childInfoColumns(motherCopy.childInfo))));

        // The notes are left as shown, so only `date_of_birth` is sent. Its guard of 3 May still
        // matches, so the save passes without touching the mother's allergy.
        await(officeSaves(officeCopy, officeOpening, QDate(2021, 6, 10), std::nullopt));
        const ChildProfile stored = ChildProfile::fromJson(row(u"children"_s, u"edit_sofia"_s));
        QCOMPARE(stored.childInfo.allergiesAndNotes, u"Allergia alle arachidi"_s);
        QCOMPARE(stored.childInfo.dateOfBirth.date(), QDate(2021, 6, 10));
    }

    // The mirror: the parent's form is open while the office writes a note; the parent changes only the
    // fiscal code: the office's note stays.
    void parentFiscalCodeSaveKeepsTheOfficesNote() {
        const ChildProfile parentCopy = seedSofia(u"edit_sofia_mirror"_s);
        signInAs(m_school->parent);
        otherSignsInAs(m_school->admin);
        // The parent's form opens on the child-info column set, before the office writes anything.
        const OpenedColumns parentOpening(SupabaseDataService::childInfoColumns(parentCopy.childInfo));

        const ChildProfile officeCopy = ChildProfile::fromJson(row(u"children"_s, parentCopy.id));
        childEdit::Edit office{.parentId = officeCopy.parentId,
                               .firstName = u"Sofia"_s,
                               .lastName = u"Bianchi"_s,
                               .notes = u"Dieta senza glutine"_s};
        // The office's write is guarded by an opening read from the same row, so it passes and
        // changes the notes under the parent's open form.
        await(other().updateChildColumns(officeCopy.id, childEdit::editedColumns(officeCopy, office),
                                         OpenedColumns(childEdit::openedColumns(officeCopy))));

        ChildInfo typed = parentCopy.childInfo;
        typed.fiscalCode = u"BNCSFO21E43H501K"_s;
        // Only `fiscal_code` differs from `parentOpening`, so the notes column is not in the write
        // and the office's "Dieta senza glutine" is left in place.
        await(service().updateChildInfo(parentCopy.id, typed, parentOpening));
        const ChildProfile stored = ChildProfile::fromJson(row(u"children"_s, parentCopy.id));
        QCOMPARE(stored.childInfo.allergiesAndNotes, u"Dieta senza glutine"_s);
        // `fiscalCode` is optional, so the expected value is wrapped to compare.
        QCOMPARE(stored.childInfo.fiscalCode, std::optional<QString>(u"BNCSFO21E43H501K"_s));
    }

    // Both change the notes: the second save writes nothing and says, in Italian, what the notes hold now;
    // saved again, it replaces them knowingly.
    void sameFieldChangedByBothIsAConflict() {
        const ChildProfile officeCopy = seedSofia(u"edit_sofia_both"_s);
        signInAs(m_school->admin);
        otherSignsInAs(m_school->parent);
        const OpenedColumns officeOpening(childEdit::openedColumns(officeCopy));
        // Built from the office's copy, which still equals the stored row, so the mother's guard
        // holds and her write lands.
        ChildInfo mother = officeCopy.childInfo;
        mother.allergiesAndNotes = u"Allergia alle arachidi"_s;
        await(other().updateChildInfo(
            officeCopy.id, mother,
            OpenedColumns(SupabaseDataService::childInfoColumns(officeCopy.childInfo))));

        QString message;
        try {
            // This save sends both the date and the notes. The notes guard, "Nessuna", no longer
            // matches the stored allergy, so the whole save is refused.
            await(officeSaves(officeCopy, officeOpening, QDate(2021, 6, 10), u"Nessuna allergia nota"_s));
        } catch (const EditConflictError& conflict) {
            message = QString::fromUtf8(conflict.what());
            // `current()` names only the column whose guard failed. `date_of_birth` was not
            // changed by anyone else, so it is absent even though it was in the write.
            QCOMPARE(conflict.current().keys(), QStringList{u"allergies_and_notes"_s});
        }
        QVERIFY2(message.contains(u"«Allergie e note» ora è «Allergia alle arachidi»"_s),
                 qPrintable(message));
        QVERIFY(message.contains(u"non sono state salvate"_s));
        QJsonObject stored = row(u"children"_s, officeCopy.id);
        QCOMPARE(stored.value(u"allergies_and_notes"_s).toString(), u"Allergia alle arachidi"_s);
        // The birth date still reads 3 May, which shows the refusal covered the date as well: no
        // part of the save was written.
        QCOMPARE(ChildProfile::fromJson(stored).childInfo.dateOfBirth.date(),
                 QDate(2021, 5, 3)); // nothing written

        await(officeSaves(officeCopy, officeOpening, QDate(2021, 6, 10), u"Nessuna allergia nota"_s));
        stored = row(u"children"_s, officeCopy.id);
        QCOMPARE(stored.value(u"allergies_and_notes"_s).toString(), u"Nessuna allergia nota"_s);
    }

    // A save given up on (no answer in time) that was stored all the same, saved again from the same
    // opening: the columns already holding what it writes are no conflict, so it is saved, and what is
    // left of it is written; a column someone else changed to another value is still one, named alone.
    // The menu's weekly map is compared after a read, the other columns by the write's filters.
    void saveAlreadyStoredIsSaved_data() {
        QTest::addColumn<QString>("meanwhile");
        // Each tag picks what the earlier save managed to store before the retry from `opening`.
        QTest::newRow("the whole save stored") << u"all"_s;
        QTest::newRow("the notes stored, the date not") << u"notes"_s;
        QTest::newRow("the notes stored, the date another's") << u"notes and another date"_s;
        QTest::newRow("a menu's week stored") << u"menu"_s;
    }
    void saveAlreadyStoredIsSaved() {
        QFETCH(QString, meanwhile);
        signInAs(m_school->admin);
        // Both clients are the office, as two windows of the same administrator.
        otherSignsInAs(m_school->admin);
        if (meanwhile == u"menu"_s) {
            const QString id = u"menu_already_stored"_s;
            m_server->seed(u"canteen_menu_plans"_s,
                           QJsonArray{QJsonObject{{u"id"_s, id},
                                                  {u"school_id"_s, m_school->schoolId},
                                                  {u"valid_from"_s, u"2026-09-01"_s},
                                                  {u"valid_until"_s, u"2026-12-31"_s},
                                                  {u"weekly_schedule"_s, QJsonObject()}}});
            const MenuPlan copy = MenuPlan::fromJson(row(u"canteen_menu_plans"_s, id));
            const OpenedColumns opening(copy.toJson());
            MenuPlan planned = copy;
            planned.weeklySchedule[u"1"_s].firstCourse = u"Pasta al pomodoro"_s;
            // The other client stores exactly the week this save will write, standing in for the
            // save that was given up on.
            await(other().updateMenuPlan(planned, OpenedColumns(copy.toJson())));
            // The stored week already equals the one being written. The week is compared after a
            // read rather than by a filter, so this is no conflict.
            await(service().updateMenuPlan(planned, opening));
            QCOMPARE(opening.values().value(u"weekly_schedule"_s),
                     planned.toJson().value(u"weekly_schedule"_s));
            return;
        }
        // For example, "notes and another date" becomes "already_notes_and_another_date", giving
        // each row its own child. `QString(meanwhile)` makes a copy, because `replace` changes the
        // string it is called on.
        const ChildProfile copy = seedSofia(u"already_"_s + QString(meanwhile).replace(u' ', u'_'));
        const OpenedColumns opening(childEdit::openedColumns(copy));
        const QString notes = u"Nessuna allergia nota"_s;
        // The earlier save uses a separate `OpenedColumns` with equal values, so `opening` keeps
        // the values the form opened with. "all" stores both the date and the notes; the other
        // rows store the notes only.
        if (meanwhile == u"all"_s)
            await(
                officeSaves(copy, OpenedColumns(childEdit::openedColumns(copy)), QDate(2021, 6, 10), notes));
        else
            await(officeSaves(copy, OpenedColumns(childEdit::openedColumns(copy)), std::nullopt, notes));
        if (meanwhile == u"notes and another date"_s)
            await(other().updateChildColumns(copy.id, {{u"date_of_birth"_s, u"2021-07-01T00:00:00"_s}},
                                             OpenedColumns(childEdit::openedColumns(copy))));

        std::optional<QJsonObject> conflict;
        try {
            // Same opening and same values as the earlier save. Columns already holding these
            // values are not counted as conflicts.
            await(officeSaves(copy, opening, QDate(2021, 6, 10), notes));
        } catch (const EditConflictError& error) {
            // The conflict is kept rather than failing the test, so both outcomes are checked
            // below.
            conflict = error.current();
        }
        const ChildProfile stored = ChildProfile::fromJson(row(u"children"_s, copy.id));
        // The notes were stored by the earlier save in every row, so they match whether or not the
        // retry is refused.
        QCOMPARE(stored.childInfo.allergiesAndNotes, notes);
        if (meanwhile == u"notes and another date"_s) {
            QVERIFY(conflict);
            // Only the date is named. The notes already equal what the retry writes, so they are
            // not part of the conflict.
            QCOMPARE(conflict->keys(), QStringList{u"date_of_birth"_s});
            QCOMPARE(stored.childInfo.dateOfBirth.date(), QDate(2021, 7, 1));
        } else {
            QVERIFY(!conflict);
            QCOMPARE(stored.childInfo.dateOfBirth.date(), QDate(2021, 6, 10));
        }
    }

    // Every edit form: another person changes other columns of the form meanwhile; the form's save
    // with one field changed writes that column alone (the others keep the other person's values), and an
    // unchanged form sends nothing.
    void oneFieldChangedSendsOneColumn_data() {
        QTest::addColumn<QString>("form");
        // Nine forms, one data row each. The tag selects the branch below.
        for (const QString& form :
             {u"child editor"_s, u"child form"_s, u"billing"_s, u"profile"_s, u"class"_s, u"school profile"_s,
              u"fee template"_s, u"menu"_s, u"calendar"_s})
            QTest::newRow(qPrintable(form)) << form;
    }
    void oneFieldChangedSendsOneColumn() {
        QFETCH(QString, form);
        // A family's billing and profile are its own (two windows of the parent); the rest the office's.
        const bool family = form == u"billing"_s || form == u"profile"_s;
        signInAs(family ? m_school->parent : m_school->admin);
        otherSignsInAs(family ? m_school->parent : m_school->admin);
        const SupabaseDataService mine = service();
        const SupabaseDataService theirs = other();
        if (form == u"child editor"_s || form == u"child form"_s) {
            // For example, "child form" becomes the id "one_column_child_form".
            const ChildProfile copy = seedSofia(u"one_column_"_s + QString(form).replace(u' ', u'_'));
            // Meanwhile: every other column of both child forms.
            await(theirs.updateChildColumns(copy.id, {{u"last_name"_s, u"Rossi"_s},
                                                      {u"allergies_and_notes"_s, u"Lattosio"_s},
                                                      {u"fiscal_code"_s, u"RSSSFO21E43H501K"_s},
                                                      {u"requires_therapy"_s, true}}));
            if (form == u"child editor"_s) {
                // `requiresTherapy` false differs from the `true` written meanwhile, yet the check
                // at 543 still reads true. So false matched the opened copy and was not sent, and
                // the first name is the only change.
                childEdit::Edit edit{.parentId = copy.parentId,
                                     .firstName = u"Sofia Maria"_s,
                                     .lastName = copy.childInfo.lastName,
                                     .notes = childEdit::notesForField(copy.childInfo.allergiesAndNotes),
                                     .requiresTherapy = false};
                await(mine.updateChildColumns(copy.id, childEdit::editedColumns(copy, edit),
                                              OpenedColumns(childEdit::openedColumns(copy))));
            } else {
                // The family form is copied from the opened child info with only the first name
                // changed.
                ChildInfo typed = copy.childInfo;
                typed.firstName = u"Sofia Maria"_s;
                await(mine.updateChildInfo(
                    copy.id, typed, OpenedColumns(SupabaseDataService::childInfoColumns(copy.childInfo))));
            }
            const ChildProfile stored = ChildProfile::fromJson(row(u"children"_s, copy.id));
            QCOMPARE(stored.childInfo.firstName, u"Sofia Maria"_s);
            QCOMPARE(stored.childInfo.lastName, u"Rossi"_s);
            QCOMPARE(stored.childInfo.allergiesAndNotes, u"Lattosio"_s);
            QCOMPARE(stored.childInfo.fiscalCode, std::optional<QString>(u"RSSSFO21E43H501K"_s));
            QCOMPARE(stored.childInfo.requiresTherapy, true);
        } else if (form == u"billing"_s || form == u"profile"_s) {
            const AppUser copy = await(mine.getProfile(m_school->parent.id));
            // Meanwhile: every billing column but the PEC.
            BillingDetails theirEdit{.billingName = u"Elena Galli"_s,
                                     .fiscalCode = u"GLLLNE80A41H501U"_s,
                                     .vatNumber = u"01234567890"_s,
                                     .address = u"Via Roma 1"_s,
                                     .sdiCode = u"ABC1234"_s,
                                     .pec = BillingDetails::of(copy).pec};
            await(theirs.updateBillingDetails(
                copy.id, theirEdit,
                OpenedColumns(SupabaseDataService::billingColumns(BillingDetails::of(copy)))));
            if (form == u"billing"_s) {
                BillingDetails typed = BillingDetails::of(copy);
                typed.pec = u"galli@pec.it"_s;
                // The opening comes from the stale profile, so only `pec` differs and is sent.
                await(mine.updateBillingDetails(
                    copy.id, typed,
                    OpenedColumns(SupabaseDataService::billingColumns(BillingDetails::of(copy)))));
            } else {
                UserProfileUpdate typed = UserProfileUpdate::of(copy);
                typed.phoneNumber = u"3331112223"_s;
                // The profile form has its own column set, `profileColumns`. Only the phone number
                // differs from it, so only that column is sent.
                await(mine.updateUserProfile(
                    typed, OpenedColumns(SupabaseDataService::profileColumns(UserProfileUpdate::of(copy)))));
            }
            const QJsonObject stored = row(u"profiles"_s, copy.id);
            // The other window's address and fiscal code survive either save, since neither form
            // sent them.
            QCOMPARE(stored.value(u"address"_s).toString(), u"Via Roma 1"_s);
            QCOMPARE(stored.value(u"fiscal_code"_s).toString(), u"GLLLNE80A41H501U"_s);
            if (form == u"billing"_s) QCOMPARE(stored.value(u"pec"_s).toString(), u"galli@pec.it"_s);
            if (form == u"profile"_s) QCOMPARE(stored.value(u"phone_number"_s).toString(), u"3331112223"_s);
        } else if (form == u"class"_s) {
            QList<SchoolClass> classes = await(mine.getClasses(m_school->schoolId));
            const SchoolClass copy = classes.first();
            SchoolClass recoloured = copy;
            // The other window changes only the colour. This client's rename must leave it in
            // place.
            recoloured.color = QColor::fromRgba(0xFFE91E63);
            await(theirs.updateClass(recoloured, OpenedColumns(copy.toUpdateJson())));
            SchoolClass renamed = copy;
            renamed.name = u"Coccinelle"_s;
            await(mine.updateClass(renamed, OpenedColumns(copy.toUpdateJson())));
            const QJsonObject stored = row(u"school_classes"_s, copy.id);
            QCOMPARE(stored.value(u"name"_s).toString(), u"Coccinelle"_s);
            QCOMPARE(SchoolClass::fromJson(stored).color, QColor::fromRgba(0xFFE91E63));
        } else if (form == u"fee template"_s) {
            const QString id = u"template_one_column"_s;
            m_server->seed(u"school_fee_templates"_s,
                           QJsonArray{QJsonObject{{u"id"_s, id},
                                                  {u"school_id"_s, m_school->schoolId},
                                                  {u"name"_s, u"Retta mensile"_s},
                                                  {u"amount"_s, 250},
                                                  {u"description"_s, u"Retta"_s}}});
            const FeeTemplate copy = FeeTemplate::fromJson(row(u"school_fee_templates"_s, id));
            FeeTemplate repriced = copy;
            // The amount goes from 250 to 270. It is read back as a floating value, hence 270.0
            // below.
            repriced.amount = 270;
            await(theirs.updateFeeTemplate(repriced, OpenedColumns(copy.toJson())));
            FeeTemplate renamed = copy;
            renamed.name = u"Retta mensile 2026"_s;
            await(mine.updateFeeTemplate(renamed, OpenedColumns(copy.toJson())));
            const FeeTemplate stored = FeeTemplate::fromJson(row(u"school_fee_templates"_s, id));
            QCOMPARE(stored.name, u"Retta mensile 2026"_s);
            QCOMPARE(stored.amount, 270.0);
        } else if (form == u"menu"_s) {
            const QString id = u"menu_one_column"_s;
            m_server->seed(
                u"canteen_menu_plans"_s,
                QJsonArray{QJsonObject{{u"id"_s, id},
                                       {u"school_id"_s, m_school->schoolId},
                                       {u"valid_from"_s, u"2026-09-01"_s},
                                       {u"valid_until"_s, u"2026-12-31"_s},
                                       // Stored as another client wrote it: only some keys.
                                       {u"weekly_schedule"_s,
                                        QJsonObject{{u"1"_s, QJsonObject{{u"breakfast"_s, u"Latte"_s}}}}}}});
            const MenuPlan copy = MenuPlan::fromJson(row(u"canteen_menu_plans"_s, id));
            MenuPlan planned = copy;
            planned.weeklySchedule[u"1"_s].firstCourse = u"Pasta al pomodoro"_s;
            // The other window adds a first course to day 1. This client then changes only
            // `validUntil`, so the week column is not in its write.
            await(theirs.updateMenuPlan(planned, OpenedColumns(copy.toJson())));
            MenuPlan longer = copy;
            longer.validUntil = QDate(2027, 1, 31);
            await(mine.updateMenuPlan(longer, OpenedColumns(copy.toJson())));
            const MenuPlan stored = MenuPlan::fromJson(row(u"canteen_menu_plans"_s, id));
            QCOMPARE(stored.validUntil, QDate(2027, 1, 31));
            QCOMPARE(stored.weeklySchedule.value(u"1"_s).firstCourse, u"Pasta al pomodoro"_s);
            // The breakfast seeded at the start is kept alongside the first course added
            // meanwhile.
            QCOMPARE(stored.weeklySchedule.value(u"1"_s).breakfast, u"Latte"_s);
        } else if (form == u"calendar"_s) {
            const QString id = u"calendar_one_column"_s;
            m_server->seed(u"school_calendar"_s,
                           QJsonArray{QJsonObject{{u"id"_s, id},
                                                  {u"school_id"_s, m_school->schoolId},
                                                  {u"date"_s, u"2026-12-23"_s},
                                                  {u"type"_s, storedName(CalendarEventType::specialEvent)},
                                                  {u"description"_s, u"Recita di Natale"_s}}});
            const SchoolCalendarEvent copy = SchoolCalendarEvent::fromJson(row(u"school_calendar"_s, id));
            SchoolCalendarEvent offsite = copy;
            offsite.isOffsite = true;
            // The other window marks the event offsite. This client then changes only the
            // description.
            await(theirs.updateCalendarEvent(offsite, OpenedColumns(copy.toJson())));
            SchoolCalendarEvent described = copy;
            described.description = u"Recita di Natale in palestra"_s;
            await(mine.updateCalendarEvent(described, OpenedColumns(copy.toJson())));
            const SchoolCalendarEvent stored = SchoolCalendarEvent::fromJson(row(u"school_calendar"_s, id));
            QCOMPARE(stored.description, u"Recita di Natale in palestra"_s);
            QCOMPARE(stored.isOffsite, true);
            // The seed has no end date, and neither save adds one.
            QVERIFY(!stored.endDate);
        } else {
            const SchoolTenant copy = await(mine.getSchoolTenant(m_school->schoolId));
            SchoolTenant theirEdit = copy;
            theirEdit.phone = u"0612345678"_s;
            // The logo URL is passed unchanged, so only the profile columns from `profileUpdate`
            // take part in the guard.
            await(theirs.saveSchoolProfile(m_school->schoolId, theirEdit, copy.logoUrl, std::nullopt,
                                           OpenedColumns(copy.profileUpdate(copy.logoUrl))));
            SchoolTenant mineEdit = copy;
            mineEdit.name = u"Scuola dei Girasoli"_s;
            // Both saves are guarded by the same stale opening. Only the name differs in this one,
            // so the phone set by the other window stays.
            await(mine.saveSchoolProfile(m_school->schoolId, mineEdit, copy.logoUrl, std::nullopt,
                                         OpenedColumns(copy.profileUpdate(copy.logoUrl))));
            const SchoolTenant stored = await(mine.getSchoolTenant(m_school->schoolId));
            // The tenant's name and phone are optional, so the expected values are wrapped to
            // compare.
            QCOMPARE(stored.name, std::optional<QString>(u"Scuola dei Girasoli"_s));
            QCOMPARE(stored.phone, std::optional<QString>(u"0612345678"_s));
        }
    }
};

PIMBROOK_TEST_CLASS(FormEditsTest)
#include "test_form_edits.moc"
