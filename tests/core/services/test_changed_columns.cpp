// When a form's value and the stored one are the same value: what decides which columns a save sends and
// whether someone else changed a column meanwhile. Values are compared by their column's type.

#include "schema/table_schema.h"
#include "services/data/changed_columns_write.h"
#include "services/rules/changed_columns.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using changedColumns::Kind;

namespace {

// Writes the empty firstCourse and false hasBread that a form record carries, so rows can compare
// it with a stored day that lacks those keys.
QJsonObject menuDay(const QString& breakfast, const QString& firstCourse = {}) {
    return {{u"breakfast"_s, breakfast}, {u"firstCourse"_s, firstCourse}, {u"hasBread"_s, false}};
}

} // namespace

class ChangedColumnsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row names its column as "table.column", split at the first dot to pick the Kind that
    // decides how the two values compare.
    void sameValue_data() {
        QTest::addColumn<QString>("column"); // table.column
        QTest::addColumn<QJsonValue>("form");
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("same");
        const QJsonValue none(QJsonValue::Null);
        const QString notes = u"children.allergies_and_notes"_s;
        // On a text column a leading date does not make the value a day, so the two notes differ
        // as text.
        QTest::newRow("a note starting with a date, extended")
            << notes << QJsonValue(u"2024-03-12 reazione al kiwi e alle fragole: niente frutta rossa"_s)
            << QJsonValue(u"2024-03-12 reazione al kiwi"_s) << false;
        // The same pair that matches on date_of_birth differs here, since notes are compared as
        // text.
        QTest::newRow("a note that is a date and a note that is its midnight")
            << notes << QJsonValue(u"2024-03-12"_s) << QJsonValue(u"2024-03-12T00:00:00"_s) << false;
        // Text compares case-sensitively: "Anna" and "anna" differ.
        QTest::newRow("a name is no day")
            << u"children.first_name"_s << QJsonValue(u"Anna"_s) << QJsonValue(u"anna"_s) << false;
        // An empty string and null count as the same text, while "Nessuna" in the next row is a
        // text like any other.
        QTest::newRow("an empty field and none") << notes << QJsonValue(u""_s) << none << true;
        QTest::newRow("\"Nessuna\" is a text, not an empty field")
            << notes << QJsonValue(u"Nessuna"_s) << QJsonValue(u""_s) << false;
        // A day matches its own midnight spelling, but not the next day or null.
        QTest::newRow("a birth day and its midnight")
            << u"children.date_of_birth"_s << QJsonValue(u"2021-05-03"_s)
            << QJsonValue(u"2021-05-03T00:00:00"_s) << true;
        QTest::newRow("a birth day and the next")
            << u"children.date_of_birth"_s << QJsonValue(u"2021-05-03"_s) << QJsonValue(u"2021-05-04"_s)
            << false;
        QTest::newRow("a birth day and none")
            << u"children.date_of_birth"_s << QJsonValue(u"2021-05-03"_s) << none << false;
        // 10:15:30 UTC and 11:15:30 at +01:00 are one instant, and the ".000" milliseconds change
        // nothing.
        QTest::newRow("one moment in two zones")
            << u"children.registration_date"_s << QJsonValue(u"2025-03-03T10:15:30+00:00"_s)
            << QJsonValue(u"2025-03-03T11:15:30.000+01:00"_s) << true;
        // A moment without an offset reads as UTC, so it matches the +00:00 spelling.
        QTest::newRow("a moment without a zone is UTC")
            << u"children.registration_date"_s << QJsonValue(u"2025-03-03T10:15:30"_s)
            << QJsonValue(u"2025-03-03T10:15:30+00:00"_s) << true;
        QTest::newRow("a minute later")
            << u"children.registration_date"_s << QJsonValue(u"2025-03-03T10:15:30+00:00"_s)
            << QJsonValue(u"2025-03-03T10:16:30+00:00"_s) << false;
        // Clock times match with or without seconds, but 11:30 and 11:45 differ.
        QTest::newRow("a time with and without seconds")
            << u"school_tenants.canteen_booking_deadline"_s << QJsonValue(u"11:30"_s)
            << QJsonValue(u"11:30:00"_s) << true;
        QTest::newRow("another time") << u"school_calendar.start_time"_s << QJsonValue(u"11:30"_s)
                                      << QJsonValue(u"11:45:00"_s) << false;
        // For a number 0 is not null, while for a flag false and null are the same and true and
        // null are not.
        QTest::newRow("an amount of 0 and none")
            << u"school_fee_templates.amount"_s << QJsonValue(0) << none << false;
        // 120 and 120.0 compare as numbers, so they match.
        QTest::newRow("120 and 120.0")
            << u"school_fee_templates.amount"_s << QJsonValue(120) << QJsonValue(120.0) << true;
        QTest::newRow("a switch off and none")
            << u"children.requires_therapy"_s << QJsonValue(false) << none << true;
        QTest::newRow("a switch on and none")
            << u"school_calendar.is_offsite"_s << QJsonValue(true) << none << false;
        // Ids compare regardless of order, but an extra id makes the two lists differ.
        QTest::newRow("ids in another order")
            << u"children.guardian_ids"_s << QJsonValue(QJsonArray{u"a"_s, u"b"_s})
            << QJsonValue(QJsonArray{u"b"_s, u"a"_s}) << true;
        QTest::newRow("ids, one more") << u"children.guardian_ids"_s << QJsonValue(QJsonArray{u"a"_s, u"b"_s})
                                       << QJsonValue(QJsonArray{u"b"_s, u"a"_s, u"c"_s}) << false;
        // The form's day with empty defaults matches the stored day that has only breakfast.
        QTest::newRow("a menu with the record's empty defaults and the stored one without them")
            << u"canteen_menu_plans.weekly_schedule"_s
            << QJsonValue(QJsonObject{{u"1"_s, menuDay(u"Latte"_s)}})
            << QJsonValue(QJsonObject{{u"1"_s, QJsonObject{{u"breakfast"_s, u"Latte"_s}}}}) << true;
        QTest::newRow("a menu with one day changed")
            << u"canteen_menu_plans.weekly_schedule"_s
            << QJsonValue(QJsonObject{{u"1"_s, menuDay(u"Latte"_s)}, {u"2"_s, menuDay(u"Tè"_s)}})
            << QJsonValue(QJsonObject{{u"1"_s, menuDay(u"Latte"_s)}, {u"2"_s, menuDay(u"Succo"_s)}}) << false;
        // Day 1, closed with a null start, matches a day absent from the stored week, and day 3's
        // "08:00" matches "08:00:00".
        QTest::newRow("a closed day written whole and a day not stored; times with seconds")
            << u"school_tenants.weekly_schedule"_s
            << QJsonValue(
                   QJsonObject{{u"1"_s, QJsonObject{{u"is_open"_s, false}, {u"start_time"_s, none}}},
                               {u"3"_s, QJsonObject{{u"is_open"_s, true}, {u"start_time"_s, u"08:00"_s}}}})
            << QJsonValue(
                   QJsonObject{{u"3"_s, QJsonObject{{u"is_open"_s, true}, {u"start_time"_s, u"08:00:00"_s}}}})
            << true;
    }
    // Each row is checked in both argument orders, so sameValue must give the same answer either
    // way.
    void sameValue() {
        QFETCH(QString, column);
        QFETCH(QJsonValue, form);
        QFETCH(QJsonValue, stored);
        QFETCH(bool, same);
        // section(0, 0) takes the table and section(1) everything after the first dot.
        const Kind kind = changedColumns::kindOf(column.section(u'.', 0, 0), column.section(u'.', 1));
        QCOMPARE(changedColumns::sameValue(kind, form, stored), same);
        QCOMPARE(changedColumns::sameValue(kind, stored, form), same);
    }

    // The typed list agrees with the backend's schema: every non-text column of a table written with
    // compare-and-set is listed with its type, so none is ever compared as a text.
    void kindsFollowTheSchema() {
        using server::ColumnKind;
        // Maps each schema column kind to the Kind it must have; any kind missing here must map to
        // Kind::List, the default of the value lookup below.
        const QHash<ColumnKind, Kind> expected{
            {ColumnKind::Bool, Kind::Flag},        {ColumnKind::Int, Kind::Number},
            {ColumnKind::Numeric, Kind::Number},   {ColumnKind::Date, Kind::Day},
            {ColumnKind::Timestamp, Kind::Moment}, {ColumnKind::Timestamptz, Kind::Moment},
            {ColumnKind::Time, Kind::ClockTime},   {ColumnKind::TextArray, Kind::Items},
            {ColumnKind::Text, Kind::Text}};
        // Every table listed must exist in the schema, and the failure message names the one that
        // does not.
        for (const QString& name :
             {u"profiles"_s, u"school_tenants"_s, u"school_classes"_s, u"children"_s, u"canteen_menu_plans"_s,
              u"school_fee_templates"_s, u"school_fee_automations"_s, u"school_calendar"_s, u"daily_events"_s,
              u"locker_notes"_s, u"lunch_bookings"_s, u"school_fees"_s, u"therapy_appointments"_s,
              u"appointment_requests"_s, u"school_feedbacks"_s, u"announcements"_s, u"school_documents"_s,
              u"document_submissions"_s}) {
            const server::TableDef* table = server::Schema::instance().table(name);
            QVERIFY2(table, qPrintable(name));
            for (const server::ColumnDef& column : table->columns) {
                const Kind kind = changedColumns::kindOf(name, column.name);
                // Json columns must be Kind::Days; each failure names the table.column it
                // concerns.
                if (column.kind == ColumnKind::Json)
                    QVERIFY2(kind == Kind::Days, qPrintable(name + u'.' + column.name));
                else
                    QVERIFY2(kind == expected.value(column.kind, Kind::List),
                             qPrintable(name + u'.' + column.name));
            }
        }
    }

    // A field left as the form showed it is not sent, whatever the stored spelling; a field the person
    // changed or blanked is.
    void changesLeaveUntouchedFieldsOut_data() {
        // Each row pairs a stored note with what is typed; "Nessuna" is what the form shows for a
        // note left empty.
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("typed"); // what the form writes for the notes field
        QTest::addColumn<bool>("sent");
        const QJsonValue none(QJsonValue::Null);
        QTest::newRow("none, left empty") << none << u"Nessuna"_s << false;
        QTest::newRow("\"\", left empty") << QJsonValue(u""_s) << u"Nessuna"_s << false;
        QTest::newRow("\"Nessuna\", left empty") << QJsonValue(u"Nessuna"_s) << u"Nessuna"_s << false;
        QTest::newRow("none, written") << none << u"Celiachia"_s << true;
        QTest::newRow("a note, blanked") << QJsonValue(u"Celiachia"_s) << u"Nessuna"_s << true;
    }
    void changesLeaveUntouchedFieldsOut() {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        // The text the form showed on opening: the stored note when it is "Celiachia", otherwise
        // "Nessuna", since null, "" and "Nessuna" all show as that.
        const QString shownAsTyped = stored.toString() == u"Celiachia"_s ? stored.toString() : u"Nessuna"_s;
        // The first object holds the stored values and the second what the form showed.
        const OpenedColumns opened(
            {{u"last_name"_s, u"Bianchi"_s}, {u"allergies_and_notes"_s, stored}},
            {{u"last_name"_s, u"Bianchi"_s}, {u"allergies_and_notes"_s, shownAsTyped}});
        // last_name changes from Bianchi to Rossi in every row, so it is always sent; the notes go
        // only when typed differs from shownAsTyped, as in "none, written" and "a note, blanked".
        const QJsonObject changes =
            opened.changes(u"children"_s, {{u"last_name"_s, u"Rossi"_s}, {u"allergies_and_notes"_s, typed}});
        QCOMPARE(changes.value(u"last_name"_s), QJsonValue(u"Rossi"_s));
        QCOMPARE(changes.contains(u"allergies_and_notes"_s), sent);
    }

    // A conflict reads as the page shows its values: a time as "HH:mm", a changed day of a menu by its
    // weekday and dishes, a day of the standard week by its hours.
    void conflictMessagesUseThePagesWords() {
        const QString deadline = changedColumns::conflictMessage(
            u"school_tenants"_s, {{u"canteen_booking_deadline"_s, u"11:30:00"_s}});
        // The stored "11:30:00" is shown as "11:30".
        QVERIFY2(deadline.contains(u"«Scadenza odierna» ora è 11:30."_s), qPrintable(deadline));

        const QString menu = changedColumns::conflictMessage(
            u"canteen_menu_plans"_s,
            {{u"weekly_schedule"_s, QJsonObject{{u"2"_s, menuDay(u"Latte"_s, u"Pasta al pomodoro"_s)}}}});
        // Day "2" is named Martedì, and its breakfast and first course are listed under the page's
        // labels.
        QVERIFY2(menu.contains(u"«Martedì» ora è: Colazione «Latte», Primo Piatto «Pasta al pomodoro»"_s),
                 qPrintable(menu));
        // The menu message must not contain "Orario".
        QVERIFY(!menu.contains(u"Orario"_s));

        // QJsonObject keeps its keys sorted, so day "1" precedes "5" whatever the order written;
        // "07:30:00" is shown as 07:30 and "15:00" as it is.
        const QString week = changedColumns::conflictMessage(
            u"school_tenants"_s,
            {{u"weekly_schedule"_s, QJsonObject{{u"5"_s, QJsonObject{{u"is_open"_s, false}}},
                                                {u"1"_s, QJsonObject{{u"is_open"_s, true},
                                                                     {u"start_time"_s, u"07:30:00"_s},
                                                                     {u"end_time"_s, u"15:00"_s}}}}}});
        QVERIFY2(week.contains(u"«Lunedì» ora è aperto dalle 07:30 alle 15:00; «Venerdì» ora è chiuso"_s),
                 qPrintable(week));
    }
};

PIMBROOK_TEST_CLASS(ChangedColumnsTest)
#include "test_changed_columns.moc"
