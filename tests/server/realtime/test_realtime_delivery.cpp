// Who receives which committed change over a real websocket: the access rules decide per
// subscriber (own school, another school, another family, educators and fees, anonymous
// and the demo school), the change types carry their record and key, DELETE follows the
// deleted row, frames arrive whole beside the websocket's own and through a slow reader's backlog, and a
// subscriber that stops reading is dropped without holding up writers.

#include "phoenix_test_client.h"
#include "test_registry.h"
#include "test_server.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Topic of the chat channel every persistent subscriber joins.
const QString kChatTopic = u"realtime:public:chat_messages:0"_s;
// The demo school. Per the visibility rows, only the anon-key subscriber receives its changes.
const QString kDemo = u"demo_school_123"_s;

// An empty `target` becomes a JSON null target_id, as GLOBAL messages need.
QJsonObject chatRow(const QString& id, const QString& school, const QString& scope, const QString& target,
                    const QString& content = u"Ciao"_s) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"sender_id"_s, u"someone"_s},
            {u"content"_s, content},
            {u"scope"_s, scope},
            {u"target_id"_s, target.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(target)}};
}

// A fee row for `child`. The child id is taken as given and need not be seeded.
QJsonObject feeRow(const QString& id, const QString& school, const QString& child) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"child_id"_s, child},
            {u"description"_s, u"Retta di marzo "_s + id},
            {u"iban"_s, u"IT60X0542811101000000123456"_s},
            {u"amount"_s, 180},
            {u"due_date"_s, u"2025-03-05T00:00:00"_s}};
}

// The binding ids of the first join reply on `topic`, in the order of the bindings.
QList<qint64> repliedBindingIds(const PhoenixTestClient& client, const QString& topic) {
    // Reads the postgres_changes entries of the first join reply on `topic`. The client must
    // already have joined there, or first() has nothing to return.
    QList<qint64> ids;
    for (const auto& e : client.framesOf(u"phx_reply"_s, topic)
                             .first()
                             .value(u"payload"_s)
                             .toObject()
                             .value(u"response"_s)
                             .toObject()
                             .value(u"postgres_changes"_s)
                             .toArray())
        ids.append(e.toObject().value(u"id"_s).toInteger());
    return ids;
}

// A delete carries only old_record, so its id is taken from there, and all three change types
// count.
QStringList recordIds(const PhoenixTestClient& client, const QString& topic) {
    QStringList ids;
    for (const auto& data : client.changes(topic))
        ids.append(data.value(data.contains(u"record"_s) ? u"record"_s : u"old_record"_s)
                       .toObject()
                       .value(u"id"_s)
                       .toString());
    return ids;
}

// One websocket frame from a client (masked, as clients must send), built by hand for the
// subscriber that never reads.
QByteArray maskedTextFrame(const QByteArray& payload) {
    // The first byte, 0x81, is a final text frame. The second byte sets the mask bit with a 7-bit
    // length below 126, or marks a 16-bit big-endian length for longer payloads. For example, 300
    // bytes gives 0xFE 0x01 0x2C, so payloads must stay under 65536 bytes.
    QByteArray frame;
    frame.append(char(0x81));
    if (payload.size() < 126) {
        frame.append(char(0x80 | payload.size()));
    } else {
        frame.append(char(0x80 | 126));
        frame.append(char((payload.size() >> 8) & 0xff));
        frame.append(char(payload.size() & 0xff));
    }
    frame.append(QByteArray(4, '\0')); // a zero mask leaves the payload as it is
    frame.append(payload);
    return frame;
}

// The texts of the whole server frames (unmasked, final) at the front of `stream`.
QList<QByteArray> serverTexts(const QByteArray& stream) {
    // Walks the server's stream frame by frame. The low 7 bits of the second byte give the length;
    // 126 means a 2-byte and 127 an 8-byte big-endian length follows. For example, 0x81 0x05 is a
    // 2-byte header and 5 bytes of text. The opcode is not checked.
    QList<QByteArray> texts;
    qsizetype at = 0;
    while (stream.size() - at >= 2) {
        quint64 length = quint8(stream.at(at + 1)) & 0x7F;
        qsizetype header = 2;
        if (length >= 126) {
            const int bytes = length == 126 ? 2 : 8;
            // The extended length is not all here yet, so parsing stops at this frame.
            if (stream.size() - at < 2 + bytes) break;
            length = 0;
            for (int i = 0; i < bytes; ++i)
                length = (length << 8) | quint8(stream.at(at + 2 + i));
            header += bytes;
        }
        // A frame whose payload has not fully arrived ends the list. Only whole frames are
        // returned, and the caller parses the whole stream again on each pass.
        if (quint64(stream.size() - at - header) < length) break;
        texts.append(stream.mid(at + header, qsizetype(length)));
        at += header + qsizetype(length);
    }
    return texts;
}

// A hand-built 1.0.0 join to the chat topic for the raw socket, with fixed ref and join_ref "1".
QJsonObject chatJoin(const QString& token) {
    return {
        {u"topic"_s, kChatTopic},
        {u"event"_s, u"phx_join"_s},
        {u"ref"_s, u"1"_s},
        {u"join_ref"_s, u"1"_s},
        {u"payload"_s,
         QJsonObject{{u"config"_s, QJsonObject{{u"postgres_changes"_s,
                                                QJsonArray{PhoenixTestClient::binding(u"chat_messages"_s)}}}},
                     {u"access_token"_s, token}}}};
}

} // namespace

// initTestCase opens one socket per subscriber name with the chat and fee channels joined. Those
// sockets live for the whole case, so each slot first clears them or waits for sentinels before
// reading what they got.
class RealtimeDeliveryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestServer> m_server;
    // Keyed by subscriber name; "anon" holds the anon key.
    std::map<QString, QString> m_tokens;                          // subscriber → access token
    // Sorted by name, which fixes the order of the receivers in visibility().
    std::map<QString, std::unique_ptr<PhoenixTestClient>> m_subs; // subscriber → socket with both channels
    int m_counter = 0;

    // For example, nextId("row") gives "row-7" when six ids came before. The numbers are unique
    // across the case.
    QString nextId(const QString& prefix) { return u"%1-%2"_s.arg(prefix).arg(++m_counter); }

    // A subscriber on `socket` that reads only when its test lets it (Qt takes in 1 kB for it at most):
    // upgraded by hand once the sockets of earlier tests are gone, and joined to the chat channel with
    // `token` (the anon key when empty). False when it did not become a subscriber.
    bool subscribeUnread(QTcpSocket& socket, const QString& token) {
        // The count must first fall back to the persistent sockets alone. Only then does the later
        // rise by one prove that this socket was accepted.
        auto& hub = m_server->backend().realtime();
        const int before = int(m_subs.size());
        if (!QTest::qWaitFor([&] { return hub.connectionCount() == before; }, 5000)) return false;
        // Caps what Qt pulls from the kernel, so unread frames back up into the server's pending
        // queue.
        socket.setReadBufferSize(1024);
        socket.connectToHost(m_server->url().host(), quint16(m_server->url().port()));
        if (!socket.waitForConnected(5000)) return false;
        const QUrl endpoint = PhoenixTestClient::endpoint(m_server->url(), m_server->anonKey());
        // The handshake is written by hand with a fixed key. The server's upgrade response is left
        // unread here and later skipped by the caller.
        socket.write("GET " + endpoint.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        if (!QTest::qWaitFor([&] { return hub.connectionCount() == before + 1; }, 5000)) return false;
        // The compact join stays far below 65536 bytes, within what maskedTextFrame can frame.
        socket.write(maskedTextFrame(QJsonDocument(chatJoin(token)).toJson(QJsonDocument::Compact)));
        // Nothing is read back, so true means connected and upgraded. The join is only given 200
        // ms to be handled.
        QTest::qWait(200);
        return true;
    }

    // A GLOBAL message in every school: once each subscriber has its own, everything sent
    // to it before has arrived (frames of one socket keep their order).
    bool sentinelsArrived() {
        // Maps each subscriber to its school, so each subscriber's check uses the sentinel it can
        // see: the S1 GLOBAL message for the four S1 users, S2 for otherSchool, and demo for anon.
        const std::map<QString, QString> schoolOf{{u"admin"_s, u"S1"_s},       {u"educator"_s, u"S1"_s},
                                                  {u"parent"_s, u"S1"_s},      {u"otherParent"_s, u"S1"_s},
                                                  {u"otherSchool"_s, u"S2"_s}, {u"anon"_s, kDemo}};
        std::map<QString, QString> sentinel;
        for (const QString& school : {u"S1"_s, u"S2"_s, kDemo}) {
            sentinel[school] = nextId(u"sentinel"_s);
            // One GLOBAL chat per school, seeded in turn, each with a fresh id.
            m_server->seed(u"chat_messages"_s, {chatRow(sentinel[school], school, u"GLOBAL"_s, {})});
        }
        return QTest::qWaitFor(
            [&] {
                // Returns false until every persistent subscriber has its own school's sentinel,
                // or the 5 s wait ends.
                for (const auto& [name, client] : m_subs)
                    if (!recordIds(*client, kChatTopic).contains(sentinel[schoolOf.at(name)])) return false;
                return true;
            },
            5000);
    }

private Q_SLOTS:
    void initTestCase() {
        server::ServerSettings settings;
        settings.logRequests = false;
        m_server = std::make_unique<testsupport::TestServer>(settings);
        m_server->createSchool(u"Scuola Girasole"_s, u"S1"_s);
        m_server->createSchool(u"Scuola Quercia"_s, u"S2"_s);
        m_server->createSchool(u"Scuola Demo"_s, kDemo);
        const auto admin = m_server->createUser(u"S1"_s, u"ADMIN"_s, u"admin@girasole.it"_s);
        const auto educator = m_server->createUser(u"S1"_s, u"EDUCATOR"_s, u"maestra@girasole.it"_s);
        const auto parent = m_server->createUser(u"S1"_s, u"PARENT"_s, u"mamma@girasole.it"_s);
        const auto otherParent = m_server->createUser(u"S1"_s, u"PARENT"_s, u"papa@girasole.it"_s);
        const auto otherSchool = m_server->createUser(u"S2"_s, u"ADMIN"_s, u"admin@quercia.it"_s);
        // C1 and C2 of S1. The educator teaches C1 only, and K1 (parent) sits in C1 while K2
        // (otherParent) sits in C2; these links decide the receivers in visibility_data.
        m_server->seed(u"school_classes"_s, {QJsonObject{{u"id"_s, u"C1"_s},
                                                         {u"school_id"_s, u"S1"_s},
                                                         {u"name"_s, u"Coccinelle"_s},
                                                         {u"color"_s, 1}},
                                             QJsonObject{{u"id"_s, u"C2"_s},
                                                         {u"school_id"_s, u"S1"_s},
                                                         {u"name"_s, u"Farfalle"_s},
                                                         {u"color"_s, 2}}});
        m_server->seed(u"educator_classes"_s,
                       {QJsonObject{{u"educator_id"_s, educator.id}, {u"class_id"_s, u"C1"_s}}});
        m_server->seed(u"children"_s, {QJsonObject{{u"id"_s, u"K1"_s},
                                                   {u"school_id"_s, u"S1"_s},
                                                   {u"parent_id"_s, parent.id},
                                                   {u"assigned_class_id"_s, u"C1"_s}},
                                       QJsonObject{{u"id"_s, u"K2"_s},
                                                   {u"school_id"_s, u"S1"_s},
                                                   {u"parent_id"_s, otherParent.id},
                                                   {u"assigned_class_id"_s, u"C2"_s}}});
        m_tokens[u"admin"_s] = m_server->signIn(admin);
        m_tokens[u"educator"_s] = m_server->signIn(educator);
        m_tokens[u"parent"_s] = m_server->signIn(parent);
        m_tokens[u"otherParent"_s] = m_server->signIn(otherParent);
        m_tokens[u"otherSchool"_s] = m_server->signIn(otherSchool);
        // The anon subscriber joins with the anon key as its token.
        m_tokens[u"anon"_s] = m_server->anonKey();

        // Bindings without a filter: only the access rules decide who receives what.
        for (const auto& [name, token] : m_tokens) {
            // Both joins finish before the socket is stored, so every entry of m_subs is a full
            // subscriber.
            auto client = std::make_unique<PhoenixTestClient>(*m_server);
            QVERIFY(client->waitConnected());
            QVERIFY(client->joinAndWait(kChatTopic, {PhoenixTestClient::binding(u"chat_messages"_s)}, token));
            QVERIFY(client->joinAndWait(kFeesTopic, {PhoenixTestClient::binding(u"school_fees"_s)}, token));
            m_subs[name] = std::move(client);
        }
    }

    // Resets the realtime hub settings changed by the slow-reader and stalled tests.
    void cleanup() { m_server->backend().realtime().setSettings({}); }

    void visibility_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("school");
        QTest::addColumn<QString>("scope");  // chat scope; empty for a fee
        QTest::addColumn<QString>("target"); // chat target, or the fee's child
        // Expected names in sorted order, matching the std::map iteration in visibility().
        QTest::addColumn<QStringList>("receivers");
        const QString chat = u"chat_messages"_s;
        const QString fees = u"school_fees"_s;
        QTest::newRow("chat to the whole school")
            << chat << u"S1"_s << u"GLOBAL"_s << QString()
            << QStringList{u"admin"_s, u"educator"_s, u"otherParent"_s, u"parent"_s};
        // A CLASS message to C1 reaches its educator and K1's parent, but not otherParent, whose
        // child is in C2.
        QTest::newRow("chat to the educator's class") << chat << u"S1"_s << u"CLASS"_s << u"C1"_s
                                                      << QStringList{u"admin"_s, u"educator"_s, u"parent"_s};
        QTest::newRow("chat to another class's parents")
            << chat << u"S1"_s << u"CLASS_PARENTS"_s << u"C2"_s << QStringList{u"admin"_s, u"otherParent"_s};
        // The educator is left out because K2 is in C2, which the educator does not teach.
        QTest::newRow("family chat of another family")
            << chat << u"S1"_s << u"FAMILY"_s << u"K2"_s << QStringList{u"admin"_s, u"otherParent"_s};
        QTest::newRow("family chat of a class child") << chat << u"S1"_s << u"FAMILY"_s << u"K1"_s
                                                      << QStringList{u"admin"_s, u"educator"_s, u"parent"_s};
        // The educator never receives fees. Only the administrator and the child's own parent do.
        QTest::newRow("fee of own child")
            << fees << u"S1"_s << QString() << u"K1"_s << QStringList{u"admin"_s, u"parent"_s};
        QTest::newRow("fee of another family")
            << fees << u"S1"_s << QString() << u"K2"_s << QStringList{u"admin"_s, u"otherParent"_s};
        QTest::newRow("chat of another school")
            << chat << u"S2"_s << u"GLOBAL"_s << QString() << QStringList{u"otherSchool"_s};
        QTest::newRow("chat of the demo school")
            << chat << kDemo << u"GLOBAL"_s << QString() << QStringList{u"anon"_s};
        // Child "D1" is not seeded, yet the anon subscriber of the demo school still receives the
        // fee.
        QTest::newRow("fee of the demo school")
            << fees << kDemo << QString() << u"D1"_s << QStringList{u"anon"_s};
    }
    void visibility() {
        QFETCH(QString, table);
        QFETCH(QString, school);
        QFETCH(QString, scope);
        QFETCH(QString, target);
        QFETCH(QStringList, receivers);
        // Clears every socket first, so only this row's change and the sentinels are counted.
        for (auto& [name, client] : m_subs)
            client->clear();
        const QString id = nextId(u"row"_s);
        m_server->seed(table, {table == u"school_fees"_s ? feeRow(id, school, target)
                                                         : chatRow(id, school, scope, target)});
        // After the sentinels, a subscriber with no copy will not get one.
        QVERIFY(sentinelsArrived());

        const QString topic = table == u"school_fees"_s ? kFeesTopic : kChatTopic;
        QStringList got;
        for (const auto& [name, client] : m_subs) {
            // More than one copy on a socket fails the row and prints the subscriber's name.
            const int copies = int(recordIds(*client, topic).count(id));
            QVERIFY2(copies <= 1, qPrintable(name));
            if (copies == 1) got.append(name);
        }
        QCOMPARE(got, receivers); // std::map keeps names sorted
    }

    // Writes that share a commit are published after it, in the order they ran; a failed one not at all.
    void writesSharingACommitArriveInOrder() {
        // Clears every socket so only this test's writes are read.
        for (auto& [name, client] : m_subs)
            client->clear();
        QStringList ids;
        for (int i = 0; i < 5; ++i)
            ids.append(nextId(u"together"_s));
        const QString service = m_server->serviceKey();
        int answered = 0;
        // The third write repeats ids[0]. The expected list has that id once, so the repeated
        // write must produce no change.
        for (const QString& id : {ids[0], ids[1], ids[0], ids[2], ids[3], ids[4]}) {
            const server::HttpExchange write = m_server->exchange(
                "POST", u"/rest/v1/chat_messages"_s, {}, service,
                QJsonDocument(chatRow(id, u"S1"_s, u"GLOBAL"_s, {})).toJson(QJsonDocument::Compact));
            // serve() is called six times without waiting. The callback counts the answers, and
            // the references it captures stay valid until QTRY_COMPARE below.
            m_server->backend().serve(write, [&answered](const server::ApiResponse&) { ++answered; });
        }
        QTRY_COMPARE(answered, 6);
        QVERIFY(sentinelsArrived());
        QStringList got;
        // Keeps only this test's ids, since earlier sentinels are delivered on the same channel.
        for (const QString& id : recordIds(*m_subs.at(u"admin"_s), kChatTopic))
            if (id.startsWith(u"together"_s)) got.append(id);
        QCOMPARE(got, ids);
    }

    // A change is framed once per channel shape and that frame is what every subscriber of the shape gets:
    // the same binding has the same id on every socket, different bindings of one join never share one,
    // and each socket still gets the frame of its own form and join.
    void subscribersOfOneShapeShareTheFrame() {
        // An unfiltered-event binding and an INSERT-only binding on the same filter, which should
        // get different ids.
        const QJsonObject chat = PhoenixTestClient::binding(u"chat_messages"_s, u"school_id=eq.S1"_s);
        const QJsonObject inserts =
            PhoenixTestClient::binding(u"chat_messages"_s, u"school_id=eq.S1"_s, u"INSERT"_s);
        struct Sub {
            QString vsn;
            QString token;
            QJsonArray bindings;
        };
        // Three sockets join with the same single binding under different users and versions. The
        // fourth names `chat` twice around `inserts`.
        const std::vector<Sub> subs{{u"1.0.0"_s, m_tokens[u"parent"_s], {chat}},
                                    {u"1.0.0"_s, m_tokens[u"educator"_s], {chat}},
                                    {u"2.0.0"_s, m_tokens[u"admin"_s], {chat}},
                                    {u"1.0.0"_s, m_tokens[u"otherParent"_s], {chat, inserts, chat}}};
        std::vector<std::unique_ptr<PhoenixTestClient>> clients;
        QList<QList<qint64>> ids;
        for (const Sub& sub : subs) {
            clients.push_back(std::make_unique<PhoenixTestClient>(*m_server, sub.vsn));
            QVERIFY(clients.back()->waitConnected());
            QVERIFY(clients.back()->joinAndWait(kChatTopic, sub.bindings, sub.token));
            ids.append(repliedBindingIds(*clients.back(), kChatTopic));
        }
        // The same binding gets the same id on every socket, whatever the user or frame version.
        QCOMPARE(ids.at(1), ids.at(0));
        QCOMPARE(ids.at(2), ids.at(0));
        QCOMPARE(ids.at(3).size(), 3);
        QCOMPARE(ids.at(3).at(0), ids.at(0).at(0));
        QCOMPARE(ids.at(3).at(2), ids.at(0).at(0));
        // The insert-only binding gets an id of its own.
        QVERIFY(ids.at(3).at(1) != ids.at(0).at(0));

        const QString id = nextId(u"shared"_s);
        m_server->seed(u"chat_messages"_s, {chatRow(id, u"S1"_s, u"GLOBAL"_s, {})});
        // Each socket must have exactly the one shared message.
        for (const auto& client : clients)
            QTRY_COMPARE(recordIds(*client, kChatTopic), QStringList{id});
        // Finds the raw change frame by its serialized text: the 1.0.0 object form puts "payload"
        // after the event, and the 2.0.0 array form puts the payload object straight after it.
        const auto changeFrame = [](const PhoenixTestClient& client) {
            for (const QString& raw : client.rawFrames())
                if (raw.contains(u"\"postgres_changes\",\"payload\":{\"ids\""_s) ||
                    raw.contains(u"\"postgres_changes\",{\"ids\""_s))
                    return raw;
            return QString();
        };
        const auto payload = [](const PhoenixTestClient& client) {
            return client.framesOf(u"postgres_changes"_s).first().value(u"payload"_s).toObject();
        };
        QVERIFY(!changeFrame(*clients.at(0)).isEmpty());
        // Two 1.0.0 sockets of different users get byte-identical change frames.
        QCOMPARE(changeFrame(*clients.at(1)), changeFrame(*clients.at(0)));
        // The 2.0.0 socket gets an array frame carrying the same data.
        QVERIFY(changeFrame(*clients.at(2)).startsWith(u'['));
        QCOMPARE(payload(*clients.at(2)).value(u"data"_s), payload(*clients.at(0)).value(u"data"_s));
        // The binding named twice is listed once, beside the insert-only one.
        QList<qint64> matched;
        // The fourth socket's ids are sorted and compared as a set with its two distinct binding
        // ids, so the repeated binding appears once.
        for (const auto& v : payload(*clients.at(3)).value(u"ids"_s).toArray())
            matched.append(v.toInteger());
        std::sort(matched.begin(), matched.end());
        QList<qint64> expected{ids.at(3).at(0), ids.at(3).at(1)};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(matched, expected);
    }

    // Change frames go to the socket's connection as they are made, beside the frames the websocket
    // writes itself (pongs): messages of every length form arrive whole and in order.
    void changesArriveWholeBesideTheSocketsOwnFrames() {
        // Version 2.0.0, so the reader handles array frames as well.
        PhoenixTestClient client(*m_server, u"2.0.0"_s);
        QVERIFY(client.waitConnected());
        QVERIFY(client.joinAndWait(kChatTopic, {PhoenixTestClient::binding(u"chat_messages"_s)},
                                   m_tokens[u"admin"_s]));
        QSignalSpy pongs(&client.socket(), &QWebSocket::pong);
        QStringList written;
        QStringList contents;
        // The lengths cover a 7-bit length (1, 3), a 16-bit length (200, 65000) and a 64-bit
        // length (70000, 66000).
        for (const int length : {1, 200, 70000, 3, 65000, 66000}) {
            written.append(nextId(u"sized"_s));
            // Each message uses a different letter: the first is all 'b', the second all 'c', and
            // so on, so a mix-up would show in the comparison.
            contents.append(QString(length, QChar(char16_t(u'a' + written.size()))));
            // A ping before each insert makes the server write a pong among the change frames.
            client.socket().ping(written.last().toUtf8());
            m_server->seed(u"chat_messages"_s,
                           {chatRow(written.last(), u"S1"_s, u"GLOBAL"_s, {}, contents.last())});
        }
        // Ten seconds allows for about 200 kB of messages.
        QTRY_COMPARE_WITH_TIMEOUT(recordIds(client, kChatTopic), written, 10000);
        QTRY_COMPARE(pongs.size(), written.size());
        QStringList received;
        for (const auto& data : client.changes(kChatTopic))
            received.append(data.value(u"record"_s).toObject().value(u"content"_s).toString());
        QCOMPARE(received, contents);
    }

    // A subscriber that stops reading for a while: the frames its connection cannot take at once wait in
    // the server, the later ones behind them, and all arrive whole and in order once it reads again.
    void slowReaderGetsEveryChangeWhole() {
        auto& hub = m_server->backend().realtime();
        // The pending limit is raised to 64 MiB, above the roughly 7.9 MB the 120 messages below
        // need.
        hub.setSettings({.maxPendingBytes = 64 * 1024 * 1024});
        QTcpSocket slow;
        // Joined with the parent's token, which receives S1 GLOBAL messages.
        QVERIFY(subscribeUnread(slow, m_tokens[u"parent"_s]));
        QStringList contents;
        for (int i = 0; i < 120; ++i) {
            // Message i has 65536 + i characters of letter i mod 26, so each one differs in length
            // from the rest.
            contents.append(QString(64 * 1024 + i, QChar(char16_t(u'A' + i % 26))));
            m_server->seed(u"chat_messages"_s,
                           {chatRow(nextId(u"slow"_s), u"S1"_s, u"GLOBAL"_s, {}, contents.last())});
            // Lets the event loop run, so the server handles each insert before the next.
            QTest::qWait(1);
        }
        // Zero lifts the cap, so Qt reads everything that was held back.
        slow.setReadBufferSize(0);
        QByteArray stream;
        QList<QByteArray> texts;
        // Counted by their records while they come, parsed once all are in: parsing megabytes of JSON at
        // every look would make a busy machine miss the wait.
        QVERIFY(QTest::qWaitFor(
            [&] {
                stream += slow.readAll();
                // The server frames start after the blank line that ends the upgrade response.
                const qsizetype head = stream.indexOf("\r\n\r\n");
                if (head < 0) return false;
                texts = serverTexts(stream.mid(head + 4));
                // A cheap count of texts that contain "record" stands in for parsing the JSON.
                return std::ranges::count_if(texts, [](const QByteArray& text) {
                           return text.contains("\"record\"");
                       }) >= contents.size();
            },
            30000));
        QStringList received;
        for (const QByteArray& text : std::as_const(texts)) {
            const QJsonObject payload = QJsonDocument::fromJson(text).object().value(u"payload"_s).toObject();
            // Only change frames have data; the join reply and system message are skipped.
            if (payload.contains(u"data"_s))
                received.append(payload.value(u"data"_s)
                                    .toObject()
                                    .value(u"record"_s)
                                    .toObject()
                                    .value(u"content"_s)
                                    .toString());
        }
        // The slow socket is still connected: the persistent subscribers plus this one.
        QCOMPARE(hub.connectionCount(), int(m_subs.size()) + 1);
        QVERIFY(received == contents);
    }

    void changeTypesCarryRecordAndKey() {
        // Fresh sockets with filters; the chat channel carries the end-of-test sentinel.
        struct Sub {
            QString token;
            QJsonArray feeBindings;
        };
        // The parent has a filtered all-events binding plus a DELETE-only one. adminOfK2 uses the
        // administrator's token with a child_id filter.
        const std::map<QString, Sub> subs{
            {u"parent"_s,
             {m_tokens[u"parent"_s],
              {PhoenixTestClient::binding(u"school_fees"_s, u"school_id=eq.S1"_s),
               PhoenixTestClient::binding(u"school_fees"_s, u"school_id=eq.S1"_s, u"DELETE"_s)}}},
            {u"otherParent"_s,
             {m_tokens[u"otherParent"_s],
              {PhoenixTestClient::binding(u"school_fees"_s, u"school_id=eq.S1"_s)}}},
            {u"educator"_s,
             {m_tokens[u"educator"_s], {PhoenixTestClient::binding(u"school_fees"_s, u"school_id=eq.S1"_s)}}},
            {u"adminOfK2"_s,
             {m_tokens[u"admin"_s], {PhoenixTestClient::binding(u"school_fees"_s, u"child_id=eq.K2"_s)}}},
        };
        std::map<QString, std::unique_ptr<PhoenixTestClient>> clients;
        for (const auto& [name, sub] : subs) {
            auto client = std::make_unique<PhoenixTestClient>(*m_server);
            QVERIFY(client->waitConnected());
            QVERIFY(client->joinAndWait(kFeesTopic, sub.feeBindings, sub.token));
            QVERIFY(
                client->joinAndWait(kChatTopic, {PhoenixTestClient::binding(u"chat_messages"_s)}, sub.token));
            clients[name] = std::move(client);
        }

        // The administrator works through the data API over HTTP.
        const auto headers = m_server->headersFor(m_tokens[u"admin"_s]);
        const QString fee = nextId(u"fee"_s);
        QCOMPARE(m_server
                     ->send("POST", u"/rest/v1/school_fees"_s, headers,
                            QJsonDocument(feeRow(fee, u"S1"_s, u"K1"_s)).toJson())
                     .status,
                 201);
        QCOMPARE(m_server
                     ->send("PATCH", u"/rest/v1/school_fees?id=eq.%1"_s.arg(fee), headers,
                            R"({"is_confirmed_by_admin":true})")
                     .status,
                 204);
        QCOMPARE(m_server->send("DELETE", u"/rest/v1/school_fees?id=eq.%1"_s.arg(fee), headers).status, 204);
        const QString otherFee = nextId(u"fee"_s);
        // A fee of K2, for checking the filtered and rule-limited sockets.
        m_server->seed(u"school_fees"_s, {feeRow(otherFee, u"S1"_s, u"K2"_s)});
        const QString sentinel = nextId(u"sentinel"_s);
        // The sentinel is the last write; once every socket has it, all fee changes before it are
        // in.
        m_server->seed(u"chat_messages"_s, {chatRow(sentinel, u"S1"_s, u"GLOBAL"_s, {})});
        for (const auto& [name, client] : clients)
            QTRY_VERIFY2(recordIds(*client, kChatTopic).contains(sentinel), qPrintable(name));

        const PhoenixTestClient& parent = *clients[u"parent"_s];
        const QList<QJsonObject> changes = parent.changes(kFeesTopic);
        // The parent gets insert, update and delete of K1's fee, and not the K2 fee.
        QCOMPARE(changes.size(), 3);
        QCOMPARE(changes.at(0).value(u"type"_s).toString(), u"INSERT"_s);
        QCOMPARE(changes.at(0).value(u"record"_s).toObject().value(u"id"_s).toString(), fee);
        QCOMPARE(changes.at(0).value(u"record"_s).toObject().value(u"amount"_s).toDouble(), 180.0);
        QVERIFY(!changes.at(0).contains(u"old_record"_s));
        QCOMPARE(changes.at(1).value(u"type"_s).toString(), u"UPDATE"_s);
        QCOMPARE(changes.at(1).value(u"record"_s).toObject().value(u"is_confirmed_by_admin"_s).toBool(),
                 true);
        // The update's old_record holds only the key, here the id.
        QCOMPARE(changes.at(1).value(u"old_record"_s).toObject(), (QJsonObject{{u"id"_s, fee}}));
        QCOMPARE(changes.at(2).value(u"type"_s).toString(), u"DELETE"_s);
        QCOMPARE(changes.at(2).value(u"old_record"_s).toObject(), (QJsonObject{{u"id"_s, fee}}));
        QVERIFY(!changes.at(2).contains(u"record"_s));
        for (const auto& data : changes) {
            QCOMPARE(data.value(u"schema"_s).toString(), u"public"_s);
            QCOMPARE(data.value(u"table"_s).toString(), u"school_fees"_s);
            QVERIFY(data.value(u"errors"_s).isNull());
            // Milliseconds with a trailing Z are required, for example 2025-03-05T10:20:30.123Z.
            QVERIFY(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"_s)
                        .match(data.value(u"commit_timestamp"_s).toString())
                        .hasMatch());
            // The column list must describe amount as numeric.
            QVERIFY(data.value(u"columns"_s)
                        .toArray()
                        .contains(QJsonObject{{u"name"_s, u"amount"_s}, {u"type"_s, u"numeric"_s}}));
        }
        // The ids name the matching bindings: the DELETE-only binding joins in for the delete.
        const QList<qint64> ids = repliedBindingIds(parent, kFeesTopic);
        const auto frames = parent.framesOf(u"postgres_changes"_s, kFeesTopic);
        const auto idsOf = [&](int i) {
            QList<qint64> list;
            for (const auto& v : frames.at(i).value(u"payload"_s).toObject().value(u"ids"_s).toArray())
                list.append(v.toInteger());
            std::sort(list.begin(), list.end());
            return list;
        };
        // Insert and update match only the all-events binding. The delete matches both, so its
        // sorted ids equal the whole reply list.
        QCOMPARE(idsOf(0), QList<qint64>{ids.at(0)});
        QCOMPARE(idsOf(1), QList<qint64>{ids.at(0)});
        QCOMPARE(idsOf(2), ids);

        // The K2 fee reaches its parent and the K2-filtered administrator. The K1 fee misses that
        // filter.
        QCOMPARE(recordIds(*clients[u"otherParent"_s], kFeesTopic), QStringList{otherFee});
        QCOMPARE(recordIds(*clients[u"adminOfK2"_s], kFeesTopic), QStringList{otherFee});
        // The educator receives no fee, even with a school filter.
        QCOMPARE(recordIds(*clients[u"educator"_s], kFeesTopic), QStringList{});
    }

    void stalledSubscriberIsDropped() {
        auto& hub = m_server->backend().realtime();
        // At 256 KiB, a few 64 KiB messages the stalled socket does not read are enough to pass
        // the limit.
        hub.setSettings({.maxPendingBytes = 256 * 1024});
        const int before = int(m_subs.size());

        // A subscriber that joins and then never reads again.
        QTcpSocket stalled;
        // Joined with an empty access token, so the demo-school writes below are what fills its
        // queue.
        QVERIFY(subscribeUnread(stalled, {}));

        // Writers go on while its queue grows; past the limit the server lets it go.
        PhoenixTestClient& reader = *m_subs[u"anon"_s];
        reader.clear();
        const QString content(64 * 1024, u'x');
        QStringList written;
        // The loop stops as soon as the server has dropped a connection, or after 400 writes.
        for (int i = 0; i < 400 && hub.connectionCount() > before; ++i) {
            written.append(nextId(u"bulk"_s));
            m_server->seed(u"chat_messages"_s, {chatRow(written.last(), kDemo, u"GLOBAL"_s, {}, content)});
            QTest::qWait(1);
        }
        // The count is back to the persistent sockets, so the stalled one was dropped.
        QCOMPARE(hub.connectionCount(), before);
        // The reading subscriber still got every message, in order.
        QTRY_COMPARE_WITH_TIMEOUT(recordIds(reader, kChatTopic), written, 10000);
        // Reading again, it finds the connection gone.
        stalled.setReadBufferSize(0);
        // Once it reads again, the stalled socket finds the server has closed the connection.
        QTRY_COMPARE_WITH_TIMEOUT(stalled.state(), QAbstractSocket::UnconnectedState, 10000);
    }
};

PIMBROOK_TEST_CLASS(RealtimeDeliveryTest)

#include "test_realtime_delivery.moc"
