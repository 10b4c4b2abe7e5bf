/*
 * Checks how appointment requests and therapy appointments are read from stored rows and turned
 * into insert rows. It covers status names, Italian labels and colours, the status a decline leads
 * to, readers that fill in missing columns with defaults but still reject bad values, and insert
 * rows that leave out columns the client does not send. initTestCase switches the process to Rome
 * time, so timestamps with an offset are compared as local times.
 */
#include "model_test_support.h"
#include "models/appointment_request.h"
#include "models/therapy_appointment.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace modeltest;

class AppointmentRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useRomeTime(); }

    void statusNamesLabelsAndColours() {
        // The three lists are matched to allAppointmentStatuses by position, so they must follow
        // its order. Rejected and canceled share the same red.
        const QStringList names{u"pending"_s, u"confirmed"_s, u"rejected"_s, u"canceled"_s};
        const QStringList labels{u"In attesa"_s, u"Confermato"_s, u"Rifiutato"_s, u"Annullato"_s};
        const QList<QRgb> colors{0xFFFFA000, 0xFF10B981, 0xFFEF4444, 0xFFEF4444};
        for (std::size_t i = 0; i < allAppointmentStatuses.size(); ++i) {
            const AppointmentStatus status = allAppointmentStatuses[i];
            QCOMPARE(storedName(status), names.at(int(i)));
            QCOMPARE(appointmentStatusFromName(names.at(int(i))), status);
            QCOMPARE(AppointmentStatusExt::displayName(status), labels.at(int(i)));
            QCOMPARE(AppointmentStatusExt::color(status).rgba(), colors.at(int(i)));
            // A row holding only a status is enough for the reader, which shows that every other
            // column may be missing.
            QCOMPARE(AppointmentRequest::fromJson(QJsonObject{{u"status"_s, names.at(int(i))}}).status,
                     status);
        }
        const QStringList therapyNames{u"scheduled"_s, u"present"_s, u"absent"_s};
        const QStringList therapyLabels{u"In Programma"_s, u"Presente"_s, u"Assente"_s};
        for (std::size_t i = 0; i < allTherapyStatuses.size(); ++i) {
            QCOMPARE(storedName(allTherapyStatuses[i]), therapyNames.at(int(i)));
            QCOMPARE(TherapyStatusExt::displayName(allTherapyStatuses[i]), therapyLabels.at(int(i)));
            QCOMPARE(TherapyAppointment::fromJson(QJsonObject{{u"status"_s, therapyNames.at(int(i))}}).status,
                     allTherapyStatuses[i]);
        }
        // Only the spelling "canceled" is a status name.
        QVERIFY(!appointmentStatusFromName(u"cancelled"));
    }

    // A confirmed appointment that is declined becomes canceled; a pending one becomes rejected.
    void declineDependsOnCurrentStatus() {
        QCOMPARE(AppointmentRequest::declinedStatus(AppointmentStatus::confirmed),
                 AppointmentStatus::canceled);
        QCOMPARE(AppointmentRequest::declinedStatus(AppointmentStatus::pending), AppointmentStatus::rejected);
    }

    void lenientTherapyReader() {
        const QDateTime before = QDateTime::currentDateTime();
        // With no columns at all, the strings are empty, the status is scheduled and both times
        // are the current time. The check brackets them between readings taken before and after
        // the call.
        const TherapyAppointment bare = TherapyAppointment::fromJson(QJsonObject());
        QCOMPARE(bare.id, QString());
        QCOMPARE(bare.childName, QString());
        QCOMPARE(bare.notes, QString());
        QCOMPARE(bare.status, TherapyStatus::scheduled);
        QVERIFY(bare.scheduledDateTime >= before && bare.scheduledDateTime <= QDateTime::currentDateTime());
        QVERIFY(bare.createdAt >= before);

        // Numeric ids become strings. A time with no offset is read as local. A created_at of
        // 10:00 at offset +00:00 reads as 11:00, because Rome is UTC+1 in winter.
        const TherapyAppointment numeric = TherapyAppointment::fromJson(row(R"({"id":17,"school_id":"s1",
            "child_id":42,"child_name":"Luca Bianchi","scheduled_date_time":"2025-03-10T09:30:00","status":"present",
            "notes":null,"created_at":"2025-03-01T10:00:00+00:00"})"));
        QCOMPARE(numeric.id, u"17"_s);
        QCOMPARE(numeric.childId, u"42"_s);
        QCOMPARE(numeric.status, TherapyStatus::present);
        QCOMPARE(numeric.scheduledDateTime, local(2025, 3, 10, 9, 30));
        QCOMPARE(numeric.createdAt, local(2025, 3, 1, 11, 0));
    }

    void lenientReadersStillFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("column");
        // Status names are matched case-sensitively, and the Italian label is not accepted as a
        // name.
        QTest::newRow("therapy status in capitals") << QByteArray(R"({"status":"PRESENT"})") << u"status"_s;
        QTest::newRow("therapy status label") << QByteArray(R"({"status":"Presente"})") << u"status"_s;
        QTest::newRow("therapy time unparsable")
            << QByteArray(R"({"scheduled_date_time":"lunedì"})") << u"scheduled_date_time"_s;
        QTest::newRow("therapy created_at unparsable")
            << QByteArray(R"({"created_at":"x"})") << u"created_at"_s;
    }
    void lenientReadersStillFail() {
        QFETCH(QByteArray, json);
        QFETCH(QString, column);
        // Both readers get the same one-column rows and must each fail naming that same column.
        QVERIFY(failsOnColumn([&] { TherapyAppointment::fromJson(row(json)); }, column));
        QVERIFY(failsOnColumn([&] { AppointmentRequest::fromJson(row(json)); }, column));
    }

    void lenientRequestReader() {
        // A missing status reads as pending. Missing times and reasons stay empty optionals, and a
        // null note becomes an empty string.
        const AppointmentRequest bare = AppointmentRequest::fromJson(row(R"({"id":"r1","note":null})"));
        QCOMPARE(bare.status, AppointmentStatus::pending);
        QVERIFY(!bare.scheduledDateTime);
        QVERIFY(!bare.cancellationReason);
        QCOMPARE(bare.note, QString());
        QCOMPARE(bare.educatorName, QString());

        const AppointmentRequest full = AppointmentRequest::fromJson(row(R"({"id":"r2","school_id":"s1",
            "parent_id":"p1","parent_name":"Anna Neri","child_name":"Luca","educator_id":"e1",
            "educator_name":"Maria Rossi","note":"Colloquio","status":"canceled",
            "scheduled_date_time":"2025-03-12T16:00:00","created_at":"2025-03-01T08:00:00+00:00",
            "cancellation_reason":"Malattia"})"));
        QCOMPARE(full.status, AppointmentStatus::canceled);
        QCOMPARE(full.scheduledDateTime, local(2025, 3, 12, 16, 0));
        QCOMPARE(full.cancellationReason, u"Malattia"_s);
        // The insert row leaves out id, scheduled_date_time and created_at even though all three
        // were read.
        QCOMPARE(full.toInsertJson(), row(R"({"school_id":"s1","parent_id":"p1","parent_name":"Anna Neri",
            "child_name":"Luca","educator_id":"e1","educator_name":"Maria Rossi","note":"Colloquio",
            "status":"canceled","cancellation_reason":"Malattia"})"));
    }

    void insertRows() {
        TherapyAppointment therapy;
        therapy.schoolId = u"s1"_s;
        therapy.childId = u"c1"_s;
        therapy.childName = u"Luca Bianchi"_s;
        therapy.scheduledDateTime = local(2025, 3, 10, 9, 30);
        therapy.id = u"not sent"_s;
        // Written as local time without an offset, with milliseconds. notes is sent as an empty
        // string, and the id set above is not sent.
        QCOMPARE(therapy.toInsertJson(), row(R"({"school_id":"s1","child_id":"c1","child_name":"Luca Bianchi",
            "scheduled_date_time":"2025-03-10T09:30:00.000","status":"scheduled","notes":""})"));

        AppointmentRequest request;
        request.id = u"local id"_s;
        request.schoolId = u"s1"_s;
        request.parentId = u"p1"_s;
        request.scheduledDateTime = local(2025, 3, 12, 16, 0); // a new request never sends a meeting time
        const QJsonObject inserted = request.toInsertJson();
        // cancellation_reason is always present in a new request, as null when there is no reason.
        QVERIFY(!inserted.contains(u"id"_s) && !inserted.contains(u"scheduled_date_time"_s) &&
                !inserted.contains(u"created_at"_s));
        QCOMPARE(inserted.value(u"status"_s).toString(), u"pending"_s);
        QVERIFY(inserted.contains(u"cancellation_reason"_s) &&
                inserted.value(u"cancellation_reason"_s).isNull());
    }
};

PIMBROOK_TEST_CLASS(AppointmentRecordsTest)
#include "test_appointment_records.moc"
