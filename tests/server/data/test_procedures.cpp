#include "core/wall_clock.h"
#include "schema/chat_unread_tally.h"
#include "school_world.h"
#include "test_registry.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace datatest;

// A chat message of S1.
QJsonObject chatMessage(const QString& id, const QString& sender, const QString& scope,
                        const QJsonValue& target, const QJsonArray& readBy = {}) {
    return {{u"id"_s, id},       {u"school_id"_s, u"S1"_s}, {u"sender_id"_s, sender}, {u"content"_s, id},
            {u"scope"_s, scope}, {u"target_id"_s, target},  {u"read_by"_s, readBy}};
}

class ProceduresTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> f;

    // e1's class ids, sorted.
    QStringList educatorLinks() {
        QStringList stored;
        for (const auto& row : f->rows(u"educator_classes"_s, "educator_id=eq.e1&order=class_id.asc"))
            stored.append(row.toObject().value(u"class_id"_s).toString());
        return stored;
    }
    Reply rpc(const QString& caller, const QString& name, const QByteArray& body = "{}") {
        return f->request(callerNamed(caller), "POST", u"rpc/"_s + name, {}, body);
    }
    QStringList idsOf(const QString& table, const QByteArray& query = "order=id.asc") {
        QStringList out;
        for (const auto& r : f->rows(table, query))
            out.append(r.toObject().value(u"id"_s).toString());
        return out;
    }

    // Unread per room ("scope/target" to count) as the kept counts give it, and as counting the whole
    // history gives it.
    QMap<QString, int> kept(const QString& reader, const QString& school) {
        return countsOf(server::ChatUnreadTally::unreadQuery(), {reader, school});
    }
    QMap<QString, int> recounted(const QString& reader, const QString& school) {
        return countsOf(u"SELECT scope, target_id, count(*) FROM chat_messages WHERE sender_id IS NOT ? "
                        "AND school_id = ? AND NOT EXISTS (SELECT 1 FROM json_each(read_by) WHERE value = ?) "
                        "GROUP BY scope, target_id"_s,
                        {reader, school, reader});
    }
    QMap<QString, int> countsOf(const QString& sql, const QVariantList& binds) {
        QSqlQuery q(f->db.connection());
        q.prepare(sql);
        for (const auto& bind : binds)
            q.addBindValue(bind);
        if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
        QMap<QString, int> counts;
        while (q.next())
            counts.insert(q.value(0).toString() + u'/' + q.value(1).toString(), q.value(2).toInt());
        return counts;
    }

private Q_SLOTS:
    void init() {
        f = std::make_unique<DataFixture>();
        seedSchoolWorld(*f);
    }
    void cleanup() {
        f.reset();
        server::setWallClock({});
    }

    void unknownNamesAndArguments_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown function")
            << u"drop_everything"_s << "{}"_ba
            << u"Could not find the function public.drop_everything without parameters "
               "in the schema cache"_s;
        QTest::newRow("wrong argument name")
            << u"get_next_invoice_number"_s << R"({"school_id":"S1"})"_ba
            << u"Could not find the function public.get_next_invoice_number(school_id) in the schema cache"_s;
        QTest::newRow("extra argument")
            << u"delete_my_account"_s << R"({"now":true})"_ba
            << u"Could not find the function public.delete_my_account(now) in the schema "
               "cache"_s;
    }
    void unknownNamesAndArguments() {
        QFETCH(QString, name);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const Reply r = rpc(u"a1"_s, name, body);
        QCOMPARE(r.status, 404);
        QCOMPARE(r.code(), u"PGRST202"_s);
        QCOMPARE(r.message(), message);
    }

    void invoiceNumbersIncreasePerSchoolAndYear() {
        QSqlQuery q(f->db.connection());
        QVERIFY(q.exec(
            u"INSERT INTO invoice_counters VALUES ('S1', %1, 41)"_s.arg(QDate::currentDate().year() - 1)));
        QList<qint64> numbers;
        for (int i = 0; i < 3; ++i) {
            const Reply r = rpc(u"a1"_s, u"get_next_invoice_number"_s, R"({"p_school_id":"S1"})");
            QCOMPARE(r.status, 200);
            numbers.append(r.json().toInteger());
        }
        QCOMPARE(numbers, (QList<qint64>{1, 2, 3})); // last year's counter does not carry over
        QCOMPARE(rpc(u"b1"_s, u"get_next_invoice_number"_s, R"({"p_school_id":"S2"})").json().toInteger(), 1);
        for (const auto& caller : {u"a1"_s, u"e1"_s, u"p1"_s, u"anon"_s}) {
            const QByteArray school = caller == u"a1"_s ? "S2" : "S1";
            const Reply r = rpc(caller, u"get_next_invoice_number"_s, "{\"p_school_id\":\"" + school + "\"}");
            QCOMPARE(r.status, 403);
            QCOMPARE(r.code(), u"42501"_s);
        }
        QCOMPARE(rpc(u"a1"_s, u"get_next_invoice_number"_s, R"({"p_school_id":"S1"})").json().toInteger(), 4);
    }

    // Two fees of a school never share a number of a year, whoever writes it: another year, another
    // school or no number is free; the store itself refuses what slips past the data API.
    void invoiceNumbersAreUniqueInTheStore() {
        const QJsonObject seven{{u"invoice_number"_s, 7}, {u"invoice_year"_s, 2026}};
        QCOMPARE(f->patch(service(), u"school_fees"_s, "id=eq.f1", seven).status, 204);
        const Reply twice = f->patch(service(), u"school_fees"_s, "id=eq.f2", seven);
        QCOMPARE(twice.status, 409);
        QCOMPARE(twice.code(), u"23505"_s);
        QVERIFY(f->rows(u"school_fees"_s, "id=eq.f2").first()[u"invoice_number"_s].isNull());
        QCOMPARE(f->patch(service(), u"school_fees"_s, "id=eq.f2",
                          {{u"invoice_number"_s, 7}, {u"invoice_year"_s, 2025}})
                     .status,
                 204);
        QSqlQuery q(f->db.connection());
        QVERIFY(!q.exec(u"UPDATE school_fees SET invoice_number = 7, invoice_year = 2026 WHERE id = 'f3'"_s));
        QVERIFY(f->rows(u"school_fees"_s, "id=eq.f3").first()[u"invoice_number"_s].isNull());
    }

    // A counter behind the fees (a database put back from a copy): the procedure passes over a number a fee
    // already holds instead of failing on it.
    void numberingPassesOverHeldNumbers() {
        server::setWallClock(
            [] { return QDateTime(QDate(2026, 5, 4), QTime(10, 0), QTimeZone("Europe/Rome")); });
        QCOMPARE(f->patch(service(), u"school_fees"_s, "id=eq.f2",
                          {{u"invoice_number"_s, 1}, {u"invoice_year"_s, 2026}})
                     .status,
                 204);
        const Reply r = rpc(u"a1"_s, u"number_school_fee"_s, R"({"p_fee_id":"f1"})");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.json()[u"invoice_number"_s].toInt(), 2);
    }

    // A database that already holds two fees with one number starts, keeps them, and its log names them;
    // writes refuse a third meanwhile, and once mended the next start makes the rule part of the store.
    void duplicatesOfAnOlderDatabaseAreNamedAtStart() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"old.db"_s);
        {
            DataFixture old({}, file);
            seedSchoolWorld(old);
            QSqlQuery q(old.db.connection());
            QVERIFY(q.exec(u"DROP INDEX uniq_school_fees_school_id_invoice_year_invoice_number"_s));
            QVERIFY(q.exec(
                u"UPDATE school_fees SET invoice_number = 5, invoice_year = 2026 WHERE id IN ('f1', 'f2')"_s));
        }
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(u"^school_fees: .*\\(school_id, invoice_year, invoice_number\\).*"
                               "\\(S1, 2026, 5\\) in rows f[12], f[12]$"_s));
        f = std::make_unique<DataFixture>(server::DataSettings{}, file);
        QCOMPARE(f->rows(u"school_fees"_s, "invoice_number=eq.5").size(), 2);
        QCOMPARE(f->patch(service(), u"school_fees"_s, "id=eq.f3",
                          {{u"invoice_number"_s, 5}, {u"invoice_year"_s, 2026}})
                     .status,
                 409);
        QCOMPARE(f->patch(service(), u"school_fees"_s, "id=eq.f2", {{u"invoice_number"_s, 6}}).status, 204);
        f = std::make_unique<DataFixture>(server::DataSettings{}, file);
        QSqlQuery q(f->db.connection());
        QVERIFY(!q.exec(u"UPDATE school_fees SET invoice_number = 5, invoice_year = 2026 WHERE id = 'f3'"_s));
    }

    // A database of an earlier version, whose fees have no year: it gains the column at start with its
    // rows kept; a number kept there stays without a year, and a fee numbered now takes the server's year.
    void oldDatabaseGainsTheInvoiceYear() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"old.db"_s);
        {
            DataFixture old({}, file);
            seedSchoolWorld(old);
            QSqlQuery q(old.db.connection());
            QVERIFY(q.exec(u"DROP INDEX uniq_school_fees_school_id_invoice_year_invoice_number"_s));
            QVERIFY(q.exec(u"ALTER TABLE school_fees DROP COLUMN invoice_year"_s));
            QVERIFY(q.exec(u"UPDATE school_fees SET invoice_number = 41 WHERE id = 'f3'"_s));
        }
        f = std::make_unique<DataFixture>(server::DataSettings{}, file);
        server::setWallClock(
            [] { return QDateTime(QDate(2031, 1, 1), QTime(0, 5), QTimeZone("Europe/Rome")); });
        const QJsonObject legacy = f->rows(u"school_fees"_s, "id=eq.f3").first().toObject();
        QCOMPARE(legacy.value(u"invoice_number"_s).toInteger(), 41);
        QVERIFY(legacy.value(u"invoice_year"_s).isNull());

        const Reply kept = rpc(u"a1"_s, u"number_school_fee"_s, R"({"p_fee_id":"f3"})");
        QCOMPARE(kept.status, 200);
        QCOMPARE(kept.json().toObject(), (QJsonObject{{u"invoice_number"_s, 41},
                                                      {u"invoice_year"_s, QJsonValue::Null},
                                                      {u"invoice_date"_s, u"2031-01-01"_s}}));
        const Reply fresh = rpc(u"a1"_s, u"number_school_fee"_s, R"({"p_fee_id":"f1"})");
        QCOMPARE(fresh.json().toObject(), (QJsonObject{{u"invoice_number"_s, 1},
                                                       {u"invoice_year"_s, 2031},
                                                       {u"invoice_date"_s, u"2031-01-01"_s}}));
        QCOMPARE(
            f->rows(u"school_fees"_s, "id=eq.f1").first().toObject().value(u"invoice_year"_s).toInteger(),
            2031);
    }

    // Counted per chat the caller may read: the caller's own messages and those whose read list holds
    // the caller are left out; other schools and anonymous callers are refused.
    void chatUnreadCountsPerReadableChat_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QStringList>("counts"); // "scope/target=n", sorted
        QTest::newRow("parent") << u"p1"_s
                                << QStringList{u"CLASS/k1=1"_s, u"CLASS_PARENTS/k1=1"_s, u"FAMILY/c1=1"_s,
                                               u"GLOBAL/=2"_s};
        QTest::newRow("educator") << u"e1"_s
                                  << QStringList{u"CLASS/k1=1"_s, u"CLASS_PARENTS/k1=1"_s, u"FAMILY/c1=1"_s,
                                                 u"GLOBAL/=1"_s};
        QTest::newRow("administrator") << u"a1"_s << QStringList{u"FAMILY/c1=1"_s, u"GLOBAL/=1"_s};
    }
    void chatUnreadCountsPerReadableChat() {
        QFETCH(QString, caller);
        QFETCH(QStringList, counts);
        f->seed(u"chat_messages"_s, {QJsonObject{{u"school_id"_s, u"S1"_s},
                                                 {u"sender_id"_s, u"p1"_s},
                                                 {u"content"_s, u"x"_s},
                                                 {u"scope"_s, u"FAMILY"_s},
                                                 {u"target_id"_s, u"c1"_s},
                                                 {u"read_by"_s, QJsonArray{u"e1"_s}}},
                                     QJsonObject{{u"school_id"_s, u"S1"_s},
                                                 {u"sender_id"_s, u"e1"_s},
                                                 {u"content"_s, u"y"_s},
                                                 {u"scope"_s, u"GLOBAL"_s},
                                                 {u"target_id"_s, QJsonValue()},
                                                 {u"read_by"_s, QJsonArray()}}});
        const Reply r = rpc(caller, u"chat_unread_counts"_s, R"({"p_school_id":"S1"})");
        QCOMPARE(r.status, 200);
        QStringList got;
        for (const auto& v : r.json().toArray()) {
            const QJsonObject o = v.toObject();
            got.append(u"%1/%2=%3"_s.arg(o.value(u"scope"_s).toString(), o.value(u"target_id"_s).toString())
                           .arg(o.value(u"count"_s).toInteger()));
        }
        got.sort();
        QCOMPARE(got, counts);
        for (const auto& other : {u"b1"_s, u"anon"_s}) {
            const Reply refused = rpc(other, u"chat_unread_counts"_s, R"({"p_school_id":"S1"})");
            QCOMPARE(refused.status, 403);
        }
    }

    // The kept counts against a count over the whole history, for every reader of both schools, after each
    // way a message is written: inserted with a read list (repeats, the sender, a non-text entry), read,
    // moved to another room or sender, written and deleted by plain SQL, deleted by the data API and with
    // its family's child.
    void keptUnreadCountsFollowEveryWrite() {
        const auto agree = [&](const char* step) {
            for (const auto& school : {u"S1"_s, u"S2"_s})
                for (const auto& reader : {u"a1"_s, u"e1"_s, u"p1"_s, u"p2"_s, u"d1"_s, u"b1"_s})
                    if (kept(reader, school) != recounted(reader, school)) {
                        qWarning() << step << reader << kept(reader, school) << recounted(reader, school);
                        return false;
                    }
            return true;
        };
        QVERIFY(agree("seeded"));
        f->seed(u"chat_messages"_s,
                {chatMessage(u"n1"_s, u"p1"_s, u"FAMILY"_s, u"c1"_s, {u"e1"_s, u"e1"_s, u"p1"_s}),
                 chatMessage(u"n2"_s, u"e1"_s, u"FAMILY"_s, u"c1"_s),
                 chatMessage(u"n3"_s, u"e1"_s, u"GLOBAL"_s, {}, {u"a1"_s}),
                 chatMessage(u"n4"_s, u"p2"_s, u"CLASS_PARENTS"_s, u"k2"_s, {u"p1"_s})});
        QVERIFY(agree("inserted"));
        QCOMPARE(kept(u"p1"_s, u"S1"_s).value(u"FAMILY/c1"_s), 2); // m4 and n2: n1 is p1's own
        QCOMPARE(kept(u"e1"_s, u"S1"_s).value(u"FAMILY/c1"_s), 1); // m4: n1 read once however often named

        QCOMPARE(f->patch(service(), u"chat_messages"_s, "id=in.(n2,m4)",
                          {{u"read_by"_s, QJsonArray{u"p1"_s, u"d1"_s}}})
                     .status,
                 204);
        QVERIFY(agree("read"));
        QVERIFY(!kept(u"p1"_s, u"S1"_s).contains(u"FAMILY/c1"_s)); // a room read to the end is not listed
        QCOMPARE(f->patch(service(), u"chat_messages"_s, "id=eq.n3",
                          {{u"scope"_s, u"CLASS"_s}, {u"target_id"_s, u"k1"_s}, {u"sender_id"_s, u"a1"_s}})
                     .status,
                 204);
        QVERIFY(agree("moved"));
        QCOMPARE(f->del(service(), u"chat_messages"_s, "id=eq.n1").status, 204);
        QVERIFY(agree("deleted by the data API"));
        QSqlQuery q(f->db.connection());
        QVERIFY(q.exec(
            u"INSERT INTO chat_messages (id, school_id, sender_id, content, scope, target_id, read_by) "
            "VALUES ('n5', 'S1', 'a1', 'z', 'CLASS', 'k1', '[7, \"p2\", null]')"_s));
        QVERIFY(agree("inserted by SQL"));
        QVERIFY(q.exec(u"DELETE FROM chat_messages WHERE id IN ('m1', 'n4', 'n5')"_s));
        QVERIFY(agree("deleted by SQL"));
        // Only an account still waiting is rejected with its child.
        QCOMPARE(f->patch(service(), u"profiles"_s, "id=eq.p1", {{u"is_approved"_s, false}}).status, 204);
        QCOMPARE(rpc(u"a1"_s, u"delete_user_completely"_s, R"({"target_user_id":"p1"})").status, 204);
        QVERIFY(agree("deleted with the child"));
        QVERIFY(!kept(u"e1"_s, u"S1"_s).contains(u"FAMILY/c1"_s));
    }

    // A database of an earlier version, whose messages were written before the counts were kept: they are
    // counted when the server starts on it, and kept from then on.
    void oldDatabaseGainsKeptUnreadCounts() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"old.db"_s);
        {
            DataFixture old({}, file);
            seedSchoolWorld(old);
            old.seed(u"chat_messages"_s,
                     {chatMessage(u"n1"_s, u"p1"_s, u"FAMILY"_s, u"c1"_s, {u"e1"_s, u"e1"_s})});
            QSqlQuery q(old.db.connection());
            for (const auto& sql : {u"DROP TABLE chat_room_tally"_s, u"DROP TABLE chat_reader_tally"_s,
                                    u"DROP TRIGGER chat_tally_insert"_s, u"DROP TRIGGER chat_tally_delete"_s,
                                    u"DROP TRIGGER chat_tally_update"_s})
                QVERIFY2(q.exec(sql), qPrintable(sql));
            QVERIFY(q.exec(u"INSERT INTO chat_messages (id, school_id, sender_id, content, scope, read_by) "
                           "VALUES ('n2', 'S1', 'e1', 'y', 'GLOBAL', '[\"a1\"]')"_s));
        }
        f = std::make_unique<DataFixture>(server::DataSettings{}, file);
        for (const auto& reader : {u"a1"_s, u"e1"_s, u"p1"_s})
            QCOMPARE(kept(reader, u"S1"_s), recounted(reader, u"S1"_s));
        QCOMPARE(kept(u"e1"_s, u"S1"_s).value(u"FAMILY/c1"_s), 1); // m4 only: n1 was read by e1
        f->seed(u"chat_messages"_s, {chatMessage(u"n3"_s, u"a1"_s, u"FAMILY"_s, u"c1"_s)});
        QCOMPARE(kept(u"e1"_s, u"S1"_s).value(u"FAMILY/c1"_s), 2);
        QCOMPARE(kept(u"e1"_s, u"S1"_s), recounted(u"e1"_s, u"S1"_s));
    }

    void lastAdministratorCannotLeave() {
        Reply r = rpc(u"a1"_s, u"delete_my_account"_s, {});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.code(), u"P0001"_s);
        QCOMPARE(r.message(), u"cannot delete the last administrator of the school"_s);
        QVERIFY(idsOf(u"profiles"_s).contains(u"a1"_s));
        QVERIFY(f->accounts.deleted.isEmpty());
        QVERIFY(f->changes.isEmpty());

        f->seed(u"profiles"_s, {person(u"a2"_s, u"S1"_s, u"ADMIN"_s)});
        r = rpc(u"a1"_s, u"delete_my_account"_s, "null");
        QCOMPARE(r.status, 204);
        QVERIFY(!idsOf(u"profiles"_s).contains(u"a1"_s));
        QCOMPARE(f->accounts.deleted, QStringList{u"a1"_s});
    }

    void leavingParentHandsChildrenOn() {
        // c1: p1 heads it, guardians d1 (delegate), gone (no profile), p3 (parent) → p3 takes over.
        f->seed(u"profiles"_s, {person(u"p3"_s, u"S1"_s, u"PARENT"_s)});
        f->seed(u"children"_s,
                {QJsonObject{{u"id"_s, u"c1"_s},
                             {u"school_id"_s, u"S1"_s},
                             {u"parent_id"_s, u"p1"_s},
                             {u"guardian_ids"_s, QJsonArray{u"d1"_s, u"gone"_s, u"p1"_s, u"p3"_s}}}});
        // c4: only p1 → deleted with its rows.
        f->seed(u"children"_s,
                {QJsonObject{{u"id"_s, u"c4"_s}, {u"school_id"_s, u"S1"_s}, {u"parent_id"_s, u"p1"_s}}});
        f->seed(u"daily_events"_s, {QJsonObject{{u"id"_s, u"ev4"_s},
                                                {u"school_id"_s, u"S1"_s},
                                                {u"title"_s, u"t"_s},
                                                {u"description"_s, u"d"_s},
                                                {u"author_id"_s, u"a1"_s},
                                                {u"date"_s, u"2025-03-01T10:00:00"_s},
                                                {u"type"_s, u"meal"_s},
                                                {u"child_id"_s, u"c4"_s}}});
        f->seed(u"chat_messages"_s, {QJsonObject{{u"id"_s, u"m9"_s},
                                                 {u"school_id"_s, u"S1"_s},
                                                 {u"sender_id"_s, u"p1"_s},
                                                 {u"content"_s, u"x"_s},
                                                 {u"scope"_s, u"FAMILY"_s},
                                                 {u"target_id"_s, u"c4"_s}}});
        f->changes.clear();

        QCOMPARE(rpc(u"p1"_s, u"delete_my_account"_s).status, 204);
        const QJsonObject c1 = f->rows(u"children"_s, "id=eq.c1").first().toObject();
        QCOMPARE(c1.value(u"parent_id"_s).toString(), u"p3"_s);
        QCOMPARE(c1.value(u"guardian_ids"_s).toArray(), (QJsonArray{u"d1"_s, u"gone"_s, u"p3"_s}));
        QVERIFY(!idsOf(u"children"_s).contains(u"c4"_s));
        QVERIFY(!idsOf(u"daily_events"_s).contains(u"ev4"_s));
        QVERIFY(!idsOf(u"chat_messages"_s).contains(u"m9"_s));
        QVERIFY(idsOf(u"chat_messages"_s).contains(u"m1"_s)); // what p1's school wrote elsewhere stays
        QVERIFY(!idsOf(u"profiles"_s).contains(u"p1"_s));
        QCOMPARE(f->accounts.deleted, QStringList{u"p1"_s});
        QVERIFY(!f->changes.isEmpty());
        QCOMPARE(f->changes.last().table, u"profiles"_s);
        QCOMPARE(f->changes.last().type, server::RowChange::Type::Delete);
    }

    void deleteUserCompletely_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("educator may not") << u"e1"_s << u"p2"_s << 403 << true;
        QTest::newRow("admin of another school") << u"b1"_s << u"p2"_s << 403 << true;
        QTest::newRow("never an administrator") << u"a1"_s << u"a1"_s << 403 << true;
        QTest::newRow("anonymous") << u"anon"_s << u"p2"_s << 403 << true;
        QTest::newRow("missing target") << u"a1"_s << u"nobody"_s << 204 << true;
        QTest::newRow("waiting parent and family") << u"a1"_s << u"p2"_s << 204 << true;
        // A rejection of an account another administrator approved meanwhile.
        QTest::newRow("approved parent stays") << u"a1"_s << u"p2"_s << 409 << false;
    }
    void deleteUserCompletely() {
        QFETCH(QString, caller);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(bool, waiting);
        f->seed(u"profiles"_s, {person(u"p2"_s, u"S1"_s, u"PARENT"_s, !waiting)});
        f->seed(u"children"_s, {QJsonObject{{u"id"_s, u"c8"_s},
                                            {u"school_id"_s, u"S1"_s},
                                            {u"parent_id"_s, u"p1"_s},
                                            {u"guardian_ids"_s, QJsonArray{u"p2"_s, u"d1"_s}}}});
        f->changes.clear();
        const QStringList before = idsOf(u"children"_s);
        const Reply r =
            rpc(caller, u"delete_user_completely"_s, "{\"target_user_id\":\"" + target.toUtf8() + "\"}");
        QCOMPARE(r.status, status);
        if (status == 403) QCOMPARE(r.code(), u"42501"_s);
        if (status == 409) {
            QCOMPARE(r.code(), u"P0001"_s);
            QVERIFY(r.message().startsWith(u"changed meanwhile:"_s));
        }
        if (target != u"p2"_s || status != 204) {
            QCOMPARE(idsOf(u"children"_s), before);
            QVERIFY(f->accounts.deleted.isEmpty());
            return;
        }
        QVERIFY(!idsOf(u"children"_s).contains(u"c2"_s));
        QVERIFY(!idsOf(u"school_fees"_s).contains(u"f2"_s));
        QVERIFY(!idsOf(u"chat_messages"_s).contains(u"m5"_s));
        QCOMPARE(f->rows(u"children"_s, "id=eq.c8").first().toObject().value(u"guardian_ids"_s).toArray(),
                 QJsonArray{u"d1"_s});
        QVERIFY(!idsOf(u"profiles"_s).contains(u"p2"_s));
        QCOMPARE(f->accounts.deleted, QStringList{u"p2"_s});
    }

    // School S2's administrator deletes one of S2's parents: rows of S1 that name that parent, or
    // the same child id as that parent's child, are S1's and stay.
    void deleteUserCompletelyStaysInItsSchool() {
        f->seed(u"profiles"_s, {person(u"q9"_s, u"S2"_s, u"PARENT"_s, false)});
        const auto child = [](const QString& id, const QString& school, const QJsonValue& parent,
                              const QJsonValue& guardians) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, school},
                               {u"parent_id"_s, parent},
                               {u"guardian_ids"_s, guardians}};
        };
        // Written with the service key, as only it still could: S1 children naming S2's parent.
        f->seed(u"children"_s, {child(u"y1"_s, u"S2"_s, u"q9"_s, QJsonArray{u"q9"_s}),
                                child(u"c7"_s, u"S1"_s, u"q9"_s, QJsonArray{u"q9"_s, u"p1"_s}),
                                child(u"c6"_s, u"S1"_s, u"p1"_s, QJsonArray{u"q9"_s})});
        const auto fee = [](const QString& id, const QString& school, const QString& childId,
                            const QString& description) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, school},
                               {u"child_id"_s, childId},
                               {u"description"_s, description},
                               {u"iban"_s, u"IT00"_s},
                               {u"amount"_s, 1},
                               {u"due_date"_s, u"2025-03-10T00:00:00"_s}};
        };
        // S1's fee naming the id of S2's child (another description: one child has one fee a month of each).
        f->seed(u"school_fees"_s, {fee(u"fy1"_s, u"S2"_s, u"y1"_s, u"Retta"_s),
                                   fee(u"fy1-s1"_s, u"S1"_s, u"y1"_s, u"Mensa"_s)});

        const Reply r = rpc(u"b1"_s, u"delete_user_completely"_s, R"({"target_user_id":"q9"})");
        QCOMPARE(r.status, 204);
        QVERIFY(!idsOf(u"children"_s).contains(u"y1"_s));
        QVERIFY(!idsOf(u"school_fees"_s).contains(u"fy1"_s));
        QVERIFY(idsOf(u"school_fees"_s).contains(u"fy1-s1"_s));
        QVERIFY(idsOf(u"children"_s).contains(u"c7"_s));
        QCOMPARE(f->rows(u"children"_s, "id=eq.c7").first().toObject().value(u"guardian_ids"_s).toArray(),
                 (QJsonArray{u"q9"_s, u"p1"_s}));
        QCOMPARE(f->rows(u"children"_s, "id=eq.c6").first().toObject().value(u"guardian_ids"_s).toArray(),
                 QJsonArray{u"q9"_s});
    }

    // The class links are replaced as one set; a refused link (a class of another school, someone who is
    // no educator) leaves the links as they were; only an administrator may call it.
    void setEducatorClasses_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("links"); // e1's class ids afterwards, sorted
        const QStringList before{u"k1"_s, u"k9"_s};
        QTest::newRow("replaced, a class named twice linked once")
            << u"a1"_s << R"({"p_educator_id":"e1","p_class_ids":["k2","k2"]})"_ba << 200
            << QStringList{u"k2"_s};
        QTest::newRow("emptied") << u"a1"_s << R"({"p_educator_id":"e1","p_class_ids":[]})"_ba << 200
                                 << QStringList{};
        QTest::newRow("class of another school")
            << u"a1"_s << R"({"p_educator_id":"e1","p_class_ids":["k2","k9"]})"_ba << 403 << before;
        QTest::newRow("educator may not")
            << u"e1"_s << R"({"p_educator_id":"e1","p_class_ids":["k2"]})"_ba << 403 << before;
        QTest::newRow("not an educator")
            << u"a1"_s << R"({"p_educator_id":"p1","p_class_ids":["k2"]})"_ba << 403 << before;
        QTest::newRow("ids not texts")
            << u"a1"_s << R"({"p_educator_id":"e1","p_class_ids":[7]})"_ba << 400 << before;
    }
    void setEducatorClasses() {
        QFETCH(QString, caller);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, links);
        const Reply r = rpc(caller, u"set_educator_classes"_s, body);
        QCOMPARE(r.status, status);
        if (status == 403) QCOMPARE(r.code(), u"42501"_s);
        QCOMPARE(educatorLinks(), links);
    }

    // Only the links named change, on the links as they are now: one neither list names stays, a link
    // there already is not doubled, one gone already is no error; a refused one undoes the whole call.
    void changeEducatorClasses_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("links"); // e1's class ids afterwards, sorted
        const QStringList before{u"k1"_s, u"k9"_s};
        QTest::newRow("one added, the others kept")
            << u"a1"_s << R"({"p_educator_id":"e1","p_added":["k2"],"p_removed":[]})"_ba << 200
            << QStringList{u"k1"_s, u"k2"_s, u"k9"_s};
        QTest::newRow("one removed, the others kept")
            << u"a1"_s << R"({"p_educator_id":"e1","p_added":[],"p_removed":["k1"]})"_ba << 200
            << QStringList{u"k9"_s};
        QTest::newRow("there already, gone already")
            << u"a1"_s << R"({"p_educator_id":"e1","p_added":["k1","k1"],"p_removed":["k2"]})"_ba << 200
            << before;
        QTest::newRow("named in both lists stays")
            << u"a1"_s << R"({"p_educator_id":"e1","p_added":["k1"],"p_removed":["k1"]})"_ba << 200 << before;
        QTest::newRow("a refused add undoes the removal")
            << u"a1"_s << R"({"p_educator_id":"e1","p_added":["dk"],"p_removed":["k1"]})"_ba << 403 << before;
        QTest::newRow("educator may not")
            << u"e1"_s << R"({"p_educator_id":"e1","p_added":["k2"],"p_removed":[]})"_ba << 403 << before;
        QTest::newRow("admin of another school")
            << u"b1"_s << R"({"p_educator_id":"e1","p_added":[],"p_removed":["k1"]})"_ba << 200 << before;
        QTest::newRow("not an educator")
            << u"a1"_s << R"({"p_educator_id":"p1","p_added":["k2"],"p_removed":[]})"_ba << 200 << before;
        QTest::newRow("removed not a list")
            << u"a1"_s << R"({"p_educator_id":"e1","p_added":[],"p_removed":"k1"})"_ba << 400 << before;
        QTest::newRow("a list missing")
            << u"a1"_s << R"({"p_educator_id":"e1","p_added":["k2"]})"_ba << 404 << before;
    }
    void changeEducatorClasses() {
        QFETCH(QString, caller);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, links);
        const Reply r = rpc(caller, u"change_educator_classes"_s, body);
        QCOMPARE(r.status, status);
        if (status == 403) QCOMPARE(r.code(), u"42501"_s);
        QCOMPARE(educatorLinks(), links);
        if (status != 200) return;
        // The answer is the educator's links now, or nothing for an educator the caller does not have.
        const bool changed = caller == u"a1"_s && body.contains("\"e1\"");
        const QJsonArray answer = r.json().toArray();
        QCOMPARE(answer.size(), changed ? 1 : 0);
        if (changed)
            QCOMPARE(answer.first().toObject().value(u"class_ids"_s).toArray(),
                     QJsonArray::fromStringList(links));
    }

    // A family's account goes only when no child of the school names it, decided as it is deleted.
    void deleteAccountIfUnlinked_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("deleted");
        QTest::newRow("unnamed goes with its sign-in") << u"a1"_s << u"u1"_s << 200 << QJsonValue(true);
        QTest::newRow("a guardian stays") << u"a1"_s << u"d1"_s << 200 << QJsonValue(false);
        QTest::newRow("a parent stays") << u"a1"_s << u"p2"_s << 200 << QJsonValue(false);
        QTest::newRow("missing target") << u"a1"_s << u"nobody"_s << 200 << QJsonValue(false);
        QTest::newRow("educator may not") << u"e1"_s << u"u1"_s << 403 << QJsonValue();
        // A parent takes back only a waiting account it made itself (the app's refused delegate link).
        QTest::newRow("a parent, not its maker, may not") << u"p1"_s << u"u1"_s << 403 << QJsonValue();
        QTest::newRow("never an administrator") << u"a1"_s << u"a1"_s << 403 << QJsonValue();
        QTest::newRow("admin of another school") << u"b1"_s << u"u1"_s << 403 << QJsonValue();
    }
    void deleteAccountIfUnlinked() {
        QFETCH(QString, caller);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QJsonValue, deleted);
        const Reply r =
            rpc(caller, u"delete_account_if_unlinked"_s, "{\"p_user_id\":\"" + target.toUtf8() + "\"}");
        QCOMPARE(r.status, status);
        if (status == 403) QCOMPARE(r.code(), u"42501"_s);
        if (status == 200) QCOMPARE(r.json(), deleted);
        const bool gone = deleted.toBool();
        QCOMPARE(idsOf(u"profiles"_s).contains(target), target != u"nobody"_s && !gone);
        QCOMPARE(f->accounts.deleted, gone ? QStringList{target} : QStringList{});
    }

    // A guardian linked to a child whose head is gone heads it again, parents before delegates and only
    // someone of the school; a child with a head keeps its own.
    void linkedGuardianHeadsAChildWithoutHead_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QJsonValue>("head");
        QTest::addColumn<QJsonArray>("guardians");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("expected");
        const QJsonValue none(QJsonValue::Null);
        QTest::newRow("office links a parent") << u"a1"_s << none << QJsonArray() << u"p2"_s << u"p2"_s;
        QTest::newRow("office links a delegate, none else")
            << u"a1"_s << none << QJsonArray{u"gone"_s} << u"d1"_s << u"d1"_s;
        QTest::newRow("a parent already listed comes first")
            << u"a1"_s << none << QJsonArray{u"d1"_s, u"p2"_s} << u"p1"_s << u"p2"_s;
        QTest::newRow("someone of another school never heads")
            << u"a1"_s << none << QJsonArray{u"q9"_s} << u"d1"_s << u"d1"_s;
        // A parent may not write the head; the procedure does it for them.
        QTest::newRow("a guardian parent links a delegate")
            << u"p1"_s << none << QJsonArray{u"p1"_s} << u"d1"_s << u"p1"_s;
        QTest::newRow("a head is kept")
            << u"a1"_s << QJsonValue(u"p1"_s) << QJsonArray() << u"p2"_s << u"p1"_s;
    }
    void linkedGuardianHeadsAChildWithoutHead() {
        QFETCH(QString, caller);
        QFETCH(QJsonValue, head);
        QFETCH(QJsonArray, guardians);
        QFETCH(QString, added);
        QFETCH(QString, expected);
        f->seed(u"profiles"_s, {person(u"q9"_s, u"S2"_s, u"PARENT"_s)});
        f->seed(u"children"_s, {QJsonObject{{u"id"_s, u"h1"_s},
                                            {u"school_id"_s, u"S1"_s},
                                            {u"parent_id"_s, head},
                                            {u"guardian_ids"_s, guardians}}});
        const Reply r = rpc(caller, u"add_child_guardian"_s,
                            "{\"p_child_id\":\"h1\",\"p_guardian_id\":\"" + added.toUtf8() + "\"}");
        QCOMPARE(r.status, 200);
        const QJsonObject child = f->rows(u"children"_s, "id=eq.h1").first().toObject();
        QCOMPARE(child.value(u"parent_id"_s).toString(), expected);
        QVERIFY(child.value(u"guardian_ids"_s).toArray().contains(added));
        // The answer is the row as stored.
        QCOMPARE(r.rows().first().toObject().value(u"parent_id"_s).toString(), expected);

        // Taking the guardian off again leaves the head where it is.
        QCOMPARE(rpc(u"a1"_s, u"remove_child_guardian"_s,
                     "{\"p_child_id\":\"h1\",\"p_guardian_id\":\"" + added.toUtf8() + "\"}")
                     .status,
                 200);
        QCOMPARE(f->rows(u"children"_s, "id=eq.h1").first().toObject().value(u"parent_id"_s).toString(),
                 expected);
    }

    // A child deleted takes every row naming it along; the rows of the other children, the family's
    // requests (which name the child only by name) and everything of another school stay. A delete the
    // rules skip takes nothing.
    void deletedChildLeavesNoRowNamingIt() {
        f->seed(u"locker_notes"_s, {QJsonObject{{u"id"_s, u"n1"_s},
                                                {u"school_id"_s, u"S1"_s},
                                                {u"child_id"_s, u"c1"_s},
                                                {u"educator_id"_s, u"e1"_s},
                                                {u"note"_s, u"Cambio"_s},
                                                {u"date_added"_s, u"2025-03-04T09:00:00"_s},
                                                {u"is_resolved"_s, true}}});
        f->seed(u"school_fee_templates"_s, {QJsonObject{{u"id"_s, u"tp1"_s},
                                                        {u"school_id"_s, u"S1"_s},
                                                        {u"name"_s, u"Retta"_s},
                                                        {u"description"_s, u"Retta"_s},
                                                        {u"amount"_s, 100}}});
        const auto automation = [](const QString& id, const QString& child) {
            return QJsonObject{{u"id"_s, id},
                               {u"school_id"_s, u"S1"_s},
                               {u"child_id"_s, child},
                               {u"template_id"_s, u"tp1"_s}};
        };
        f->seed(u"school_fee_automations"_s, {automation(u"au1"_s, u"c1"_s), automation(u"au2"_s, u"c2"_s)});
        const QStringList tables{u"daily_events"_s, u"locker_notes"_s,           u"lunch_bookings"_s,
                                 u"school_fees"_s,  u"school_fee_automations"_s, u"therapy_appointments"_s};
        const auto naming = [&](const QString& child) {
            QStringList found;
            for (const QString& table : tables)
                for (const auto& row : f->rows(table, "child_id=eq." + child.toUtf8()))
                    found.append(table + u'/' + row.toObject().value(u"id"_s).toString());
            for (const auto& row :
                 f->rows(u"chat_messages"_s, "scope=eq.FAMILY&target_id=eq." + child.toUtf8()))
                found.append(u"chat_messages/"_s + row.toObject().value(u"id"_s).toString());
            return found;
        };
        const QStringList ofC2 = naming(u"c2"_s);
        QCOMPARE(naming(u"c1"_s).size(), 8); // ev1, n1, l1, f1, f3, au1, t1, m4
        f->changes.clear();

        QCOMPARE(f->del(user(u"p1"_s), u"children"_s, "id=eq.c1").status, 204);
        QCOMPARE(naming(u"c1"_s).size(), 8);
        QVERIFY(f->changes.isEmpty());

        QCOMPARE(f->del(user(u"a1"_s), u"children"_s, "id=eq.c1").status, 204);
        QVERIFY(!idsOf(u"children"_s).contains(u"c1"_s));
        QCOMPARE(naming(u"c1"_s), QStringList());
        QCOMPARE(naming(u"c2"_s), ofC2);
        QCOMPARE(idsOf(u"appointment_requests"_s), (QStringList{u"r1"_s, u"r2"_s}));
        QVERIFY(idsOf(u"daily_events"_s).contains(u"evx"_s));
        // Every row that went is told to realtime subscribers.
        QSet<QString> told;
        for (const auto& change : f->changes)
            if (change.type == server::RowChange::Type::Delete) told.insert(change.table);
        QCOMPARE(told, (QSet<QString>{u"children"_s, u"chat_messages"_s} +
                        QSet<QString>(tables.begin(), tables.end())));
    }
};

PIMBROOK_TEST_CLASS(ProceduresTest)
#include "test_procedures.moc"
