/*
 * Implements the raw test client. The constructor picks the wire format from the URL's vsn
 * parameter and opens the socket. send and join write frames with a rising ref. onText records
 * every incoming frame, reshaping v2 arrays into the same keyed object v1 uses, so replyTo,
 * framesOf and changes read them all alike. Frames pile up until clear().
 */
#include "phoenix_test_client.h"

#include "test_server.h"

#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

QUrl PhoenixTestClient::endpoint(const QUrl& httpUrl, const QString& apiKey, const QString& vsn) {
    QUrl url = httpUrl;
    url.setScheme(u"ws"_s);
    url.setPath(u"/realtime/v1/websocket"_s);
    QUrlQuery query;
    if (!apiKey.isEmpty()) query.addQueryItem(u"apikey"_s, apiKey);
    query.addQueryItem(u"vsn"_s, vsn);
    url.setQuery(query);
    return url;
}

PhoenixTestClient::PhoenixTestClient(const QUrl& url, QObject* parent)
    : QObject(parent)
    , m_v2(QUrlQuery(url).queryItemValue(u"vsn"_s).startsWith(u"2."_s)) {
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &PhoenixTestClient::onText);
    // Opening is asynchronous; waitConnected polls the state until connected or timed out.
    m_socket.open(url);
}

PhoenixTestClient::PhoenixTestClient(testsupport::TestServer& server, const QString& vsn)
    : PhoenixTestClient(endpoint(server.url(), server.anonKey(), vsn)) {}

bool PhoenixTestClient::waitConnected(int timeoutMs) {
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs);
}

QString PhoenixTestClient::send(const QString& topic, const QString& event, const QJsonObject& payload,
                                const QString& joinRef) {
    // The counter is bumped before use, so the first ref is "1". The ref is returned so replyTo
    // can find the answer.
    const QString ref = QString::number(++m_nextRef);
    const QJsonValue joinRefValue = joinRef.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(joinRef);
    QByteArray text;
    // v2 packs the same five fields positionally in the order join_ref, ref, topic, event,
    // payload; v1 uses named keys.
    if (m_v2)
        text = QJsonDocument(QJsonArray{joinRefValue, ref, topic, event, payload})
                   .toJson(QJsonDocument::Compact);
    else
        text = QJsonDocument(QJsonObject{{u"topic"_s, topic},
                                         {u"event"_s, event},
                                         {u"payload"_s, payload},
                                         {u"ref"_s, ref},
                                         {u"join_ref"_s, joinRefValue}})
                   .toJson(QJsonDocument::Compact);
    m_socket.sendTextMessage(QString::fromUtf8(text));
    return ref;
}

QString PhoenixTestClient::join(const QString& topic, const QJsonArray& bindings,
                                const QString& accessToken) {
    const QJsonObject config{{u"broadcast"_s, QJsonObject{{u"ack"_s, false}, {u"self"_s, false}}},
                             {u"presence"_s, QJsonObject{{u"key"_s, u""_s}, {u"enabled"_s, false}}},
                             {u"postgres_changes"_s, bindings},
                             {u"private"_s, false}};
    QJsonObject payload{{u"config"_s, config}};
    // Tested with isNull, not isEmpty: a null token omits access_token, but an empty non-null
    // string is still sent.
    if (!accessToken.isNull()) payload.insert(u"access_token"_s, accessToken);
    // The join's own ref is its join_ref.
    return send(topic, u"phx_join"_s, payload, QString::number(m_nextRef + 1));
}

bool PhoenixTestClient::joinAndWait(const QString& topic, const QJsonArray& bindings,
                                    const QString& accessToken) {
    const QString ref = join(topic, bindings, accessToken);
    // Waits up to 5 s for any reply, then requires payload.status to be "ok".
    const bool replied = QTest::qWaitFor([&] { return !replyTo(ref).isEmpty(); }, 5000);
    if (!replied || replyTo(ref).value(u"payload"_s).toObject().value(u"status"_s) != u"ok"_s) return false;
    if (bindings.isEmpty()) return true;
    // With bindings, success also needs a system frame on that topic, waited for up to another 5
    // s.
    return QTest::qWaitFor([&] { return !framesOf(u"system"_s, topic).isEmpty(); }, 5000);
}

QJsonObject PhoenixTestClient::binding(const QString& table, const QString& filter, const QString& event) {
    // The schema is always public; the filter key is left out when the filter is empty.
    QJsonObject b{{u"event"_s, event}, {u"schema"_s, u"public"_s}, {u"table"_s, table}};
    if (!filter.isEmpty()) b.insert(u"filter"_s, filter);
    return b;
}

QJsonObject PhoenixTestClient::replyTo(const QString& ref) const {
    // Returns the first matching phx_reply in arrival order.
    for (const auto& frame : m_frames)
        if (frame.value(u"event"_s) == u"phx_reply"_s && frame.value(u"ref"_s) == ref) return frame;
    return {};
}

QList<QJsonObject> PhoenixTestClient::framesOf(const QString& event, const QString& topic) const {
    QList<QJsonObject> found;
    for (const auto& frame : m_frames)
        if (frame.value(u"event"_s) == event && (topic.isEmpty() || frame.value(u"topic"_s) == topic))
            found.append(frame);
    return found;
}

QList<QJsonObject> PhoenixTestClient::changes(const QString& topic) const {
    QList<QJsonObject> found;
    // Unwraps payload.data from each postgres_changes frame, keeping arrival order.
    for (const auto& frame : framesOf(u"postgres_changes"_s, topic))
        found.append(frame.value(u"payload"_s).toObject().value(u"data"_s).toObject());
    return found;
}

// Only the recorded frames are forgotten; m_nextRef keeps counting, so later refs never collide
// with replies already seen.
void PhoenixTestClient::clear() {
    m_frames.clear();
    m_raw.clear();
}

void PhoenixTestClient::onText(const QString& text) {
    m_raw.append(text);
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (m_v2) {
        // v2 frames are arrays; they are stored under the v1 keys so every lookup works the same
        // for both versions.
        const QJsonArray a = doc.array();
        m_frames.append(QJsonObject{{u"join_ref"_s, a.at(0)},
                                    {u"ref"_s, a.at(1)},
                                    {u"topic"_s, a.at(2)},
                                    {u"event"_s, a.at(3)},
                                    {u"payload"_s, a.at(4)}});
    } else {
        m_frames.append(doc.object());
    }
}
