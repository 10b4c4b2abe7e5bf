// Two people writing at once, each through their own client on the in-process server: a stale copy saved
// undoes nothing of the other's change; a write decided on a read holds its condition when it lands; and a
// write that matched no row says so instead of passing as done.

#include "services/data/family_members.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/rules/child_edit.h"
#include "supabase/supabase_client.h"
#include "test_registry.h"
#include "two_clients.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <algorithm>
#include <functional>

using namespace testsupport;

class WriteRacesTest : public TwoClientsTest {
    Q_OBJECT

    QStringList texts(const QJsonValue& list) {
        QStringList out;
        for (const auto& item : list.toArray())
            out.append(item.toString());
        return out;
    }
    void serviceDelete(const QString& table, const QString& query) {
        const QByteArray key = m_server->serviceKey().toUtf8();
        m_server->send("DELETE", u"/rest/v1/%1?%2"_s.arg(table, query),
                       {{"apikey", key}, {"authorization", "Bearer " + key}});
    }
    void seedChild(const QString& id, const QStringList& guardians) {
        seedChildRow(id, {{u"first_name"_s, u"Lia"_s},
                          {u"last_name"_s, u"Verdi"_s},
                          {u"assigned_class_id"_s, m_school->classA},
                          {u"guardian_ids"_s, QJsonArray::fromStringList(guardians)}});
    }
    ChildProfile childRecord(const QString& id) { return ChildProfile::fromJson(row(u"children"_s, id)); }
    // Anna's lunch of `day`, booked the evening of 8 March 2026.
    LunchBooking annasLunch(const QString& id, QDate day, std::optional<QString> notes = std::nullopt) {
        LunchBooking booking;
        booking.id = id;
        booking.childId = m_school->anna;
        booking.date = QDateTime(day, QTime(0, 0));
        booking.bookedAt = QDateTime(QDate(2026, 3, 8), QTime(18, 0));
        booking.notes = std::move(notes);
        return booking;
    }
    QList<SchoolFee> monthFees(int children) {
        QList<SchoolFee> fees;
        for (int i = 0; i < children; ++i) {
            SchoolFee fee;
            fee.id = u"race_fee_%1"_s.arg(i);
            fee.childId = i % 2 ? m_school->anna : m_school->bruno;
            fee.description = u"Retta Aprile %1"_s.arg(i / 2);
            fee.iban = u"IT60X0542811101000000123456"_s;
            fee.amount = 270;
            fee.dueDate = QDateTime(QDate(2026, 4, 5 + i), QTime(0, 0));
            fees.append(fee);
        }
        return fees;
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() { newClient(); }
    void cleanup() { dropClients(); }

    // ---- A stale copy written back ----

    // The editor's copy was taken before the other administrator moved the child, gave it a photo and the
    // mother linked a guardian: its save keeps all three and writes its own fields.
    void childEditorKeepsOthersChanges_data() {
        QTest::addColumn<bool>("touchClass");
        QTest::newRow("class chips untouched") << false;
        QTest::newRow("class chosen in the editor") << true;
    }
    void childEditorKeepsOthersChanges() {
        QFETCH(bool, touchClass);
        seedChild(u"race_lia"_s, {m_school->parent.id});
        const ChildProfile copy = childRecord(u"race_lia"_s);
        signInAs(m_school->admin);
        otherSignsInAs(m_school->admin);
        await(other().updateChildClass(u"race_lia"_s, m_school->classB));
        await(other().updateChildColumns(u"race_lia"_s, {{u"profile_photo_path"_s, u"lia.jpg"_s}}));
        await(other().changeChildGuardian(u"race_lia"_s, m_school->delegate.id, true));

        childEdit::Edit edit{.parentId = m_school->parent.id,
                             .firstName = u" Lia Maria "_s,
                             .lastName = u"Verdi"_s,
                             .notes = u"Nocciole"_s,
                             .requiresTherapy = true};
        edit.classChoice = {.touched = touchClass, .selectedId = m_school->classA};
        await(service().updateChildColumns(copy.id, childEdit::editedColumns(copy, edit)));

        const ChildProfile stored = childRecord(u"race_lia"_s);
        QCOMPARE(stored.childInfo.firstName, u"Lia Maria"_s);
        QCOMPARE(stored.childInfo.allergiesAndNotes, u"Nocciole"_s);
        QCOMPARE(stored.childInfo.requiresTherapy, true);
        QCOMPARE(stored.childInfo.profilePhotoPath, std::optional<QString>(u"lia.jpg"_s));
        QCOMPARE(stored.guardianIds, (QStringList{m_school->parent.id, m_school->delegate.id}));
        QCOMPARE(stored.assignedClassId,
                 std::optional<QString>(touchClass ? m_school->classA : m_school->classB));
    }

    // "Associa a Famiglia", the family sheets and the photo append each change one item of a list that
    // another person changed since the page read it: both changes are there afterwards.
    void listItemsChangeOnTheCurrentValue_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("Associa a Famiglia") << u"assign"_s;
        QTest::newRow("family sheet adds a delegate") << u"familyAdd"_s;
        QTest::newRow("family sheet removes a delegate") << u"familyRemove"_s;
    }
    void listItemsChangeOnTheCurrentValue() {
        QFETCH(QString, kind);
        const SeededUser grandma =
            m_server->createUser(m_school->schoolId, u"DELEGATE"_s, u"nonna.%1@verdi.it"_s.arg(kind));
        seedChild(u"race_teo"_s, {m_school->parent.id, grandma.id});
        const QList<ChildProfile> family{childRecord(u"race_teo"_s)}; // the page's copy
        signInAs(kind == u"assign"_s ? m_school->admin : m_school->parent);
        otherSignsInAs(m_school->parent);
        // Linked on the other PC after the page was drawn.
        await(other().changeChildGuardian(u"race_teo"_s, m_school->delegate.id, true));

        QStringList expected{m_school->parent.id, grandma.id, m_school->delegate.id};
        if (kind == u"familyRemove"_s) {
            await(familyMembers::unlink(service(), family, grandma.id));
            expected.removeAll(grandma.id);
        } else if (kind == u"familyAdd"_s) {
            // A family links only an account it made itself: the sheet makes the uncle's, then links it.
            const FamilyMemberRequest uncle{.role = u"DELEGATE"_s,
                                            .firstName = u"Ugo"_s,
                                            .lastName = u"Verdi"_s,
                                            .email = u"zio.%1@verdi.it"_s.arg(kind),
                                            .password = u"segreta1"_s,
                                            .phone = u"3330000000"_s,
                                            .documentId = u"AB1234567"_s,
                                            .relation = u"Zio/a"_s};
            expected.append(await(familyMembers::add(SupabaseAuthService(*m_client), service(),
                                                     m_school->schoolId, family, uncle)));
        } else {
            const SeededUser uncle =
                m_server->createUser(m_school->schoolId, u"DELEGATE"_s, u"zio.%1@verdi.it"_s.arg(kind));
            await(service().changeChildGuardian(u"race_teo"_s, uncle.id, true));
            expected.append(uncle.id);
        }
        QCOMPARE(texts(row(u"children"_s, u"race_teo"_s).value(u"guardian_ids"_s)), expected);
    }

    // Two educators add photos to one entry at the same moment: every photo is kept.
    void photoAppendsAtOnceKeepBoth() {
        DailyEvent entry;
        entry.id = u"race_entry"_s;
        entry.date = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
        entry.type = EventType::activity;
        entry.title = u"Pittura"_s;
        entry.description = u"Con le dita"_s;
        entry.authorId = m_school->admin.id;
        signInAs(m_school->admin);
        otherSignsInAs(m_school->admin);
        await(service().insertDailyEvent(m_school->schoolId, entry));
        auto photo = [](int n) {
            return QList<MediaAsset>{{u"http://x.invalid/%1.jpg"_s.arg(n), MediaAsset::photo,
                                      QDateTime(QDate(2026, 3, 5), QTime(10, n))}};
        };
        auto first = service().appendMediaToDailyEvent(entry.id, photo(1) + photo(2));
        auto second = other().appendMediaToDailyEvent(entry.id, photo(3));
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(row(u"daily_events"_s, entry.id).value(u"media_assets"_s).toArray().size(), 3);
    }

    // ---- Decided on a read, acted on later ----

    // Two administrators number one fee at once: one number, taken once from the counter.
    void feeIsNumberedOnce() {
        m_server->seed(u"school_fees"_s, QJsonArray{QJsonObject{{u"id"_s, u"race_numbered"_s},
                                                                {u"school_id"_s, m_school->schoolId},
                                                                {u"child_id"_s, m_school->anna},
                                                                {u"description"_s, u"Retta Maggio"_s},
                                                                {u"iban"_s, u"IT00"_s},
                                                                {u"amount"_s, 270},
                                                                {u"due_date"_s, u"2026-05-05T00:00:00"_s},
                                                                {u"is_paid_by_parent"_s, true}}});
        signInAs(m_school->admin);
        otherSignsInAs(m_school->admin);
        auto first = service().numberSchoolFee(u"race_numbered"_s);
        auto second = other().numberSchoolFee(u"race_numbered"_s);
        const FeeNumber a = await(std::move(first));
        const FeeNumber b = await(std::move(second));
        QCOMPARE(a.number, b.number);
        QCOMPARE(row(u"school_fees"_s, u"race_numbered"_s).value(u"invoice_number"_s).toInteger(), a.number);

        // The confirmation holds its condition: the second one finds the fee confirmed and changes nothing.
        QVERIFY(await(service().confirmSchoolFee(u"race_numbered"_s, a, u"http://x.invalid/a.pdf"_s)));
        QVERIFY(!await(other().confirmSchoolFee(u"race_numbered"_s, b, u"http://x.invalid/b.pdf"_s)));
        QCOMPARE(row(u"school_fees"_s, u"race_numbered"_s).value(u"receipt_path"_s).toString(),
                 u"http://x.invalid/a.pdf"_s);
        QVERIFY_THROWS_EXCEPTION(FeeAlreadyConfirmed, await(other().numberSchoolFee(u"race_numbered"_s)));
    }

    // Two administrators confirming a month's fees at once, forty each, one after another as the office
    // does: every fee takes its own number, and the numbers run without a gap or a repeat, in the store too.
    void numberingUnderLoad() {
        serviceDelete(u"school_fees"_s, u"id=like.load_*"_s);
        QJsonArray rows;
        for (int i = 0; i < 80; ++i)
            rows.append(QJsonObject{{u"id"_s, u"load_%1"_s.arg(i)},
                                    {u"school_id"_s, m_school->schoolId},
                                    {u"child_id"_s, i % 2 ? m_school->anna : m_school->bruno},
                                    {u"description"_s, u"Retta carico %1"_s.arg(i)},
                                    {u"iban"_s, u"IT00"_s},
                                    {u"amount"_s, 270},
                                    {u"due_date"_s, u"2026-06-05T00:00:00"_s},
                                    {u"is_paid_by_parent"_s, true}});
        m_server->seed(u"school_fees"_s, rows);
        signInAs(m_school->admin);
        otherSignsInAs(m_school->admin);
        const auto numberAll = [](SupabaseDataService data, int parity) -> QCoro::Task<QList<qint64>> {
            QList<qint64> numbers;
            for (int i = parity; i < 80; i += 2) {
                const FeeNumber number = co_await data.numberSchoolFee(u"load_%1"_s.arg(i));
                numbers.append(number.number);
            }
            co_return numbers;
        };
        auto first = numberAll(service(), 0);
        auto second = numberAll(other(), 1);
        QList<qint64> numbers = await(std::move(first)) + await(std::move(second));
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers.size(), 80);
        QCOMPARE(std::adjacent_find(numbers.cbegin(), numbers.cend()), numbers.cend());
        QCOMPARE(numbers.last() - numbers.first(), 79);
        QCOMPARE(
            m_server->rows(u"school_fees"_s, u"select=id&id=like.load_*&invoice_number=not.is.null"_s).size(),
            80);
    }

    // Two forced runs at once: each child is charged once, and the two counts add up to what was made.
    void twoRunsChargeOnce() {
        serviceDelete(u"school_fees"_s, u"description=like.Retta%20Aprile*"_s);
        signInAs(m_school->admin);
        otherSignsInAs(m_school->admin);
        QList<SchoolFee> mine = monthFees(6);
        QList<SchoolFee> theirs = monthFees(6);
        for (SchoolFee& fee : theirs)
            fee.id += u"_b"_s;
        auto first = service().insertSchoolFeesOnce(m_school->schoolId, mine);
        auto second = other().insertSchoolFeesOnce(m_school->schoolId, theirs);
        const int a = await(std::move(first));
        const int b = await(std::move(second));
        QCOMPARE(a + b, 6);
        QCOMPARE(m_server->rows(u"school_fees"_s, u"description=like.Retta%20Aprile*"_s).size(), 6);
        // Run again later under the same ids (a retry): the fees stored as sent are its own, nothing more.
        QCOMPARE(await(service().insertSchoolFeesOnce(m_school->schoolId, mine)), a);
        QCOMPARE(m_server->rows(u"school_fees"_s, u"description=like.Retta%20Aprile*"_s).size(), 6);
    }

    // The same description in another month, or for another child, is another fee.
    void feeRuleIsByChildDescriptionAndMonth() {
        serviceDelete(u"school_fees"_s, u"description=eq.Mensa"_s);
        signInAs(m_school->admin);
        SchoolFee fee = monthFees(1).first();
        fee.description = u"Mensa"_s;
        fee.id = u"mensa_1"_s;
        QCOMPARE(await(service().insertSchoolFeesOnce(m_school->schoolId, {fee})), 1);
        fee.id = u"mensa_2"_s;
        fee.dueDate = fee.dueDate.addDays(20); // still April
        QCOMPARE(await(service().insertSchoolFeesOnce(m_school->schoolId, {fee})), 0);
        fee.dueDate = fee.dueDate.addMonths(1);
        QCOMPARE(await(service().insertSchoolFeesOnce(m_school->schoolId, {fee})), 1);
        fee.id = u"mensa_3"_s;
        fee.childId = m_school->anna == fee.childId ? m_school->bruno : m_school->anna;
        QCOMPARE(await(service().insertSchoolFeesOnce(m_school->schoolId, {fee})), 1);
    }

    // One parent answered the session after the administrator's and the other parent's lists were drawn:
    // the delete and the other answer are refused by their own condition, the row stays as answered and
    // the message is the stale one.
    void answeredSessionIsNotDeleted() {
        signInAs(m_school->admin);
        TherapyAppointment session;
        session.schoolId = m_school->schoolId;
        session.childId = m_school->anna;
        session.childName = u"Anna Rossi"_s;
        session.scheduledDateTime = QDateTime(QDate(2026, 3, 20), QTime(10, 0));
        await(service().addTherapyAppointment(session));
        const QString id = m_server->rows(u"therapy_appointments"_s, u"child_id=eq."_s + m_school->anna)
                               .last()[u"id"_s]
                               .toString();
        otherSignsInAs(m_school->parent);
        await(other().updateTherapyStatus(id, u"present"_s));
        const std::exception_ptr error = errorOf(service().deleteTherapyAppointment(id));
        QCOMPARE(messageOf(error), StaleWriteError::message());
        QCOMPARE(row(u"therapy_appointments"_s, id).value(u"status"_s).toString(), u"present"_s);
        signInAs(m_school->parent);
        QCOMPARE(messageOf(errorOf(service().updateTherapyStatus(id, u"absent"_s))),
                 StaleWriteError::message());
        QCOMPARE(row(u"therapy_appointments"_s, id).value(u"status"_s).toString(), u"present"_s);
    }

    // ---- A decision on a state someone else changed ----

    // Two administrators have the approvals list open; the first approves, the second's stale list still
    // offers "Rifiuta": the rejection is refused as stale and the account (with its child) stays whole.
    // A rejection of an account still waiting goes through.
    void staleRejectionKeepsTheApprovedAccount_data() {
        QTest::addColumn<QString>("role");
        QTest::newRow("a parent with a child") << u"PARENT"_s;
        QTest::newRow("a waiting delegate") << u"DELEGATE"_s;
    }
    void staleRejectionKeepsTheApprovedAccount() {
        QFETCH(QString, role);
        const QString tag = role.toLower();
        const SeededUser marco = m_server->createUser(
            m_school->schoolId, role, u"marco.%1@rinaldi.it"_s.arg(tag), u"password123"_s, false);
        const QString elisa = u"race_elisa_"_s + tag;
        m_server->seed(
            u"children"_s,
            QJsonArray{QJsonObject{{u"id"_s, elisa},
                                   {u"school_id"_s, m_school->schoolId},
                                   {u"parent_id"_s, role == u"PARENT"_s ? marco.id : m_school->parent.id},
                                   {u"first_name"_s, u"Elisa"_s},
                                   {u"guardian_ids"_s, QJsonArray{marco.id}}}});
        signInAs(m_school->admin);
        otherSignsInAs(m_school->admin);
        await(other().approveUser(marco.id));

        const std::exception_ptr error = errorOf(service().rejectUser(marco.id));
        QCOMPARE(messageOf(error), StaleWriteError::message());
        QCOMPARE(row(u"profiles"_s, marco.id).value(u"is_approved"_s), QJsonValue(true));
        QVERIFY(!row(u"children"_s, elisa).isEmpty());
        QCOMPARE(texts(row(u"children"_s, elisa).value(u"guardian_ids"_s)), QStringList{marco.id});

        const SeededUser waiting = m_server->createUser(
            m_school->schoolId, role, u"ancora.%1@rinaldi.it"_s.arg(tag), u"password123"_s, false);
        await(service().rejectUser(waiting.id));
        QVERIFY(row(u"profiles"_s, waiting.id).isEmpty());
        // Rejected twice (the other list was stale too): gone already is what both wanted.
        await(other().rejectUser(waiting.id));
    }

    // The family marked the note as brought after the educator's list was drawn: her "Elimina nota" is
    // refused as stale and the family's report stays; an open note is deleted.
    void broughtLockerNoteIsNotDeleted() {
        signInAs(m_school->educator);
        otherSignsInAs(m_school->parent);
        for (const QString& id : {u"race_note_brought"_s, u"race_note_open"_s}) {
            LockerNote note;
            note.id = id;
            note.childId = m_school->anna;
            note.educatorId = m_school->educator.id;
            note.note = u"Pannolini"_s;
            note.dateAdded = QDateTime(QDate(2026, 3, 9), QTime(9, 0));
            await(service().insertLockerNote(m_school->schoolId, note));
        }
        await(other().updateLockerNote(u"race_note_brought"_s, true, std::nullopt));

        const std::exception_ptr error = errorOf(service().deleteLockerNote(u"race_note_brought"_s));
        QCOMPARE(messageOf(error), StaleWriteError::message());
        QCOMPARE(row(u"locker_notes"_s, u"race_note_brought"_s).value(u"is_brought_by_parent"_s),
                 QJsonValue(true));
        await(service().deleteLockerNote(u"race_note_open"_s));
        QVERIFY(row(u"locker_notes"_s, u"race_note_open"_s).isEmpty());
        serviceDelete(u"locker_notes"_s, u"id=eq.race_note_brought"_s);
    }

    // Each answer of a meeting request holds only from the status it was decided on: the parent's
    // cancellation since the educator's list was drawn wins over her confirmation or rejection, and a
    // confirmation since the parent's list was drawn over his cancellation of a pending request.
    void meetingAnswerHoldsItsStatus_data() {
        QTest::addColumn<QString>("meanwhile"); // who changed it first, to what
        QTest::addColumn<QString>("answer");
        QTest::newRow("confirm after the parent cancelled") << u"canceled"_s << u"confirm"_s;
        QTest::newRow("reject after the parent cancelled") << u"canceled"_s << u"reject"_s;
        QTest::newRow("parent cancels a pending one just confirmed") << u"confirmed"_s << u"cancel"_s;
    }
    void meetingAnswerHoldsItsStatus() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, answer);
        signInAs(m_school->parent);
        AppointmentRequest request;
        request.schoolId = m_school->schoolId;
        request.parentId = m_school->parent.id;
        request.parentName = u"Maria Rossi"_s;
        request.childName = u"Anna Rossi"_s;
        request.educatorId = m_school->educator.id;
        request.note = u"race_%1_%2"_s.arg(meanwhile, answer);
        request.createdAt = QDateTime(QDate(2026, 3, 9), QTime(9, 0));
        await(service().addAppointmentRequest(request));
        const QString id = m_server->rows(u"appointment_requests"_s, u"note=eq."_s + request.note)
                               .first()[u"id"_s]
                               .toString();
        const QDateTime meeting(QDate(2026, 3, 12), QTime(16, 30));
        otherSignsInAs(meanwhile == u"canceled"_s ? m_school->parent : m_school->educator);
        if (meanwhile == u"canceled"_s)
            await(other().updateAppointmentStatus(id, AppointmentStatus::pending, AppointmentStatus::canceled,
                                                  std::nullopt, u"Bambino malato"_s));
        else
            await(other().updateAppointmentStatus(id, AppointmentStatus::pending,
                                                  AppointmentStatus::confirmed, meeting));

        if (answer != u"cancel"_s) signInAs(m_school->educator);
        const std::exception_ptr error = errorOf(
            answer == u"confirm"_s ? service().updateAppointmentStatus(id, AppointmentStatus::pending,
                                                                       AppointmentStatus::confirmed, meeting)
            : answer == u"reject"_s
                ? service().updateAppointmentStatus(id, AppointmentStatus::pending,
                                                    AppointmentStatus::rejected, std::nullopt, u"Impegno"_s)
                : service().updateAppointmentStatus(id, AppointmentStatus::pending,
                                                    AppointmentStatus::canceled, std::nullopt,
                                                    u"Imprevisto"_s));
        QCOMPARE(messageOf(error), StaleWriteError::message());
        QCOMPARE(row(u"appointment_requests"_s, id).value(u"status"_s).toString(), meanwhile);
    }

    // A booking without a note of its own (the other parent's stale sheet) replaces the day's booking
    // but never blanks the note stored with it; a note of its own replaces it.
    void bookingWithoutANoteKeepsTheStoredOne() {
        serviceDelete(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->anna);
        Clock::setNow(QDateTime(QDate(2026, 3, 8), QTime(18, 0)));
        signInAs(m_school->parent);
        otherSignsInAs(m_school->parent);
        const LunchBooking maria =
            annasLunch(u"race_maria"_s, QDate(2026, 3, 11), u"Pasta in bianco, niente pomodoro (allergia)"_s);
        await(other().upsertLunchBooking(m_school->schoolId, maria));
        LunchBooking luca = annasLunch(u"race_luca"_s, QDate(2026, 3, 11));
        await(service().upsertLunchBooking(m_school->schoolId, luca));
        QJsonArray stored = m_server->rows(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->anna);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()[u"notes"_s].toString(), *maria.notes);
        luca.notes = u"Senza glutine"_s;
        await(service().upsertLunchBooking(m_school->schoolId, luca));
        stored = m_server->rows(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->anna);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()[u"notes"_s].toString(), u"Senza glutine"_s);
    }

    // A delegate add whose link is refused (here: a child the parent may not change, listed with the
    // family's own) leaves no account waiting in the approvals and no link on the family's child.
    void refusedDelegateLinkLeavesNoAccount() {
        signInAs(m_school->parent);
        const ChildProfile anna = childRecord(m_school->anna);
        const QStringList guardians = anna.guardianIds;
        const FamilyMemberRequest uncle{.role = u"DELEGATE"_s,
                                        .firstName = u"Ugo"_s,
                                        .lastName = u"Verdi"_s,
                                        .email = u"zio.rifiutato@verdi.it"_s,
                                        .password = u"segreta1"_s,
                                        .phone = u"3330000000"_s,
                                        .documentId = u"AB1234567"_s,
                                        .relation = u"Zio/a"_s};
        const QList<ChildProfile> family{anna, childRecord(m_school->bruno)};
        bool refused = false;
        try {
            await(familyMembers::add(SupabaseAuthService(*m_client), service(), m_school->schoolId, family,
                                     uncle));
        } catch (const std::exception&) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(m_server->rows(u"profiles"_s, u"email=eq.zio.rifiutato@verdi.it"_s).isEmpty());
        QCOMPARE(texts(row(u"children"_s, m_school->anna).value(u"guardian_ids"_s)), guardians);
        // Asked again for the family's own child only, it makes the account anew and links it.
        const QString id = await(
            familyMembers::add(SupabaseAuthService(*m_client), service(), m_school->schoolId, {anna}, uncle));
        QCOMPARE(texts(row(u"children"_s, m_school->anna).value(u"guardian_ids"_s)),
                 guardians + QStringList{id});
        await(familyMembers::unlink(service(), {anna}, id));
    }

    // An extra meal added after the parent booked the day keeps the parent's booking and note.
    void extraMealKeepsTheParentsBooking() {
        serviceDelete(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->anna);
        Clock::setNow(QDateTime(QDate(2026, 3, 8), QTime(18, 0))); // the evening before, as booked
        signInAs(m_school->admin);
        otherSignsInAs(m_school->parent);
        const LunchBooking parents =
            annasLunch(u"race_parent_booking"_s, QDate(2026, 3, 9), u"Senza glutine"_s);
        await(other().upsertLunchBooking(m_school->schoolId, parents));
        const LunchBooking extra = annasLunch(u"race_extra_booking"_s, QDate(2026, 3, 9));
        QVERIFY(!await(service().insertLunchBookingIfFree(m_school->schoolId, extra)));
        const QJsonArray stored = m_server->rows(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->anna);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()[u"id"_s].toString(), parents.id);
        QCOMPARE(stored.first()[u"notes"_s].toString(), u"Senza glutine"_s);
    }

    // The other parent booked the day again (a new row) after this sheet read the old one: the cancel is
    // by child and day, so the day ends without a booking.
    void lunchCancelIsByChildAndDay() {
        serviceDelete(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->anna);
        Clock::setNow(QDateTime(QDate(2026, 3, 8), QTime(18, 0))); // the evening before, as booked
        signInAs(m_school->parent);
        otherSignsInAs(m_school->parent);
        LunchBooking booking;
        booking.id = u"race_old"_s;
        booking.childId = m_school->anna;
        booking.date = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        booking.bookedAt = QDateTime(QDate(2026, 3, 8), QTime(18, 0));
        await(service().upsertLunchBooking(m_school->schoolId, booking));
        booking.id = u"race_new"_s;
        await(other().upsertLunchBooking(m_school->schoolId, booking));
        await(service().cancelLunchBooking(m_school->anna, QDate(2026, 3, 10)));
        QVERIFY(m_server->rows(u"lunch_bookings"_s, u"child_id=eq."_s + m_school->anna).isEmpty());
    }

    // ---- A write that matched no row ----

    // Each save against a row deleted meanwhile (here: never there) is the stale error, never a silent
    // success; deletes of something already gone are silent.
    void saveOfAGoneRowIsStale_data() {
        QTest::addColumn<QString>("operation");
        for (const char* name : {"child editor",   "child class",    "child info",     "approve",
                                 "profile",        "billing",        "educator",       "class",
                                 "locker note",    "menu plan",      "fee payment",    "fee template",
                                 "fee automation", "therapy status", "meeting status", "calendar exception",
                                 "guardian",       "photo append",   "therapy delete", "school",
                                 "password flag"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void saveOfAGoneRowIsStale() {
        QFETCH(QString, operation);
        signInAs(m_school->admin);
        const SupabaseDataService data = service();
        const QString gone = u"gone_row"_s;
        const QHash<QString, std::function<QCoro::Task<>()>> saves{
            {u"child editor"_s,
             [&] {
                 return data.updateChildColumns(gone, {{u"first_name"_s, u"X"_s}});
             }},
            {u"child class"_s, [&] { return data.updateChildClass(gone, std::nullopt); }},
            {u"child info"_s,
             [&] {
                 ChildInfo info;
                 info.firstName = u"X"_s;
                 info.dateOfBirth = QDateTime(QDate(2021, 1, 1), QTime(0, 0));
                 return data.updateChildInfo(gone, info);
             }},
            {u"approve"_s, [&] { return data.approveUser(gone); }},
            {u"profile"_s, [&] { return data.updateUserProfile({.userId = gone, .firstName = u"X"_s}); }},
            {u"billing"_s, [&] { return data.updateBillingDetails(gone, {}); }},
            {u"educator"_s,
             [&] { return data.updateEducator(gone, std::pair(u"X"_s, u"Y"_s), std::nullopt); }},
            {u"class"_s,
             [&] {
                 SchoolClass schoolClass;
                 schoolClass.id = gone;
                 schoolClass.name = u"X"_s;
                 return data.updateClass(schoolClass);
             }},
            {u"locker note"_s, [&] { return data.updateLockerNote(gone, true, std::nullopt); }},
            {u"menu plan"_s,
             [&] {
                 return data.updateMenuPlan(
                     {gone, m_school->schoolId, QDate(2026, 1, 1), QDate(2026, 2, 1), {}});
             }},
            {u"fee payment"_s, [&] { return data.updateSchoolFeePayment(gone, {.isPaidByParent = true}); }},
            {u"fee template"_s,
             [&] {
                 return data.updateFeeTemplate({gone, m_school->schoolId, u"X"_s, 1, u"Y"_s, 1, 5});
             }},
            {u"fee automation"_s,
             [&] {
                 return data.upsertFeeAutomation({gone, m_school->schoolId, m_school->anna, u"t"_s});
             }},
            {u"therapy status"_s, [&] { return data.updateTherapyStatus(gone, u"present"_s); }},
            {u"meeting status"_s,
             [&] {
                 return data.updateAppointmentStatus(gone, AppointmentStatus::pending,
                                                     AppointmentStatus::canceled);
             }},
            {u"calendar exception"_s,
             [&] {
                 SchoolCalendarEvent event;
                 event.id = gone;
                 event.schoolId = m_school->schoolId;
                 event.date = QDateTime(QDate(2026, 5, 1), QTime(0, 0));
                 event.type = CalendarEventType::closure;
                 event.description = u"Ponte"_s;
                 return data.updateCalendarEvent(event);
             }},
            {u"guardian"_s, [&] { return data.changeChildGuardian(gone, m_school->delegate.id, true); }},
            {u"photo append"_s, [&] { return data.appendMediaToDailyEvent(gone, {}); }},
            {u"therapy delete"_s, [&] { return data.deleteTherapyAppointment(gone); }},
            {u"school"_s,
             [&] {
                 return data.updateSchoolTenant(gone, {{u"canteen_enabled"_s, false}});
             }},
            {u"password flag"_s, [&] { return data.clearRequiresPasswordChange(gone); }},
        };
        QVERIFY(saves.contains(operation));
        const std::exception_ptr error = errorOf(saves.value(operation)());
        QVERIFY(error);
        QCOMPARE(messageOf(error), StaleWriteError::message());
    }

    void deleteOfAGoneRowIsSilent_data() {
        QTest::addColumn<QString>("operation");
        for (const char* name :
             {"child", "fee", "calendar exception", "menu plan", "fee template", "fee automation",
              "locker note", "diary entry", "announcement", "lunch", "class", "parent", "school document"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void deleteOfAGoneRowIsSilent() {
        QFETCH(QString, operation);
        signInAs(m_school->admin);
        const SupabaseDataService data = service();
        const QString gone = u"gone_row"_s;
        const QHash<QString, std::function<QCoro::Task<>()>> deletes{
            {u"child"_s, [&] { return data.deleteChild(gone); }},
            {u"fee"_s, [&] { return data.deleteSchoolFee(gone); }},
            {u"calendar exception"_s, [&] { return data.deleteCalendarEvent(gone); }},
            {u"menu plan"_s, [&] { return data.deleteMenuPlan(gone); }},
            {u"fee template"_s, [&] { return data.deleteFeeTemplate(gone); }},
            {u"fee automation"_s, [&] { return data.deleteFeeAutomation(gone); }},
            {u"locker note"_s, [&] { return data.deleteLockerNote(gone); }},
            {u"diary entry"_s, [&] { return data.deleteDailyEvent(gone); }},
            {u"announcement"_s, [&] { return data.deleteAnnouncement(gone); }},
            {u"lunch"_s, [&] { return data.cancelLunchBooking(gone, QDate(2026, 3, 10)); }},
            {u"class"_s, [&] { return data.deleteClass(gone); }},
            {u"parent"_s, [&] { return data.deleteParent(gone); }},
            {u"school document"_s, [&] { return data.deleteSchoolDocument(gone); }},
        };
        QVERIFY(deletes.contains(operation));
        const std::exception_ptr error = errorOf(deletes.value(operation)());
        QVERIFY2(!error, qPrintable(messageOf(error)));
    }

    // A delete the access rules skip is not "already gone": the row is still read, so the call says it
    // was refused and nothing of it is lost.
    void deleteOfAKeptRowIsRefused_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("an administrator deleted as a parent") << u"parent"_s;
        QTest::newRow("a child deleted by its parent") << u"child"_s;
        QTest::newRow("a fee deleted by a parent") << u"fee"_s;
    }
    void deleteOfAKeptRowIsRefused() {
        QFETCH(QString, operation);
        QString table = u"profiles"_s;
        QString id = m_school->admin.id;
        std::function<QCoro::Task<>(const SupabaseDataService&)> remove = [&](const SupabaseDataService& d) {
            return d.deleteParent(id);
        };
        if (operation == u"child"_s) {
            signInAs(m_school->parent);
            table = u"children"_s;
            id = m_school->anna;
            remove = [&](const SupabaseDataService& d) { return d.deleteChild(id); };
        } else if (operation == u"fee"_s) {
            m_server->seed(u"school_fees"_s,
                           QJsonArray{QJsonObject{{u"id"_s, u"kept_fee"_s},
                                                  {u"school_id"_s, m_school->schoolId},
                                                  {u"child_id"_s, m_school->anna},
                                                  {u"description"_s, u"Retta Giugno"_s},
                                                  {u"iban"_s, u"IT00"_s},
                                                  {u"amount"_s, 270},
                                                  {u"due_date"_s, u"2026-06-05T00:00:00"_s}}});
            signInAs(m_school->parent);
            table = u"school_fees"_s;
            id = u"kept_fee"_s;
            remove = [&](const SupabaseDataService& d) { return d.deleteSchoolFee(id); };
        } else {
            signInAs(m_school->admin); // an administrator's profile is never deleted by another's page
        }
        const std::exception_ptr error = errorOf(remove(service()));
        QCOMPARE(messageOf(error), RefusedWriteError::message());
        QVERIFY(!row(table, id).isEmpty());
    }

    // ---- One set written as one ----

    // Two administrators save one educator's classes at once: the links end as one of the two sets,
    // never a mix, and neither save fails.
    void educatorLinksSavedAtOnceEndAsOneSet() {
        signInAs(m_school->admin);
        otherSignsInAs(m_school->admin);
        SchoolClass a;
        a.id = m_school->classA;
        SchoolClass b;
        b.id = m_school->classB;
        const QString educator = m_school->idleEducator.id;
        for (int round = 0; round < 5; ++round) {
            auto first = service().updateEducatorClasses(educator, {a});
            auto second = other().updateEducatorClasses(educator, {b, a});
            await(std::move(first));
            await(std::move(second));
            QStringList links;
            for (const auto& link : m_server->rows(u"educator_classes"_s, u"educator_id=eq."_s + educator))
                links.append(link[u"class_id"_s].toString());
            links.sort();
            QStringList both{a.id, b.id};
            both.sort();
            QVERIFY2(links == QStringList{a.id} || links == both, qPrintable(links.join(u',')));
        }
        await(service().updateEducatorClasses(educator, {}));
    }
};

PIMBROOK_TEST_CLASS(WriteRacesTest)
#include "test_write_races.moc"
