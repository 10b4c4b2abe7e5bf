// Subscribers' access follows the writes that change it: right after a write takes a child
// away from someone (guardian removed, class assignment or class deleted, child moved, profile
// unapproved) they stop receiving its rows, and right after a write grants it they start,
// however many changes they have already been judged on. Also a channel's token update.
//
// Rows are written over the data API as the service role, as a running app writes them:
// those are the changes published outside any outer transaction.

#include "phoenix_test_client.h"
#include "test_registry.h"
#include "test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Ids = QHash<QString, QString>;

// "{child}" and the like replaced by the ids of one scenario.
QString fill(QString text, const Ids& ids) {
    // Replaces each {key} with its id. Placeholders with no entry in ids are left as they are.
    for (auto it = ids.begin(); it != ids.end(); ++it)
        text.replace(u'{' + it.key() + u'}', it.value());
    return text;
}

// Uses record when the change has one and old_record otherwise, so every change yields the row it
// concerns.
QJsonObject recordOf(const QJsonObject& data) {
    return data.value(data.contains(u"record"_s) ? u"record"_s : u"old_record"_s).toObject();
}

// Records received on `topic` from `table`.
QList<QJsonObject> recordsOf(const PhoenixTestClient& client, const QString& topic, const QString& table) {
    // Keeps only the changes on `table`, in arrival order.
    QList<QJsonObject> records;
    for (const auto& data : client.changes(topic))
        if (data.value(u"table"_s).toString() == table) records.append(recordOf(data));
    return records;
}

bool receivedRow(const PhoenixTestClient& client, const QString& topic, const QString& table,
                 const QString& id) {
    // Matches on the id as a string.
    for (const auto& record : recordsOf(client, topic, table))
        if (record.value(u"id"_s).toString() == id) return true;
    return false;
}

} // namespace

class RealtimeAccessChangesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestServer> m_server;
    // Shared by nextId and the per-row scenario numbers, so ids, emails and topics never repeat
    // across rows of one run.
    int m_counter = 0;

    // For example, with the counter at 3, nextId("ev") gives "ev4".
    QString nextId(const QString& prefix) { return u"%1%2"_s.arg(prefix).arg(++m_counter); }

    testsupport::HttpReply write(const QByteArray& method, const QString& pathAndQuery,
                                 const QJsonObject& body = {}) {
        // Every write carries service-key headers. An empty body sends no bytes, which DELETE rows
        // rely on.
        return m_server->send(
            method, u"/rest/v1/"_s + pathAndQuery, m_server->headersFor(m_server->serviceKey()),
            body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // A daily event of `child`; returns its id, empty when the write failed.
    QString insertEvent(const QString& child) {
        // A fresh id per call, so each event is told apart in receivedRow.
        const QString id = nextId(u"ev"_s);
        const auto reply = write("POST", u"daily_events"_s,
                                 {{u"id"_s, id},
                                  {u"school_id"_s, u"S1"_s},
                                  {u"child_id"_s, child},
                                  {u"author_id"_s, u"someone"_s},
                                  {u"title"_s, u"Pranzo"_s},
                                  {u"description"_s, u"Ha mangiato tutto"_s},
                                  {u"type"_s, u"meal"_s},
                                  {u"date"_s, u"2025-03-05T12:00:00"_s}});
        // Only 201 counts as inserted; any other status gives an empty id, which callers check.
        return reply.status == 201 ? id : QString();
    }

    // Touches the subscriber's own profile, which they may read whatever their standing, and
    // waits for it: whatever was published to them before has arrived by then.
    bool sentinelArrived(const PhoenixTestClient& client, const QString& topic, const QString& userId) {
        // A fresh phone number per call, so this particular write is recognised in the profile
        // records, e.g. "+39 333 12".
        const QString phone = nextId(u"+39 333 "_s);
        // A PATCH that does not answer 204 fails the sentinel at once.
        if (write("PATCH", u"profiles?id=eq."_s + userId, {{u"phone_number"_s, phone}}).status != 204)
            return false;
        // Waits up to 5 s for the profile change carrying this phone.
        return QTest::qWaitFor(
            [&] {
                for (const auto& record : recordsOf(client, topic, u"profiles"_s))
                    if (record.value(u"phone_number"_s).toString() == phone) return true;
                return false;
            },
            5000);
    }

private Q_SLOTS:
    // One server and school S1 serve every row; each row builds its own users, classes and child
    // under a new number.
    void initTestCase() {
        server::ServerSettings settings;
        settings.logRequests = false;
        m_server = std::make_unique<testsupport::TestServer>(settings);
        m_server->createSchool(u"Scuola Girasole"_s, u"S1"_s);
    }

    // Columns give the starting state, one write, and whether the subscriber receives the child's
    // events before and after that write.
    void accessFollowsWrites_data() {
        QTest::addColumn<QString>("subscriber"); // educator, parent or guardian
        QTest::addColumn<bool>("assigned");      // educator linked to the child's class at first
        QTest::addColumn<bool>("guardian");      // guardian listed in the child's guardian_ids at first
        QTest::addColumn<bool>("approved");      // the subscriber's profile approved at first
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");

        // A template filled by fill() with the row's child id.
        const QString child = u"children?id=eq.{child}"_s;
        QTest::newRow("guardian removed from the child")
            << u"guardian"_s << true << true << true << QByteArray("PATCH") << child
            << u"{\"guardian_ids\":[]}"_s << true << false;
        QTest::newRow("guardian added to the child")
            << u"guardian"_s << true << false << true << QByteArray("PATCH") << child
            << u"{\"guardian_ids\":[\"{guardian}\"]}"_s << false << true;
        // The parent subscribes; parent_id moves to the second parent, so the subscriber loses the
        // child.
        QTest::newRow("parent replaced on the child")
            << u"parent"_s << true << false << true << QByteArray("PATCH") << child
            << u"{\"parent_id\":\"{guardian}\"}"_s << true << false;
        QTest::newRow("class assignment deleted")
            << u"educator"_s << true << false << true << QByteArray("DELETE")
            << u"educator_classes?educator_id=eq.{educator}"_s << QString() << true << false;
        QTest::newRow("class assigned")
            << u"educator"_s << false << false << true << QByteArray("POST") << u"educator_classes"_s
            << u"{\"educator_id\":\"{educator}\",\"class_id\":\"{class}\"}"_s << false << true;
        // The educator is linked only to the first class, so moving the child to the other class
        // takes it away.
        QTest::newRow("child moved to another class")
            << u"educator"_s << true << false << true << QByteArray("PATCH") << child
            << u"{\"assigned_class_id\":\"{otherClass}\"}"_s << true << false;
        QTest::newRow("class deleted") << u"educator"_s << true << false << true << QByteArray("DELETE")
                                       << u"school_classes?id=eq.{class}"_s << QString() << true << false;
        // The parent's own approval flag changes while every link to the child stays.
        QTest::newRow("profile unapproved")
            << u"parent"_s << true << false << true << QByteArray("PATCH") << u"profiles?id=eq.{parent}"_s
            << u"{\"is_approved\":false}"_s << true << false;
        QTest::newRow("profile approved")
            << u"parent"_s << true << false << false << QByteArray("PATCH") << u"profiles?id=eq.{parent}"_s
            << u"{\"is_approved\":true}"_s << false << true;
    }
    void accessFollowsWrites() {
        QFETCH(QString, subscriber);
        QFETCH(bool, assigned);
        QFETCH(bool, guardian);
        QFETCH(bool, approved);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(bool, before);
        QFETCH(bool, after);

        // One family, one educator and two classes of their own, so that rows do not interfere.
        const QString n = QString::number(++m_counter);
        const auto educator = m_server->createUser(u"S1"_s, u"EDUCATOR"_s, u"maestra%1@girasole.it"_s.arg(n));
        // The parent's profile is unapproved only in rows where the parent subscribes and approved
        // is false; otherwise it is approved.
        const auto parent = m_server->createUser(u"S1"_s, u"PARENT"_s, u"mamma%1@girasole.it"_s.arg(n),
                                                 u"password123"_s, subscriber != u"parent"_s || approved);
        const auto second = m_server->createUser(u"S1"_s, u"PARENT"_s, u"papa%1@girasole.it"_s.arg(n));
        // For example, with n 5 the child is K5, the classes C5 and D5.
        const Ids ids{{u"child"_s, u"K"_s + n},     {u"class"_s, u"C"_s + n}, {u"otherClass"_s, u"D"_s + n},
                      {u"educator"_s, educator.id}, {u"parent"_s, parent.id}, {u"guardian"_s, second.id}};
        // Both classes are seeded in every row; the child is placed only in the first.
        for (const QString& name : {ids[u"class"_s], ids[u"otherClass"_s]})
            m_server->seed(
                u"school_classes"_s,
                {QJsonObject{
                    {u"id"_s, name}, {u"school_id"_s, u"S1"_s}, {u"name"_s, name}, {u"color"_s, 1}}});
        // The educator's link is seeded only when the row starts assigned.
        if (assigned)
            m_server->seed(u"educator_classes"_s,
                           {QJsonObject{{u"educator_id"_s, educator.id}, {u"class_id"_s, ids[u"class"_s]}}});
        // The second parent appears in guardian_ids only when the row starts with guardian set.
        m_server->seed(u"children"_s,
                       {QJsonObject{{u"id"_s, ids[u"child"_s]},
                                    {u"school_id"_s, u"S1"_s},
                                    {u"parent_id"_s, parent.id},
                                    {u"guardian_ids"_s, guardian ? QJsonArray{second.id} : QJsonArray{}},
                                    {u"assigned_class_id"_s, ids[u"class"_s]}}});
        // Picks the seeded user whose token the channel joins with.
        const testsupport::SeededUser& who = subscriber == u"educator"_s ? educator
                                             : subscriber == u"parent"_s ? parent
                                                                         : second;

        // Connects with the anonymous key and the default vsn 1.0.0.
        PhoenixTestClient client(*m_server);
        QVERIFY(client.waitConnected());
        const QString topic = u"realtime:access-"_s + n;
        // Three bindings: every daily event, this child's row and the subscriber's own profile.
        // The profile binding is the sentinel that marks delivery as caught up.
        QVERIFY(client.joinAndWait(topic,
                                   {PhoenixTestClient::binding(u"daily_events"_s),
                                    PhoenixTestClient::binding(u"children"_s, u"id=eq."_s + ids[u"child"_s]),
                                    PhoenixTestClient::binding(u"profiles"_s, u"id=eq."_s + who.id)},
                                   m_server->signIn(who)));

        // A first change judges the subscriber, so any context kept for them is built now.
        const QString first = insertEvent(ids[u"child"_s]);
        // The baseline event is checked only after the sentinel, so a missing row means it was
        // withheld, not still in flight.
        QVERIFY(!first.isEmpty());
        QVERIFY(sentinelArrived(client, topic, who.id));
        QCOMPARE(receivedRow(client, topic, u"daily_events"_s, first), before);
        // Cleared so the later checks see only frames from after the write.
        client.clear();

        // Placeholders are filled in both path and body. An empty body becomes an empty object and
        // so no request body.
        const auto reply = write(method, fill(path, ids),
                                 body.isEmpty() ? QJsonObject()
                                                : QJsonDocument::fromJson(fill(body, ids).toUtf8()).object());
        // Any 2xx status passes; on failure the server's body is the message.
        QVERIFY2(reply.status / 100 == 2, reply.body.constData());
        const QString next = insertEvent(ids[u"child"_s]);
        QVERIFY(!next.isEmpty());
        // The sentinel again, written after the event, so the event's fate is settled before it is
        // checked.
        QVERIFY(sentinelArrived(client, topic, who.id));
        QCOMPARE(receivedRow(client, topic, u"daily_events"_s, next), after);
        // The write itself is judged with the access it leaves.
        if (path.startsWith(u"children"_s))
            QCOMPARE(receivedRow(client, topic, u"children"_s, ids[u"child"_s]), after);
    }

    void tokenUpdateRejudges_data() {
        QTest::addColumn<QString>("newHolder"); // whose token the channel takes: otherParent or anon
        QTest::newRow("another parent") << u"otherParent"_s;
        QTest::newRow("signed out") << u"anon"_s;
    }
    // Two parents, each with a child of their own; the channel joins with the first parent's token
    // and then switches.
    void tokenUpdateRejudges() {
        QFETCH(QString, newHolder);
        const QString n = QString::number(++m_counter);
        const auto parent = m_server->createUser(u"S1"_s, u"PARENT"_s, u"tok-mamma%1@girasole.it"_s.arg(n));
        const auto other = m_server->createUser(u"S1"_s, u"PARENT"_s, u"tok-papa%1@girasole.it"_s.arg(n));
        const QString own = u"TK"_s + n;
        const QString others = u"TO"_s + n;
        m_server->seed(
            u"children"_s,
            {QJsonObject{{u"id"_s, own}, {u"school_id"_s, u"S1"_s}, {u"parent_id"_s, parent.id}},
             QJsonObject{{u"id"_s, others}, {u"school_id"_s, u"S1"_s}, {u"parent_id"_s, other.id}}});

        PhoenixTestClient client(*m_server);
        QVERIFY(client.waitConnected());
        const QString topic = u"realtime:token-"_s + n;
        QVERIFY(client.joinAndWait(topic, {PhoenixTestClient::binding(u"daily_events"_s)},
                                   m_server->signIn(parent)));
        // Takes the ref of the first received frame as the join ref, used to address the token
        // update to the joined channel.
        const QString joinRef = client.frames().first().value(u"ref"_s).toString();
        const QString warm = insertEvent(own);
        // Confirms delivery of the subscriber's own child before the switch, so a later absence is
        // due to the new token.
        QTRY_VERIFY(receivedRow(client, topic, u"daily_events"_s, warm));

        const QString token = newHolder == u"anon"_s ? m_server->anonKey() : m_server->signIn(other);
        // The access_token event is sent under the channel's join ref.
        client.send(topic, u"access_token"_s, {{u"access_token"_s, token}}, joinRef);
        const QString beat = client.send(u"phoenix"_s, u"heartbeat"_s, {}); // answered after the update
        // Waiting for the heartbeat's reply and then clearing leaves only frames judged under the
        // new token.
        QTRY_VERIFY(!client.replyTo(beat).isEmpty());
        client.clear();

        // Own event inserted first. Once the other child's later event arrives, the earlier one
        // would already be there if it had been delivered.
        const QString ownEvent = insertEvent(own);
        const QString othersEvent = insertEvent(others);
        if (newHolder == u"otherParent"_s) {
            QTRY_VERIFY(receivedRow(client, topic, u"daily_events"_s, othersEvent));
            QVERIFY(!receivedRow(client, topic, u"daily_events"_s, ownEvent)); // sent before the other
        } else {
            // Signed out, nothing of the school reaches the channel; a demo school row shows
            // that deliveries still flow.
            const QString demo = nextId(u"demo"_s);
            const auto reply = write("POST", u"daily_events"_s,
                                     {{u"id"_s, demo},
                                      {u"school_id"_s, u"demo_school_123"_s},
                                      {u"author_id"_s, u"someone"_s},
                                      {u"title"_s, u"Gita"_s},
                                      {u"description"_s, u"Al parco"_s},
                                      {u"type"_s, u"activity"_s},
                                      {u"date"_s, u"2025-03-05T12:00:00"_s}});
            // The demo row must be written, or its arrival would prove nothing.
            QCOMPARE(reply.status, 201);
            // Once the demo row arrives, the two S1 events inserted before it would have arrived
            // too if delivered.
            QTRY_VERIFY(receivedRow(client, topic, u"daily_events"_s, demo));
            QVERIFY(!receivedRow(client, topic, u"daily_events"_s, ownEvent));
            QVERIFY(!receivedRow(client, topic, u"daily_events"_s, othersEvent));
        }
    }
};

PIMBROOK_TEST_CLASS(RealtimeAccessChangesTest)
#include "test_realtime_access_changes.moc"
