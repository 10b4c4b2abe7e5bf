/*
 * Runs inserts, upserts, updates and deletes through the REST service, with a fresh DataFixture
 * per test. Each test checks the status code, the PostgreSQL-style error code and message, the
 * stored values, and the change events collected in f->changes. A refused write must leave the
 * table empty and record no change. The tests cover type and constraint checks per column kind,
 * how time values are normalised and matched by filters, unique-key conflicts, values the server
 * fills in, upsert statuses with on_conflict, and the refusal of an update or delete that has no
 * filter.
 */
#include "data_fixture.h"
#include "test_registry.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace datatest;

class WritesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> f;

    // A minimal profile with the required columns and the accepted role PARENT. Tests vary only
    // the id and the e-mail.
    static QJsonObject profile(const QString& id, const QString& email) {
        return {{u"id"_s, id},
                {u"school_id"_s, u"S1"_s},
                {u"first_name"_s, u"A"_s},
                {u"last_name"_s, u"B"_s},
                {u"email"_s, email},
                {u"role"_s, u"PARENT"_s}};
    }
    // child_id and date form the unique set that the upserts name in on_conflict. notes is sent as
    // an explicit null, so a later merge visibly changes it.
    static QJsonObject booking(const QString& id, const QString& child, const QString& date) {
        return {{u"id"_s, id},
                {u"school_id"_s, u"S1"_s},
                {u"child_id"_s, child},
                {u"date"_s, date},
                {u"booked_at"_s, u"2025-03-03T09:12:00.000"_s},
                {u"notes"_s, QJsonValue::Null}};
    }

private Q_SLOTS:
    void init() { f = std::make_unique<DataFixture>(); }
    void cleanup() { f.reset(); }

    void validation_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // The required columns of a class, without a colour. Each row below appends one colour
        // value, so only that column's check is exercised.
        const QByteArray cls = R"("id":"k1","school_id":"S1","name":"Gialla")";
        // email is left out entirely. A missing required column fails with 23502, the same code as
        // an explicit null.
        QTest::newRow("required column missing")
            << u"profiles"_s
            << R"({"id":"p1","school_id":"S1","first_name":"A","last_name":"B","role":"PARENT"})"_ba << 400
            << u"23502"_s
            << u"null value in column \"email\" of relation \"profiles\" violates not-null constraint"_s;
        QTest::newRow("required column null")
            << u"school_classes"_s << "{" + cls + R"(,"color":null})" << 400 << u"23502"_s << QString();
        // Lower-case admin is refused as a check violation (23514) that names the constraint, even
        // though the upper-case role exists.
        QTest::newRow("enumeration is case-sensitive")
            << u"profiles"_s
            << R"({"id":"p1","school_id":"S1","first_name":"A","last_name":"B","email":"a@b.it","role":"admin"})"_ba
            << 400 << u"23514"_s
            << u"new row for relation \"profiles\" violates check constraint \"profiles_role_check\""_s;
        // 22P02 marks a value that cannot be read as the column's type at all. 23514, used further
        // down, marks a readable value outside the allowed range.
        QTest::newRow("text for int") << u"school_classes"_s << "{" + cls + R"(,"color":"red"})" << 400
                                      << u"22P02"_s << u"invalid input syntax for type integer: \"red\""_s;
        QTest::newRow("fraction for int")
            << u"school_classes"_s << "{" + cls + R"(,"color":1.5})" << 400 << u"22P02"_s << QString();
        // 4283215696 is above the 32-bit signed maximum 2147483647 but below 2^32 = 4294967296, so
        // the colour is accepted as an unsigned 32-bit value. The next row is exactly 2^32, one
        // past the top, and fails the range check.
        QTest::newRow("unsigned colour accepted")
            << u"school_classes"_s << "{" + cls + R"(,"color":4283215696})" << 201 << QString() << QString();
        QTest::newRow("colour out of range")
            << u"school_classes"_s << "{" + cls + R"(,"color":4294967296})" << 400 << u"23514"_s << QString();
        QTest::newRow("number for text")
            << u"children"_s << R"({"school_id":"S1","first_name":5})"_ba << 400 << u"22P02"_s << QString();
        QTest::newRow("string for text array")
            << u"children"_s << R"({"school_id":"S1","guardian_ids":"u1"})"_ba << 400 << u"22P02"_s
            << QString();
        QTest::newRow("array for json") << u"school_tenants"_s << R"({"id":"S9","weekly_schedule":[]})"_ba
                                        << 400 << u"22P02"_s << QString();
        // February 30 has the right form but is not a real day. It is refused as bad input syntax
        // (22007), not as a range error.
        QTest::newRow("bad date")
            << u"lunch_bookings"_s
            << R"({"id":"l1","school_id":"S1","child_id":"c","date":"2025-02-30","booked_at":"2025-02-01T10:00:00"})"_ba
            << 400 << u"22007"_s << u"invalid input syntax for type date: \"2025-02-30\""_s;
        QTest::newRow("bad timestamp")
            << u"daily_events"_s
            << R"({"id":"e1","school_id":"S1","title":"t","description":"d","author_id":"a","date":"yesterday","type":"meal"})"_ba
            << 400 << u"22007"_s << u"invalid input syntax for type timestamp: \"yesterday\""_s;
        // Minute 60 fails here on insert. The timeValues rows below cover the other accepted and
        // refused spellings.
        QTest::newRow("bad time") << u"school_tenants"_s
                                  << R"({"id":"S9","canteen_booking_deadline":"8:60"})"_ba << 400
                                  << u"22007"_s << u"invalid input syntax for type time: \"8:60\""_s;
        // A rating of 6 is refused as a check violation, past the top of the allowed scale.
        QTest::newRow("rating out of range")
            << u"school_feedbacks"_s
            << R"({"school_id":"S1","user_id":"u","user_name":"n","user_role":"GENITORE","rating":6})"_ba
            << 400 << u"23514"_s << QString();
        // The asset object has url, media_type and created_at but not the field the row name calls
        // kind. The JSON value is refused with a check violation rather than a type error.
        QTest::newRow("media asset without kind")
            << u"daily_events"_s
            << R"({"id":"e1","school_id":"S1","title":"t","description":"d","author_id":"a","date":"2025-03-01T10:00:00","type":"meal","media_assets":[{"url":"u","media_type":"gif","created_at":"2025-03-01T10:00:00"}]})"_ba
            << 400 << u"23514"_s << QString();
        // An unknown column is reported with PGRST204 and a message naming the column and the
        // table.
        QTest::newRow("unknown column")
            << u"children"_s << R"({"school_id":"S1","nickname":"x"})"_ba << 400 << u"PGRST204"_s
            << u"Could not find the 'nickname' column of 'children' in the schema cache"_s;
        QTest::newRow("invalid json")
            << u"children"_s << R"({"school_id":)"_ba << 400 << u"PGRST102"_s << QString();
        // In a batch every object must carry the same keys. Here the second object adds
        // first_name, so the whole request is refused with PGRST102.
        QTest::newRow("array keys differ")
            << u"children"_s << R"([{"school_id":"S1"},{"school_id":"S1","first_name":"x"}])"_ba << 400
            << u"PGRST102"_s << u"All object keys must match"_s;
        // The first element is valid on its own, yet the failed second element leaves the table
        // empty: the batch is written all or nothing.
        QTest::newRow("second element bad writes nothing")
            << u"children"_s << R"([{"id":"ok","school_id":"S1"},{"id":"bad","school_id":null}])"_ba << 400
            << u"23502"_s << QString();
    }
    // On any refusal the table must hold no rows and no change may be recorded. An empty expected
    // message means only the code is compared.
    void validation() {
        QFETCH(QString, table);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const Reply r = f->request(service(), "POST", table, {}, body);
        QCOMPARE(r.status, status);
        if (status >= 400) {
            QCOMPARE(r.code(), code);
            if (!message.isEmpty()) QCOMPARE(r.message(), message);
            QCOMPARE(f->rows(table).size(), 0);
            QVERIFY(f->changes.isEmpty());
        }
    }

    // Times are read as the database reads them and kept in one form, so a filter written either way
    // finds the row; an impossible time is refused.
    void timeValues_data() {
        // Filtering with the sent spelling must find the stored row. This needs the server to
        // store one canonical form and to normalise filter values in the same way.
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("stored"); // empty: refused with 22007
        QTest::newRow("canonical") << u"07:05:00"_s << u"07:05:00"_s;
        // Each part is padded to two digits, so 7:5:00 becomes 07:05:00. A missing seconds part is
        // filled with :00.
        QTest::newRow("one-digit parts") << u"7:5:00"_s << u"07:05:00"_s;
        QTest::newRow("no seconds") << u"7:05"_s << u"07:05:00"_s;
        QTest::newRow("one-digit seconds") << u"07:05:3"_s << u"07:05:03"_s;
        QTest::newRow("blanks around") << u" 08:30 "_s << u"08:30:00"_s;
        // A fraction keeps its digits minus trailing zeros: .250 becomes .25 and .000 disappears,
        // as the next row shows.
        QTest::newRow("fraction kept without trailing zeros") << u"8:30:15.250"_s << u"08:30:15.25"_s;
        QTest::newRow("zero fraction dropped") << u"08:30:15.000"_s << u"08:30:15"_s;
        // 24:00 is accepted as the end of the day. Any later time, such as 24:00:01, is refused.
        QTest::newRow("end of day") << u"24:00"_s << u"24:00:00"_s;
        QTest::newRow("past the end of day") << u"24:00:01"_s << QString();
        QTest::newRow("hour 25") << u"25:00"_s << QString();
        QTest::newRow("minute 60") << u"12:60"_s << QString();
        // Each part takes one or two digits, so 007 is refused. A bare hour has no minutes and is
        // refused too.
        QTest::newRow("three-digit hour") << u"007:05"_s << QString();
        QTest::newRow("hour only") << u"7"_s << QString();
        QTest::newRow("words") << u"noon"_s << QString();
        // An empty value is refused like the words above.
        QTest::newRow("empty") << QString() << QString();
    }
    void timeValues() {
        QFETCH(QString, sent);
        QFETCH(QString, stored);
        const Reply r = f->post(
            service(), u"school_tenants"_s,
            QJsonObject{{u"id"_s, u"S9"_s}, {u"name"_s, u"Nove"_s}, {u"canteen_booking_deadline"_s, sent}});
        // An empty expected value means the time must be refused with 22007 and no tenant row
        // written.
        if (stored.isEmpty()) {
            QCOMPARE(r.status, 400);
            QCOMPARE(r.code(), u"22007"_s);
            QCOMPARE(f->rows(u"school_tenants"_s).size(), 0);
            return;
        }
        QCOMPARE(r.status, 201);
        const QJsonArray rows = f->rows(u"school_tenants"_s, "select=canteen_booking_deadline");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value(u"canteen_booking_deadline"_s).toString(), stored);
        // The sent spelling as a filter finds the same row.
        const QByteArray filter = "select=id&canteen_booking_deadline=eq." + QUrl::toPercentEncoding(sent);
        // Percent-encoding sends the blanks and colons of the sent spelling unchanged. For
        // example, " 08:30 " goes out as %2008%3A30%20 and must still match the stored 08:30:00.
        QCOMPARE(f->rows(u"school_tenants"_s, filter).size(), 1);
    }

    // The second post reuses id p1. It gets 409 with 23505, the primary-key constraint name, and a
    // details line naming the key and its value.
    void duplicateKeys() {
        QCOMPARE(f->post(service(), u"profiles"_s, profile(u"p1"_s, u"a@b.it"_s)).status, 201);
        Reply r = f->post(service(), u"profiles"_s, profile(u"p1"_s, u"other@b.it"_s));
        QCOMPARE(r.status, 409);
        QCOMPARE(r.code(), u"23505"_s);
        QCOMPARE(r.message(), u"duplicate key value violates unique constraint \"profiles_pkey\""_s);
        QCOMPARE(r.json().toObject().value(u"details"_s).toString(), u"Key (id)=(p1) already exists."_s);
        // E-mails are stored trimmed and lower-cased, so case variants collide.
        r = f->post(service(), u"profiles"_s, profile(u"p2"_s, u"  A@B.IT "_s));
        // After trimming and lower-casing, the address equals the first profile's, so the unique
        // e-mail constraint refuses it.
        QCOMPARE(r.status, 409);
        QCOMPARE(r.message(), u"duplicate key value violates unique constraint \"profiles_email_key\""_s);
        // The first stored address is unchanged: the refused insert neither replaced it nor added
        // a row.
        QCOMPARE(f->rows(u"profiles"_s, "select=email").first().toObject().value(u"email"_s).toString(),
                 u"a@b.it"_s);
    }

    // The client sends its own created_at from 2000. The reply shows the server ignored it,
    // generated the id and filled read_by.
    void insertFillsServerValues() {
        const Reply r = f->post(service(), u"chat_messages"_s,
                                QJsonObject{{u"school_id"_s, u"S1"_s},
                                            {u"sender_id"_s, u"u1"_s},
                                            {u"content"_s, u"ciao"_s},
                                            {u"scope"_s, u"GLOBAL"_s},
                                            {u"created_at"_s, u"2000-01-01T00:00:00Z"_s}},
                                "select=id,created_at,read_by", kRepresentation);
        QCOMPARE(r.status, 201);
        const QJsonObject row = r.rows().first().toObject();
        // Only the selected columns come back. QJsonObject keeps its keys sorted, hence this
        // order.
        QCOMPARE(row.keys(), (QStringList{u"created_at"_s, u"id"_s, u"read_by"_s}));
        // A lower-case version 4 UUID: the third group starts with 4.
        QVERIFY(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$"_s)
                    .match(row.value(u"id"_s).toString())
                    .hasMatch());
        QVERIFY(!row.value(u"created_at"_s).toString().startsWith(u"2000"_s));
        // Timestamps come back with an explicit +00:00 offset.
        QVERIFY(row.value(u"created_at"_s).toString().endsWith(u"+00:00"_s));
        QCOMPARE(row.value(u"read_by"_s).toArray(), QJsonArray());
        // One insert records exactly one change event, of type Insert.
        QCOMPARE(f->changes.size(), 1);
        QCOMPARE(f->changes.first().type, server::RowChange::Type::Insert);
    }

    // Covers upsert outcomes: 201 when a row is new, 200 when a row is merged, 409 when the merge
    // would move a primary key onto an existing row, and 42P10 when on_conflict names no unique
    // set.
    void upsertStatuses() {
        const server::HeaderList merge{{"prefer", "resolution=merge-duplicates"}};
        // The blank after the comma in on_conflict is percent-encoded and accepted. The row is
        // new, so the answer is 201 with an empty body, since no representation is asked for.
        Reply r = f->post(service(), u"lunch_bookings"_s, booking(u"b1"_s, u"C7"_s, u"2025-03-04"_s),
                          "on_conflict=child_id,%20date", merge);
        QCOMPARE(r.status, 201);
        QVERIFY(r.body.isEmpty());
        QJsonObject again = booking(u"b2"_s, u"C7"_s, u"2025-03-04"_s);
        again.insert(u"notes"_s, u"senza glutine"_s);
        // Same child and date under a new id b2, so the existing row is merged and the answer is
        // 200. The two prefer headers, sent separately, both apply.
        r = f->post(service(), u"lunch_bookings"_s, again, "on_conflict=child_id,date",
                    {{"prefer", "resolution=merge-duplicates"}, {"prefer", "return=representation"}});
        QCOMPARE(r.status, 200);
        // Every sent column is written, the id included: the one row now carries the new id.
        QCOMPARE(r.ids(), QStringList{u"b2"_s});
        QCOMPARE(r.rows().first().toObject().value(u"notes"_s).toString(), u"senza glutine"_s);
        QCOMPARE(f->rows(u"lunch_bookings"_s).size(), 1);
        QCOMPARE(f->rows(u"lunch_bookings"_s).first().toObject().value(u"id"_s).toString(), u"b2"_s);

        // A sent id that names another row is a conflict, and nothing changes.
        f->post(service(), u"lunch_bookings"_s, booking(u"b5"_s, u"C7"_s, u"2025-03-07"_s),
                "on_conflict=child_id,date", merge);
        // b5 is first booked on another date. It is then sent with 2025-03-04, which matches b2's
        // unique set, but writing its id onto that row would collide with b5's own row. The answer
        // is 409 and b2 stays as it was.
        r = f->post(service(), u"lunch_bookings"_s, booking(u"b5"_s, u"C7"_s, u"2025-03-04"_s),
                    "on_conflict=child_id,date", merge);
        QCOMPARE(r.status, 409);
        QCOMPARE(r.code(), u"23505"_s);
        QCOMPARE(f->rows(u"lunch_bookings"_s, "date=eq.2025-03-04").first().toObject().value(u"id"_s),
                 QJsonValue(u"b2"_s));
        // Removes b5 so the batch below meets only b2 and the new b3.
        f->del(service(), u"lunch_bookings"_s, "id=eq.b5");

        // A batch (matched on the primary key) with one new row answers 201.
        r = f->post(service(), u"lunch_bookings"_s,
                    QJsonArray{booking(u"b2"_s, u"C7"_s, u"2025-03-04"_s),
                               booking(u"b3"_s, u"C7"_s, u"2025-03-05"_s)},
                    {}, {{"prefer", "resolution=merge-duplicates, return=minimal"}});
        // Here merge-duplicates and return=minimal travel together in one comma-separated prefer
        // header.
        QCOMPARE(r.status, 201);

        // Without merge-duplicates a taken UNIQUE set is a conflict.
        r = f->post(service(), u"lunch_bookings"_s, booking(u"b9"_s, u"C7"_s, u"2025-03-05"_s));
        // b9 is a new id, but C7 on 2025-03-05 is already taken by b3. The details name both
        // columns of the unique set and their values.
        QCOMPARE(r.status, 409);
        QCOMPARE(r.json().toObject().value(u"details"_s).toString(),
                 u"Key (child_id, date)=(C7, 2025-03-05) already exists."_s);
        // notes belongs to no unique set, so naming it in on_conflict is refused with 42P10.
        QCOMPARE(f->post(service(), u"lunch_bookings"_s, booking(u"b9"_s, u"C7"_s, u"2025-03-06"_s),
                         "on_conflict=notes", merge)
                     .code(),
                 u"42P10"_s);
    }

    // A PATCH without a filter, and a DELETE with only limit, are refused with 21000. Filtered
    // writes answer 204, or 200 with a representation. Updates are checked like inserts.
    void updateAndDelete() {
        // Seeding is recorded as changes too, so those are cleared before this test counts its
        // own.
        f->seed(u"profiles"_s, {profile(u"p1"_s, u"a@b.it"_s), profile(u"p2"_s, u"c@d.it"_s)});
        f->changes.clear();

        // The patch has an empty query and the delete has only limit=1. Neither has a filter, so
        // both are refused with 21000.
        Reply r = f->patch(service(), u"profiles"_s, {}, {{u"first_name"_s, u"X"_s}});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.code(), u"21000"_s);
        QCOMPARE(r.message(), u"UPDATE requires a WHERE clause"_s);
        r = f->del(service(), u"profiles"_s, "limit=1");
        QCOMPARE(r.code(), u"21000"_s);
        QCOMPARE(r.message(), u"DELETE requires a WHERE clause"_s);

        // Without return=representation, a successful update answers 204 with no body.
        r = f->patch(service(), u"profiles"_s, "id=eq.p1", {{u"first_name"_s, u"Maria"_s}});
        QCOMPARE(r.status, 204);
        // select narrows the returned row to id and first_name. Its value Maria shows that the
        // previous update was kept.
        r = f->patch(service(), u"profiles"_s, "id=eq.p1&select=id,first_name", {{u"last_name"_s, u"Neri"_s}},
                     kRepresentation);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.rows(), (QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"first_name"_s, u"Maria"_s}}}));
        // A filter that matches nothing is not an error: the answer is 200 with an empty array.
        r = f->patch(service(), u"profiles"_s, "id=eq.nobody", {{u"last_name"_s, u"Neri"_s}},
                     kRepresentation);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.rows(), QJsonArray());
        QCOMPARE(f->patch(service(), u"profiles"_s, "id=eq.p1", {{u"role"_s, u"OWNER"_s}}).code(),
                 u"23514"_s);
        QCOMPARE(f->patch(service(), u"profiles"_s, "id=eq.p1", {{u"email"_s, u"c@d.it"_s}}).code(),
                 u"23505"_s);
        QCOMPARE(f->patch(service(), u"profiles"_s, "id=eq.p1", {{u"age"_s, 3}}).code(), u"PGRST204"_s);

        // A delete with representation returns the removed row. The second delete finds nothing
        // and still answers 204.
        r = f->del(service(), u"profiles"_s, "id=eq.p2", kRepresentation);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.ids(), QStringList{u"p2"_s});
        QCOMPARE(f->del(service(), u"profiles"_s, "id=eq.p2").status, 204);

        // Three changes were recorded: the two successful updates of p1 and the delete of p2. The
        // failed updates and the writes that matched nothing add none. The delete event carries
        // the removed row as oldRecord.
        QCOMPARE(f->changes.size(), 3);
        QCOMPARE(f->changes.at(0).type, server::RowChange::Type::Update);
        QCOMPARE(f->changes.at(1).record.value(u"last_name"_s).toString(), u"Neri"_s);
        QCOMPARE(f->changes.at(2).type, server::RowChange::Type::Delete);
        QCOMPARE(f->changes.at(2).oldRecord.value(u"id"_s).toString(), u"p2"_s);
    }
};

PIMBROOK_TEST_CLASS(WritesTest)
#include "test_writes.moc"
