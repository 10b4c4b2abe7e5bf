/*
 * Checks the server's access rules table by table against the world from seedSchoolWorld. Each
 * test function gets a fresh in-memory fixture, with the wall clock fixed to 09:00 Rome time on
 * 2025-03-04. Data-driven rows name a caller, a request and the expected outcome. reads() compares
 * the returned ids. writes() also checks that a refused write changes no row and publishes
 * nothing, and that an accepted write publishes one change per returned row of its table. Further
 * tests cover masked profile columns, anonymous lookups, embedded rows, the canteen deadline,
 * public child registration and single-row canRead checks.
 */
#include "access/kept_access.h"
#include "core/wall_clock.h"
#include "school_world.h"
#include "test_registry.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace datatest;

class AccessRulesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFixture> f;

    // Writes a public registration record straight into the table by SQL, with created_at as UTC
    // ISO text with milliseconds. A failing QVERIFY here records the failure and returns only from
    // this helper.
    void registerPublicly(const QString& profileId, const QDateTime& when) {
        QSqlQuery q(f->db.connection());
        q.prepare(u"INSERT INTO auth_public_registrations (profile_id, created_at) VALUES (?, ?)"_s);
        q.addBindValue(profileId);
        q.addBindValue(when.toUTC().toString(Qt::ISODateWithMs));
        QVERIFY(q.exec());
    }

private Q_SLOTS:
    void init() {
        // The morning of the seeded booking's day, before the canteen's deadline.
        server::setWallClock(
            [] { return QDateTime(QDate(2025, 3, 4), QTime(9, 0), QTimeZone("Europe/Rome")); });
        f = std::make_unique<DataFixture>();
        seedSchoolWorld(*f);
    }
    void cleanup() {
        f.reset();
        // An empty function puts the server back on its default clock for the next test.
        server::setWallClock({});
    }

    void reads_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("ids");
        const auto ids = [](std::initializer_list<QString> l) { return QStringList(l); };
        // Ordering by id lets the returned ids be compared as a list.
        const QByteArray byId = "order=id.asc";

        QTest::newRow("admin: all children of the school")
            << u"a1"_s << u"children"_s << byId << ids({u"c1"_s, u"c2"_s, u"c3"_s});
        // b1 sees only x1, the one child of S2.
        QTest::newRow("admin of another school") << u"b1"_s << u"children"_s << byId << ids({u"x1"_s});
        // e1 gets c1 only: its link to k9 in S2 does not bring in x1, and c2 is in k2.
        QTest::newRow("educator: children of own classes of own school")
            << u"e1"_s << u"children"_s << byId << ids({u"c1"_s});
        QTest::newRow("parent: own children") << u"p2"_s << u"children"_s << byId << ids({u"c2"_s});
        QTest::newRow("delegate: children listing them")
            << u"d1"_s << u"children"_s << byId << ids({u"c1"_s});
        // A filter only narrows what the caller may see, so asking a1 for S2 yields nothing rather
        // than x1.
        QTest::newRow("filter cannot widen the school")
            << u"a1"_s << u"children"_s << "school_id=eq.S2"_ba << QStringList();
        QTest::newRow("unapproved reads no children") << u"u1"_s << u"children"_s << byId << QStringList();
        QTest::newRow("unapproved reads only own profile")
            << u"u1"_s << u"profiles"_s << byId << ids({u"u1"_s});
        // ghost has a token but no profile row.
        QTest::newRow("no profile reads nothing") << u"ghost"_s << u"profiles"_s << byId << QStringList();
        // b1 is missing because it belongs to S2; the unapproved u1 is listed.
        QTest::newRow("parent reads every profile of the school")
            << u"p1"_s << u"profiles"_s << byId
            << ids({u"a1"_s, u"d1"_s, u"e1"_s, u"p1"_s, u"p2"_s, u"u1"_s});
        // ev3 has no child. ev2 is for c2 in k2, and evx is in S2.
        QTest::newRow("educator diary: own classes and school-wide rows")
            << u"e1"_s << u"daily_events"_s << byId << ids({u"ev1"_s, u"ev3"_s});
        QTest::newRow("parent diary") << u"p1"_s << u"daily_events"_s << byId << ids({u"ev1"_s});
        QTest::newRow("educator sees no fees") << u"e1"_s << u"school_fees"_s << byId << QStringList();
        // A delegate brings and collects: the family's fees, diary, notes, bookings, therapy and
        // private chat are not theirs; the children and the school-wide thread are.
        QTest::newRow("delegate reads no fees") << u"d1"_s << u"school_fees"_s << byId << QStringList();
        QTest::newRow("delegate reads no diary") << u"d1"_s << u"daily_events"_s << byId << QStringList();
        QTest::newRow("delegate reads no therapy")
            << u"d1"_s << u"therapy_appointments"_s << byId << QStringList();
        QTest::newRow("delegate reads no lunch bookings")
            << u"d1"_s << u"lunch_bookings"_s << byId << QStringList();
        // m1 is the GLOBAL message.
        QTest::newRow("delegate chat: school-wide only")
            << u"d1"_s << u"chat_messages"_s << byId << ids({u"m1"_s});
        QTest::newRow("delegate: the children") << u"d1"_s << u"children"_s << byId << ids({u"c1"_s});
        // Both of c1's fees come back, paid or not; f2 belongs to c2.
        QTest::newRow("parent sees fees of the child")
            << u"p1"_s << u"school_fees"_s << byId << ids({u"f1"_s, u"f3"_s});
        QTest::newRow("admin chat") << u"a1"_s << u"chat_messages"_s << byId
                                    << ids({u"m1"_s, u"m2"_s, u"m3"_s, u"m4"_s, u"m5"_s, u"m6"_s});
        // e1 and p1 both get the k1 messages, c1's family message and the global one. They do not
        // get m3 for k2 or m5 for c2's family.
        QTest::newRow("educator chat")
            << u"e1"_s << u"chat_messages"_s << byId << ids({u"m1"_s, u"m2"_s, u"m4"_s, u"m6"_s});
        QTest::newRow("parent chat") << u"p1"_s << u"chat_messages"_s << byId
                                     << ids({u"m1"_s, u"m2"_s, u"m4"_s, u"m6"_s});
        // Paging applies after visibility. p1 sees m1, m2, m4 and m6, so offset 1 with limit 2
        // gives m2 and m4.
        QTest::newRow("paging after visibility")
            << u"p1"_s << u"chat_messages"_s << "order=id.asc&limit=2&offset=1"_ba << ids({u"m2"_s, u"m4"_s});
        // an2 is for educators and an4 targets k2, and an9 is in S2.
        QTest::newRow("parent announcements")
            << u"p1"_s << u"announcements"_s << byId << ids({u"an1"_s, u"an3"_s});
        // Staff get every S1 announcement, including an4 for k2, where e1 has no link.
        QTest::newRow("educator announcements")
            << u"e1"_s << u"announcements"_s << byId << ids({u"an1"_s, u"an2"_s, u"an3"_s, u"an4"_s});
        QTest::newRow("parent requests") << u"p1"_s << u"appointment_requests"_s << byId << ids({u"r1"_s});
        // e1 sees both requests addressed to it.
        QTest::newRow("educator requests")
            << u"e1"_s << u"appointment_requests"_s << byId << ids({u"r1"_s, u"r2"_s});
        QTest::newRow("parent tenant") << u"p1"_s << u"school_tenants"_s << byId << ids({u"S1"_s});
        QTest::newRow("anon tenant is the demo")
            << u"anon"_s << u"school_tenants"_s << byId << ids({u"demo_school_123"_s});
        QTest::newRow("anon children are the demo") << u"anon"_s << u"children"_s << byId << ids({u"dc"_s});
        QTest::newRow("anon never another school")
            << u"anon"_s << u"children"_s << "school_id=eq.S1"_ba << QStringList();
        // Anonymous callers read profiles only in the single email-check shape tried in
        // appConfigAndEmailCheckForAnonymous.
        QTest::newRow("anon profiles in any other shape")
            << u"anon"_s << u"profiles"_s << "select=*"_ba << QStringList();
        // The demo sandbox is for anonymous callers, so a signed-in parent filtering for it gets
        // nothing.
        QTest::newRow("signed-in user gets no sandbox")
            << u"p1"_s << u"school_classes"_s << "school_id=eq.demo_school_123"_ba << QStringList();
        // These rows have no id, so only the count matters here: a1 sees both of e1's links.
        QTest::newRow("educator links of the school")
            << u"a1"_s << u"educator_classes"_s << "select=*"_ba << QStringList{QString(), QString()};
    }
    void reads() {
        QFETCH(QString, caller);
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        QFETCH(QStringList, ids);
        const Reply r = f->get(callerNamed(caller), table, query);
        QCOMPARE(r.status, 200);
        if (table == u"educator_classes"_s)
            QCOMPARE(r.rows().size(), ids.size()); // rows without an id
        else
            QCOMPARE(r.ids(), ids);
    }

    // Which columns of whose profile come back: a family member reads everything of the own row and of
    // the people linked to the family's children, and of everyone else (staff too) only what pages show
    // of others: whole rows, chosen columns and embedded authors alike.
    void profileColumns_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QStringList>("whole"); // rows with every column; the rest of S1 masked

        // For staff, all six S1 profiles come back whole.
        const QStringList everyone{u"a1"_s, u"d1"_s, u"e1"_s, u"p1"_s, u"p2"_s, u"u1"_s};
        // d1 is c1's guardian and is linked to p1's family, so each sees the other whole. p2
        // belongs to another family and stays masked.
        QTest::newRow("parent: self and the child's delegate") << u"p1"_s << QStringList{u"d1"_s, u"p1"_s};
        QTest::newRow("delegate: self and the child's parent") << u"d1"_s << QStringList{u"d1"_s, u"p1"_s};
        QTest::newRow("parent of another family") << u"p2"_s << QStringList{u"p2"_s};
        QTest::newRow("educator reads everyone") << u"e1"_s << everyone;
        QTest::newRow("office reads everyone") << u"a1"_s << everyone;
    }
    void profileColumns() {
        QFETCH(QString, caller);
        QFETCH(QStringList, whole);
        // p2 gains private columns that masking must hide, and seed() replaces the stored p2 row.
        QJsonObject p2 = person(u"p2"_s, u"S1"_s, u"PARENT"_s);
        for (const auto& [column, value] : {std::pair{u"fiscal_code"_s, u"CF-P2"_s},
                                            {u"address"_s, u"Via P2"_s},
                                            {u"phone_number"_s, u"333"_s},
                                            {u"billing_name"_s, u"P2 srl"_s},
                                            {u"vat_number"_s, u"IT-P2"_s},
                                            {u"gender"_s, u"M"_s}})
            p2.insert(column, value);
        f->seed(u"profiles"_s, {p2});
        // Gives the service role's copy of a profile, used as the unmasked original. The loop
        // returns the first matching row, or an empty object when none matches.
        const auto stored = [&](const QString& id) {
            for (const auto& row : f->rows(u"profiles"_s, "id=eq." + id.toUtf8()))
                return row.toObject();
            return QJsonObject();
        };
        // Every shape a page reads in: the whole row, chosen columns, and embedded under a message.
        const Reply all = f->get(callerNamed(caller), u"profiles"_s, "order=id.asc");
        QCOMPARE(all.status, 200);
        QStringList seen;
        for (const auto& value : all.rows()) {
            const QJsonObject row = value.toObject();
            const QString id = row.value(u"id"_s).toString();
            seen.append(id);
            const QJsonObject original = stored(id);
            // A row the caller may see whole must equal the stored row exactly.
            if (whole.contains(id)) {
                QCOMPARE(row, original);
                continue;
            }
            // The gender names a chat's sender "Educatore" or "Educatrice".
            for (const QString& column :
                 {u"first_name"_s, u"last_name"_s, u"role"_s, u"school_id"_s, u"gender"_s})
                QCOMPARE(row.value(column), original.value(column));
            // A masked email compares equal to an empty string whether it comes back null or
            // empty.
            QCOMPARE(row.value(u"email"_s).toString(), QString());
            // document_id and pec were never seeded, so they are null in the stored row too; the
            // check still catches a value appearing.
            for (const QString& column : {u"fiscal_code"_s, u"address"_s, u"phone_number"_s,
                                          u"billing_name"_s, u"vat_number"_s, u"document_id"_s, u"pec"_s})
                QVERIFY2(row.value(column).isNull(), qPrintable(id + u' ' + column));
        }
        // Masking hides columns, not rows: all six S1 profiles come back, and b1 of S2 does not.
        QCOMPARE(seen, (QStringList{u"a1"_s, u"d1"_s, u"e1"_s, u"p1"_s, u"p2"_s, u"u1"_s}));

        // A select of only private columns still returns p2's row. The values are null unless the
        // caller sees p2 whole, and QJsonValue() is null.
        const Reply chosen =
            f->get(callerNamed(caller), u"profiles"_s, "select=fiscal_code,address&id=eq.p2");
        QCOMPARE(chosen.rows().size(), 1);
        QCOMPARE(chosen.rows().first().toObject().value(u"fiscal_code"_s),
                 whole.contains(u"p2"_s) ? QJsonValue(u"CF-P2"_s) : QJsonValue());
        // Names are never masked, whoever asks.
        const Reply named =
            f->get(callerNamed(caller), u"profiles"_s, "select=first_name,last_name&id=eq.p2");
        QCOMPARE(named.rows(),
                 (QJsonArray{QJsonObject{{u"first_name"_s, u"P2"_s}, {u"last_name"_s, u"Test"_s}}}));
        // An announcement written by p2, so that p2's profile appears embedded under it.
        f->seed(u"announcements"_s, {QJsonObject{{u"id"_s, u"an8"_s},
                                                 {u"school_id"_s, u"S1"_s},
                                                 {u"title"_s, u"t"_s},
                                                 {u"content"_s, u"c"_s},
                                                 {u"author_id"_s, u"p2"_s},
                                                 {u"date"_s, u"2025-03-01T08:00:00"_s},
                                                 {u"target_audience"_s, u"all"_s}}});
        // Embedded profiles follow the same masking: the first name always comes back, and the
        // address only for callers who see p2 whole.
        const Reply embedded = f->get(callerNamed(caller), u"announcements"_s,
                                      "select=id,profiles(first_name,address)&id=eq.an8");
        QCOMPARE(embedded.rows().size(), 1);
        const QJsonObject sender = embedded.rows().first().toObject().value(u"profiles"_s).toObject();
        QCOMPARE(sender.value(u"first_name"_s).toString(), u"P2"_s);
        QCOMPARE(sender.value(u"address"_s),
                 whole.contains(u"p2"_s) ? QJsonValue(u"Via P2"_s) : QJsonValue());
    }

    // Anonymous callers may read app_config and may check whether an email exists, but only with
    // select=id and the email as the only filter. An extra column, an extra filter or a missing
    // select returns nothing. %40 is the percent-encoded at sign.
    void appConfigAndEmailCheckForAnonymous() {
        QCOMPARE(f->get(anon(), u"app_config"_s).rows().size(), 1);
        Reply r = f->get(anon(), u"profiles"_s, "select=id&email=eq.p1%40example.it");
        QCOMPARE(r.rows(), (QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}}}));
        QCOMPARE(f->get(anon(), u"profiles"_s, "select=id&email=eq.nobody%40example.it").rows(),
                 QJsonArray());
        QCOMPARE(f->get(anon(), u"profiles"_s, "select=id,role&email=eq.p1%40example.it").rows(),
                 QJsonArray());
        QCOMPARE(f->get(anon(), u"profiles"_s, "select=id&email=eq.p1%40example.it&school_id=eq.S1").rows(),
                 QJsonArray());
        QCOMPARE(f->get(anon(), u"profiles"_s, "email=eq.p1%40example.it").rows(), QJsonArray());
    }

    void embeddedRowsFollowTheRules() {
        // b1 (another school) may read its announcement but not the author's profile.
        const auto rows = f->get(user(u"b1"_s), u"announcements"_s, "select=id,profiles(first_name)").rows();
        // b1 sees only an9. Its author a1 belongs to S1, so the embedded profile comes back null.
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().toObject().value(u"profiles"_s).isNull());
        // Within the same school the embed is filled, and a1's first name is its upper-cased id.
        const auto own =
            f->get(user(u"p1"_s), u"announcements"_s, "select=id,profiles(first_name)&id=eq.an1").rows();
        QCOMPARE(own.first().toObject().value(u"profiles"_s).toObject().value(u"first_name"_s).toString(),
                 u"A1"_s);
    }

    void writes_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected"); // error code, or the ids written joined by ','

        // The columns every event body shares. event() appends the id, author, child and type to
        // build one JSON object.
        const QByteArray ev =
            R"("school_id":"S1","title":"t","description":"d","date":"2025-03-02T08:00:00")";
        const auto event = [&](const char* id, const char* author, const char* child, const char* type) {
            return "{" + ev + ",\"id\":\"" + id + "\",\"author_id\":\"" + author + "\",\"child_id\":\"" +
                   child + "\",\"type\":\"" + type + "\"}";
        };
        // A parent may post only an absence, as themself and for their own child.
        QTest::newRow("parent reports an absence")
            << u"p1"_s << "POST"_ba << u"daily_events"_s << QByteArray() << event("n1", "p1", "c1", "absence")
            << 201 << u"n1"_s;
        // A refusal answers 403 with 42501, PostgreSQL's insufficient_privilege code.
        QTest::newRow("parent may not write a meal")
            << u"p1"_s << "POST"_ba << u"daily_events"_s << QByteArray() << event("n1", "p1", "c1", "meal")
            << 403 << u"42501"_s;
        QTest::newRow("parent, another family's child")
            << u"p1"_s << "POST"_ba << u"daily_events"_s << QByteArray() << event("n1", "p1", "c2", "absence")
            << 403 << u"42501"_s;
        QTest::newRow("delegate writes no diary") << u"d1"_s << "POST"_ba << u"daily_events"_s << QByteArray()
                                                  << event("n1", "d1", "c1", "absence") << 403 << u"42501"_s;
        QTest::newRow("educator, own class") << u"e1"_s << "POST"_ba << u"daily_events"_s << QByteArray()
                                             << event("n1", "e1", "c1", "meal") << 201 << u"n1"_s;
        QTest::newRow("educator, author must be self")
            << u"e1"_s << "POST"_ba << u"daily_events"_s << QByteArray() << event("n1", "a1", "c1", "meal")
            << 403 << u"42501"_s;
        // n2 is for c2 in k2, outside e1's classes, so the whole array is refused, n1 included.
        QTest::newRow("one refused element refuses the array")
            << u"e1"_s << "POST"_ba << u"daily_events"_s << QByteArray()
            << "[" + event("n1", "e1", "c1", "meal") + "," + event("n2", "e1", "c2", "meal") + "]" << 403
            << u"42501"_s;
        QTest::newRow("admin adds a class")
            << u"a1"_s << "POST"_ba << u"school_classes"_s << QByteArray()
            << R"({"id":"k5","school_id":"S1","name":"n","color":1})"_ba << 201 << u"k5"_s;
        QTest::newRow("admin, class of another school")
            << u"a1"_s << "POST"_ba << u"school_classes"_s << QByteArray()
            << R"({"id":"k5","school_id":"S2","name":"n","color":1})"_ba << 403 << u"42501"_s;
        // The school and user fields match u1, so the refusal comes only from u1 being unapproved.
        QTest::newRow("unapproved writes nothing")
            << u"u1"_s << "POST"_ba << u"school_feedbacks"_s << QByteArray()
            << R"({"school_id":"S1","user_id":"u1","user_name":"u","user_role":"GENITORE","rating":5})"_ba
            << 403 << u"42501"_s;
        QTest::newRow("without profile writes nothing")
            << u"ghost"_s << "POST"_ba << u"school_feedbacks"_s << QByteArray()
            << R"({"school_id":"S1","user_id":"ghost","user_name":"g","user_role":"GENITORE","rating":5})"_ba
            << 403 << u"42501"_s;
        QTest::newRow("educator posts to own class")
            << u"e1"_s << "POST"_ba << u"chat_messages"_s << QByteArray()
            << R"({"id":"n1","school_id":"S1","sender_id":"e1","content":"x","scope":"CLASS","target_id":"k1"})"_ba
            << 201 << u"n1"_s;
        QTest::newRow("educator, another class")
            << u"e1"_s << "POST"_ba << u"chat_messages"_s << QByteArray()
            << R"({"id":"n1","school_id":"S1","sender_id":"e1","content":"x","scope":"CLASS","target_id":"k2"})"_ba
            << 403 << u"42501"_s;
        QTest::newRow("parent posts to the class parents")
            << u"p1"_s << "POST"_ba << u"chat_messages"_s << QByteArray()
            << R"({"id":"n1","school_id":"S1","sender_id":"p1","content":"x","scope":"CLASS_PARENTS","target_id":"k1"})"_ba
            << 201 << u"n1"_s;
        // A new message may not arrive with read_by already filled.
        QTest::newRow("message born already read")
            << u"p1"_s << "POST"_ba << u"chat_messages"_s << QByteArray()
            << R"({"id":"n1","school_id":"S1","sender_id":"p1","content":"x","scope":"FAMILY","target_id":"c1","read_by":["a1"]})"_ba
            << 403 << u"42501"_s;
        QTest::newRow("delegate sends nothing")
            << u"d1"_s << "POST"_ba << u"chat_messages"_s << QByteArray()
            << R"({"id":"n1","school_id":"S1","sender_id":"d1","content":"x","scope":"GLOBAL"})"_ba << 403
            << u"42501"_s;
        // l1 already books c1 for that day, so the post merges onto it and answers 200.
        QTest::newRow("parent upserts a booking of own child")
            << u"p1"_s << "POST"_ba << u"lunch_bookings"_s << "on_conflict=child_id,date"_ba
            << R"({"id":"l2","school_id":"S1","child_id":"c1","date":"2025-03-04","booked_at":"2025-03-03T10:00:00","notes":"x"})"_ba
            << 200 << u"l2"_s; // the stored row takes the sent id over
        QTest::newRow("parent, booking of another child")
            << u"p2"_s << "POST"_ba << u"lunch_bookings"_s << "on_conflict=child_id,date"_ba
            << R"({"id":"l2","school_id":"S1","child_id":"c1","date":"2025-03-04","booked_at":"2025-03-03T10:00:00"})"_ba
            << 403 << u"42501"_s;
        QTest::newRow("anonymous demo insert")
            << u"anon"_s << "POST"_ba << u"school_classes"_s << QByteArray()
            << R"({"id":"k7","school_id":"demo_school_123","name":"n","color":1})"_ba << 201 << u"k7"_s;
        QTest::newRow("anonymous insert elsewhere")
            << u"anon"_s << "POST"_ba << u"school_classes"_s << QByteArray()
            << R"({"id":"k7","school_id":"S1","name":"n","color":1})"_ba << 403 << u"42501"_s;

        QTest::newRow("parent marks own fee paid")
            << u"p1"_s << "PATCH"_ba << u"school_fees"_s << "id=eq.f1"_ba
            << R"({"is_paid_by_parent":true})"_ba << 200 << u"f1"_s;
        // A parent may set is_paid_by_parent to true but not back to false, and f3 is already
        // paid.
        QTest::newRow("parent may not unpay") << u"p1"_s << "PATCH"_ba << u"school_fees"_s << "id=eq.f3"_ba
                                              << R"({"is_paid_by_parent":false})"_ba << 403 << u"42501"_s;
        QTest::newRow("parent may not confirm")
            << u"p1"_s << "PATCH"_ba << u"school_fees"_s << "id=eq.f1"_ba
            << R"({"is_confirmed_by_admin":true})"_ba << 403 << u"42501"_s;
        // Columns resent with their stored value are accepted even though a parent may not change
        // them. due_date counts as unchanged although it is sent with milliseconds.
        QTest::newRow("unchanged columns may be resent")
            << u"p1"_s << "PATCH"_ba << u"school_fees"_s << "id=eq.f1"_ba
            << R"({"is_paid_by_parent":true,"amount":120.5,"due_date":"2025-03-10T00:00:00.000","id":"f1"})"_ba
            << 200 << u"f1"_s;
        // A row the caller may not see is left out of an update rather than refused: the answer is
        // 200 and nothing is written.
        QTest::newRow("another family's fee is skipped")
            << u"p1"_s << "PATCH"_ba << u"school_fees"_s << "id=eq.f2"_ba
            << R"({"is_paid_by_parent":true})"_ba << 200 << QString();
        // Invoice numbers are the numbering procedure's alone: a client's number could repeat one.
        QTest::newRow("fee: admin may not write an invoice number")
            << u"a1"_s << "PATCH"_ba << u"school_fees"_s << "id=eq.f1"_ba
            << R"({"invoice_number":7})"_ba << 403 << u"42501"_s;
        QTest::newRow("fee: admin may not write an invoice year")
            << u"a1"_s << "PATCH"_ba << u"school_fees"_s << "id=eq.f1"_ba
            << R"({"invoice_year":2025})"_ba << 403 << u"42501"_s;
        // The invoice_number column alone refuses an otherwise ordinary fee insert by an admin.
        QTest::newRow("fee: admin may not insert a numbered fee")
            << u"a1"_s << "POST"_ba << u"school_fees"_s << QByteArray()
            << R"({"id":"f9","school_id":"S1","child_id":"c1","description":"Gita","iban":"IT00","amount":5,
                  "due_date":"2025-03-20T00:00:00","invoice_number":3})"_ba
            << 403 << u"42501"_s;
        // role is resent with its current value, which passes; the next row shows that changing it
        // does not.
        QTest::newRow("profile: self edits a name")
            << u"p1"_s << "PATCH"_ba << u"profiles"_s << "id=eq.p1"_ba
            << R"({"first_name":"Pia","role":"PARENT"})"_ba << 200 << u"p1"_s;
        QTest::newRow("profile: self may not change role")
            << u"p1"_s << "PATCH"_ba << u"profiles"_s << "id=eq.p1"_ba
            << R"({"role":"ADMIN"})"_ba << 403 << u"42501"_s;
        QTest::newRow("profile: admin approves") << u"a1"_s << "PATCH"_ba << u"profiles"_s << "id=eq.u1"_ba
                                                 << R"({"is_approved":true})"_ba << 200 << u"u1"_s;
        // An admin may approve u1 but may not take approval away from p1.
        QTest::newRow("profile: admin may not unapprove")
            << u"a1"_s << "PATCH"_ba << u"profiles"_s << "id=eq.p1"_ba
            << R"({"is_approved":false})"_ba << 403 << u"42501"_s;
        QTest::newRow("child: parent may not move class")
            << u"p1"_s << "PATCH"_ba << u"children"_s << "id=eq.c1"_ba
            << R"({"assigned_class_id":"k2"})"_ba << 403 << u"42501"_s;
        // c1 is invisible to b1, so the update matches no row.
        QTest::newRow("child: admin of another school")
            << u"b1"_s << "PATCH"_ba << u"children"_s << "id=eq.c1"_ba
            << R"({"first_name":"x"})"_ba << 200 << QString();
        QTest::newRow("therapy: parent marks present")
            << u"p1"_s << "PATCH"_ba << u"therapy_appointments"_s << "id=eq.t1"_ba
            << R"({"status":"present"})"_ba << 200 << u"t1"_s;
        QTest::newRow("therapy: parent may not reschedule")
            << u"p1"_s << "PATCH"_ba << u"therapy_appointments"_s << "id=eq.t1"_ba
            << R"({"scheduled_date_time":"2025-04-01T10:00:00"})"_ba << 403 << u"42501"_s;
        // Confirming without scheduled_date_time is refused. With a time, e1 may confirm, but p1
        // may not.
        QTest::newRow("request: confirm needs a time")
            << u"e1"_s << "PATCH"_ba << u"appointment_requests"_s << "id=eq.r1"_ba
            << R"({"status":"confirmed"})"_ba << 403 << u"42501"_s;
        QTest::newRow("request: educator confirms")
            << u"e1"_s << "PATCH"_ba << u"appointment_requests"_s << "id=eq.r1"_ba
            << R"({"status":"confirmed","scheduled_date_time":"2025-03-09T10:00:00"})"_ba << 200 << u"r1"_s;
        QTest::newRow("request: parent cancels with a reason")
            << u"p1"_s << "PATCH"_ba << u"appointment_requests"_s << "id=eq.r1"_ba
            << R"({"status":"canceled","cancellation_reason":"malato"})"_ba << 200 << u"r1"_s;
        QTest::newRow("request: parent may not confirm")
            << u"p1"_s << "PATCH"_ba << u"appointment_requests"_s << "id=eq.r1"_ba
            << R"({"status":"confirmed","scheduled_date_time":"2025-03-09T10:00:00"})"_ba << 403
            << u"42501"_s;
        // name=neq.x matches every tenant, but an anonymous caller updates only the demo one.
        QTest::newRow("anonymous updates the demo school")
            << u"anon"_s << "PATCH"_ba << u"school_tenants"_s << "name=neq.x"_ba
            << R"({"city":"Roma"})"_ba << 200 << u"demo_school_123"_s;
        // An anonymous update may not change school_id to move a demo row out of the sandbox.
        QTest::newRow("anonymous may not move a demo row out")
            << u"anon"_s << "PATCH"_ba << u"children"_s << "id=eq.dc"_ba
            << R"({"school_id":"S1"})"_ba << 403 << u"42501"_s;

        // a1 deletes the S1 parents p1, p2 and u1. a1 is spared as an ADMIN, and b1 as a member of
        // S2.
        QTest::newRow("admin deletes a parent, not an admin")
            << u"a1"_s << "DELETE"_ba << u"profiles"_s << "role=in.(ADMIN,PARENT)&order=id.asc"_ba
            << QByteArray() << 200 << u"p1,p2,u1"_s;
        // ev2 is for c2 in k2, outside e1's classes.
        QTest::newRow("educator deletes only own class diary")
            << u"e1"_s << "DELETE"_ba << u"daily_events"_s << "id=in.(ev1,ev2)"_ba << QByteArray() << 200
            << u"ev1"_s;
        QTest::newRow("parent cancels own booking") << u"p1"_s << "DELETE"_ba << u"lunch_bookings"_s
                                                    << "id=eq.l1"_ba << QByteArray() << 200 << u"l1"_s;
        // d1 may not delete the booking, so the delete matches nothing and still answers 200.
        QTest::newRow("delegate cancels no booking") << u"d1"_s << "DELETE"_ba << u"lunch_bookings"_s
                                                     << "id=eq.l1"_ba << QByteArray() << 200 << QString();
        // c1 is outside the sandbox, so only dc is deleted.
        QTest::newRow("anonymous deletes demo rows only")
            << u"anon"_s << "DELETE"_ba << u"children"_s << "id=in.(dc,c1)"_ba << QByteArray() << 200
            << u"dc"_s;
    }
    void writes() {
        QFETCH(QString, caller);
        QFETCH(QByteArray, method);
        QFETCH(QString, table);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, expected);
        // Every write asks for a representation so the written ids come back. An on_conflict query
        // also gets merge-duplicates, which makes the post an upsert.
        server::HeaderList headers = kRepresentation;
        if (method == "POST" && query.startsWith("on_conflict"))
            headers.append(qMakePair(QByteArray("prefer"), QByteArray("resolution=merge-duplicates")));
        // A snapshot taken as the service role proves that a refused request changed nothing.
        const auto before = f->rows(table, "order=id.asc");
        const Reply r = f->request(callerNamed(caller), method, table, query, body, headers);
        QCOMPARE(r.status, status);
        if (status >= 400) {
            QCOMPARE(r.code(), expected);
            QCOMPARE(f->rows(table, "order=id.asc"), before); // nothing changed
            // changes was cleared after seeding, so any entry here would have come from the
            // refused request.
            QVERIFY(f->changes.isEmpty());
        } else {
            // Order follows the server's reply; the delete row asks for order=id.asc to fix it.
            QCOMPARE(r.ids().join(u','), expected);
            // A deleted person's links to children change with it (their rows are another table's).
            QCOMPARE(std::count_if(f->changes.begin(), f->changes.end(),
                                   [&](const server::RowChange& c) { return c.table == table; }),
                     r.ids().size());
        }
    }

    // A family books or cancels only while the day's deadline has not passed; the staff are not bound.
    void lunchDeadline_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QJsonValue>("deadline");
        QTest::addColumn<int>("status");
        // A null deadline leaves S1 without one of its own. The rows show that the default then
        // refuses at 09:30 and allows 09:29.
        const QJsonValue none(QJsonValue::Null);
        const QByteArray upsert = "on_conflict=child_id,date";
        // Status 200 means the post merged onto l1 (c1 on 2025-03-04). Status 201 means it created
        // a booking for another day.
        QTest::newRow("books today before the deadline")
            << u"p1"_s << QTime(9, 29) << "POST"_ba << upsert << u"2025-03-04"_s << none << 200;
        QTest::newRow("books today at the deadline")
            << u"p1"_s << QTime(9, 30) << "POST"_ba << upsert << u"2025-03-04"_s << none << 400;
        QTest::newRow("books tomorrow in the evening")
            << u"p1"_s << QTime(21, 0) << "POST"_ba << upsert << u"2025-03-05"_s << none << 201;
        // A past day is refused for a family at any hour.
        QTest::newRow("books yesterday")
            << u"p1"_s << QTime(8, 0) << "POST"_ba << upsert << u"2025-03-03"_s << none << 400;
        // With the school's deadline at 10:00, 09:45 is still in time.
        QTest::newRow("school's later deadline") << u"p1"_s << QTime(9, 45) << "POST"_ba << upsert
                                                 << u"2025-03-04"_s << QJsonValue(u"10:00:00"_s) << 200;
        QTest::newRow("cancels before the deadline") << u"p1"_s << QTime(9, 0) << "DELETE"_ba
                                                     << "id=eq.l1"_ba << QString() << none << 200;
        QTest::newRow("cancels after the deadline") << u"p1"_s << QTime(9, 31) << "DELETE"_ba
                                                    << "id=eq.l1"_ba << QString() << none << 400;
        // Staff are not held to the deadline, whether cancelling or booking a past day.
        QTest::newRow("administrator cancels after the deadline")
            << u"a1"_s << QTime(12, 0) << "DELETE"_ba
            << "id=eq.l1"_ba << QString() << none << 200;
        QTest::newRow("administrator books yesterday")
            << u"a1"_s << QTime(12, 0) << "POST"_ba << upsert << u"2025-03-03"_s << none << 201;
    }
    void lunchDeadline() {
        QFETCH(QString, caller);
        QFETCH(QTime, now);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, query);
        QFETCH(QString, day);
        QFETCH(QJsonValue, deadline);
        QFETCH(int, status);
        // Replaces the clock set in init() with this row's time on the same day.
        server::setWallClock([now] { return QDateTime(QDate(2025, 3, 4), now, QTimeZone("Europe/Rome")); });
        // Re-seeding S1 stores this row's deadline, null included. The changes it publishes are
        // dropped on the next line.
        f->seed(u"school_tenants"_s,
                {QJsonObject{
                    {u"id"_s, u"S1"_s}, {u"name"_s, u"Uno"_s}, {u"canteen_booking_deadline"_s, deadline}}});
        f->changes.clear();
        QByteArray body;
        server::HeaderList headers = kRepresentation;
        if (method == "POST") {
            // The body books c1 on the row's day; for 2025-03-04 it conflicts with l1 on child_id
            // and date.
            body = DataFixture::toJson(QJsonObject{{u"id"_s, u"l7"_s},
                                                   {u"school_id"_s, u"S1"_s},
                                                   {u"child_id"_s, u"c1"_s},
                                                   {u"date"_s, day},
                                                   {u"booked_at"_s, u"2025-03-04T09:00:00"_s}});
            headers.append(qMakePair(QByteArray("prefer"), QByteArray("resolution=merge-duplicates")));
        }
        const auto before = f->rows(u"lunch_bookings"_s, "order=id.asc");
        const Reply r = f->request(callerNamed(caller), method, u"lunch_bookings"_s, query, body, headers);
        QCOMPARE(r.status, status);
        if (status >= 400) {
            // P0001 is PostgreSQL's code for a raised exception, and the message names the passed
            // deadline.
            QCOMPARE(r.code(), u"P0001"_s);
            QVERIFY(r.body.contains("lunch booking deadline passed"));
            QCOMPARE(f->rows(u"lunch_bookings"_s, "order=id.asc"), before);
        } else {
            // Success is judged only by the table having changed.
            QVERIFY(f->rows(u"lunch_bookings"_s, "order=id.asc") != before);
        }
    }

    void publicChildRegistration_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("registeredMinutesAgo"); // -1 = never registered
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<int>("status");
        // new2 is always registered four minutes ago, so it counts as a second parent of the same
        // family.
        QTest::newRow("fresh family registers its child") << u"new1"_s << 5 << QByteArray() << 201;
        QTest::newRow("guardians may name the parent")
            << u"new1"_s << 5 << R"(,"guardian_ids":["new1"])"_ba << 201;
        // 31 minutes ago is too old, while 5 minutes ago is accepted.
        QTest::newRow("registration too old") << u"new1"_s << 31 << QByteArray() << 403;
        QTest::newRow("never registered anonymously") << u"new1"_s << -1 << QByteArray() << 403;
        // A public registration may not pick a class.
        QTest::newRow("with a class") << u"new1"_s << 5 << R"(,"assigned_class_id":"k1")"_ba << 403;
        QTest::newRow("with other guardians")
            << u"new1"_s << 5 << R"(,"guardian_ids":["new1","p1"])"_ba << 403;
        // guardian_ids must start with the parent and may add only new2, once. A reversed order, a
        // duplicate or a third entry is refused.
        QTest::newRow("second parent registered with the family")
            << u"new1"_s << 5 << R"(,"guardian_ids":["new1","new2"])"_ba << 201;
        QTest::newRow("second parent first")
            << u"new1"_s << 5 << R"(,"guardian_ids":["new2","new1"])"_ba << 403;
        QTest::newRow("parent twice") << u"new1"_s << 5 << R"(,"guardian_ids":["new1","new1"])"_ba << 403;
        QTest::newRow("three guardians")
            << u"new1"_s << 5 << R"(,"guardian_ids":["new1","new2","new2"])"_ba << 403;
        // p2 is approved and so cannot use the public path. p1 is re-seeded unapproved in the
        // test, so only its existing child c1 refuses it.
        QTest::newRow("approved parent") << u"p2"_s << 5 << QByteArray() << 403;
        QTest::newRow("parent who already has a child") << u"p1"_s << 5 << QByteArray() << 403;
    }
    void publicChildRegistration() {
        QFETCH(QString, parent);
        QFETCH(int, registeredMinutesAgo);
        QFETCH(QByteArray, extra);
        QFETCH(int, status);
        // new1 is unapproved. p1 is made unapproved here so that only its child c1 stands in the
        // way.
        f->seed(u"profiles"_s, {person(u"new1"_s, u"S1"_s, u"PARENT"_s, false)});
        f->seed(u"profiles"_s, {person(u"p1"_s, u"S1"_s, u"PARENT"_s, false)});
        // A second parent registered in the same family registration.
        f->seed(u"profiles"_s, {person(u"new2"_s, u"S1"_s, u"PARENT"_s, false)});
        // Registration times are set minutes before the real current UTC time.
        registerPublicly(u"new2"_s, QDateTime::currentDateTimeUtc().addSecs(-60 * 4));
        if (registeredMinutesAgo >= 0)
            registerPublicly(parent, QDateTime::currentDateTimeUtc().addSecs(-60 * registeredMinutesAgo));
        // The body has no id; the row's extra fields are appended before the closing brace.
        const QByteArray body = "{\"school_id\":\"S1\",\"first_name\":\"Bimbo\",\"parent_id\":\"" +
                                parent.toUtf8() + "\"" + extra + "}";
        const Reply r = f->request(anon(), "POST", u"children"_s, {}, body);
        QCOMPARE(r.status, status);
        // On success, the new S1 child must stay unreadable to anonymous callers, whose reads
        // reach only the demo school.
        if (status == 403)
            QCOMPARE(r.code(), u"42501"_s);
        else
            QCOMPARE(f->get(anon(), u"children"_s, "parent_id=eq." + parent.toUtf8()).rows(), QJsonArray());
        // A second child is always refused.
        if (status == 201) QCOMPARE(f->request(anon(), "POST", u"children"_s, {}, body).status, 403);
    }

    // canRead judges one row for a caller without a query. f1 is c1's fee: the S1 admin and c1's
    // parent p1 may read it. The delegate, the educator, another family, another school's admin
    // and anonymous callers may not.
    void realtimeVisibility() {
        const QJsonObject fee = f->rows(u"school_fees"_s, "id=eq.f1").first().toObject();
        QVERIFY(f->api->canRead(user(u"a1"_s), u"school_fees"_s, fee));
        QVERIFY(f->api->canRead(user(u"p1"_s), u"school_fees"_s, fee));
        QVERIFY(!f->api->canRead(user(u"d1"_s), u"school_fees"_s, fee));
        QVERIFY(!f->api->canRead(user(u"e1"_s), u"school_fees"_s, fee));
        QVERIFY(!f->api->canRead(user(u"p2"_s), u"school_fees"_s, fee));
        QVERIFY(!f->api->canRead(user(u"b1"_s), u"school_fees"_s, fee));
        QVERIFY(!f->api->canRead(anon(), u"school_fees"_s, fee));
        // auth_public_registrations is refused even to an admin; the fee row serves only as a row
        // to judge.
        QVERIFY(!f->api->canRead(user(u"a1"_s), u"auth_public_registrations"_s, fee));
        // m5 is c2's family message: p2 may read it and p1 may not.
        const QJsonObject message = f->rows(u"chat_messages"_s, "id=eq.m5").first().toObject();
        QVERIFY(f->api->canRead(user(u"p2"_s), u"chat_messages"_s, message));
        QVERIFY(!f->api->canRead(user(u"p1"_s), u"chat_messages"_s, message));
        // A change of a profile carries the whole row: a family member receives those of the family only.
        server::KeptAccess kept;
        // Rows are fetched as the service role, so they carry every column.
        const auto profile = [&](const QString& id) {
            return f->rows(u"profiles"_s, "id=eq." + id.toUtf8()).first().toObject();
        };
        // With a kept context, p1 may receive the whole row of d1, c1's guardian, but not of p2
        // from another family, nor of the educator e1. e1 may receive p2's row.
        QVERIFY(f->api->canRead(kept, user(u"p1"_s), u"profiles"_s, profile(u"d1"_s)));
        QVERIFY(!f->api->canRead(kept, user(u"p1"_s), u"profiles"_s, profile(u"p2"_s)));
        QVERIFY(!f->api->canRead(kept, user(u"p1"_s), u"profiles"_s, profile(u"e1"_s)));
        QVERIFY(f->api->canRead(kept, user(u"e1"_s), u"profiles"_s, profile(u"p2"_s)));
        // d1 may not receive a diary row, not even ev1 for c1.
        QVERIFY(!f->api->canRead(kept, user(u"d1"_s), u"daily_events"_s,
                                 f->rows(u"daily_events"_s, "id=eq.ev1").first().toObject()));
    }
};

PIMBROOK_TEST_CLASS(AccessRulesTest)
#include "test_access_rules.moc"
