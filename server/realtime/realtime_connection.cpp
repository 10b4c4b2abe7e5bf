#include "realtime/realtime_connection.h"

#include "realtime/change_event.h"
#include "realtime/realtime_hub.h"
#include "realtime/websocket_text.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QSslSocket>
#include <QVarLengthArray>
#include <QtEndian>
#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

using namespace Qt::StringLiterals;

namespace server {

namespace {

const QString kTopicPrefix = u"realtime:"_s;

QString bindingErrorText(const QJsonObject& binding) {
    const QString filter = binding.value(u"filter"_s).toString();
    return u"Unable to subscribe to changes with given parameters. Please check Realtime is enabled for the "
           "given connect parameters: [event: %1, schema: %2, table: %3, filters: [%4]]"_s.arg(
               binding.value(u"event"_s).toString(), binding.value(u"schema"_s).toString(),
               binding.value(u"table"_s).toString(), filter);
}

// The binding a join asks for, or nullopt when this server cannot serve it.
std::optional<RealtimeBinding> bindingFrom(const QJsonObject& spec) {
    RealtimeBinding binding;
    binding.event = spec.value(u"event"_s).toString().toUpper();
    if (binding.event != u"*"_s && binding.event != u"INSERT"_s && binding.event != u"UPDATE"_s &&
        binding.event != u"DELETE"_s)
        return std::nullopt;
    const QJsonValue schema = spec.value(u"schema"_s);
    if (!schema.isUndefined() && schema.toString() != u"public"_s) return std::nullopt;
    binding.table = spec.value(u"table"_s).toString();
    const TableDef* table = Schema::instance().table(binding.table);
    if (!table) return std::nullopt;
    const QJsonValue filter = spec.value(u"filter"_s);
    if (filter.isString() && !filter.toString().isEmpty()) {
        binding.filter = ChangeFilter::parse(filter.toString(), *table);
        if (!binding.filter) return std::nullopt;
    } else if (!filter.isUndefined() && !filter.isNull() && !filter.isString()) {
        return std::nullopt;
    }
    return binding;
}

// A binding's id: the same for the same binding on every socket (as the hosted service derives it from the
// binding's parameters), so the frame of a change serves every subscriber of one shape; two different
// bindings of one join never share one.
qint64 bindingIdOf(const QJsonObject& spec, QHash<qint64, QByteArray>& taken) {
    const QByteArray text = phoenix::jsonText(QJsonArray{spec.value(u"event"_s), spec.value(u"schema"_s),
                                                         spec.value(u"table"_s), spec.value(u"filter"_s)});
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha1);
    qint64 id = qFromBigEndian<quint32>(digest.constData()) & 0x3FFFFFF;
    while (taken.contains(id) && taken.value(id) != text)
        ++id;
    taken.insert(id, text);
    return id;
}

// Writes `frame` to `wire` now. With nothing queued before it on a plain connection it goes to the kernel
// straight from the frame shared by every subscriber, with no copy and no signals of the socket's; what the
// kernel does not take, and every frame of a TLS connection, queues in the socket as usual.
void writeNow(QTcpSocket& wire, const QByteArray& frame) {
    qsizetype sent = 0;
#ifdef Q_OS_UNIX
    if (wire.bytesToWrite() == 0 && !qobject_cast<QSslSocket*>(&wire)) {
        const ssize_t taken = ::send(static_cast<int>(wire.socketDescriptor()), frame.constData(),
                                     size_t(frame.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (taken > 0) sent = taken;
    }
#endif
    if (sent == frame.size()) return;
    wire.write(frame.constData() + sent, frame.size() - sent);
    wire.flush();
}

} // namespace

RealtimeConnection::RealtimeConnection(RealtimeHub& hub, std::unique_ptr<QWebSocket> socket, QTcpSocket* wire,
                                       PhoenixVsn vsn, QByteArray apiKey)
    : QObject(&hub)
    , m_hub(hub)
    , m_socket(std::move(socket))
    , m_wire(wire)
    , m_vsn(vsn)
    , m_apiKey(std::move(apiKey)) {
    m_lastSeen.start();
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeConnection::onText);
    connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this, [this] { m_lastSeen.restart(); });
    connect(m_socket.get(), &QWebSocket::pong, this, [this] { m_lastSeen.restart(); });
    connect(m_socket.get(), &QWebSocket::disconnected, this, [this] {
        if (m_finished) return;
        m_finished = true;
        Q_EMIT finished(this);
    });
}

RealtimeConnection::~RealtimeConnection() {
    // The socket may still be open when the hub goes away; it must not call back into us.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void RealtimeConnection::close(QWebSocketProtocol::CloseCode code, const QString& reason) {
    m_channels.clear();
    m_socket->close(code, reason);
}

void RealtimeConnection::onText(const QString& text) {
    m_lastSeen.restart();
    const auto message = phoenix::decode(text.toUtf8(), m_vsn);
    if (!message) return; // not a channel message: nothing to answer
    handle(*message);
}

void RealtimeConnection::handle(const PhoenixMessage& message) {
    if (message.topic == u"phoenix"_s) {
        if (message.event == u"heartbeat"_s) reply(message, u"ok"_s, {});
        return;
    }
    if (message.event == u"phx_join"_s) {
        join(message);
        return;
    }
    auto channel = m_channels.find(message.topic);
    if (channel == m_channels.end()) {
        reply(message, u"error"_s, {{u"reason"_s, u"unmatched topic"_s}});
        return;
    }
    if (message.event == u"phx_leave"_s)
        leave(message);
    else if (message.event == u"access_token"_s)
        updateToken(*channel, message);
    // Other events (broadcast, presence) are not served here and are ignored.
}

void RealtimeConnection::join(const PhoenixMessage& message) {
    if (!message.topic.startsWith(kTopicPrefix)) {
        reply(message, u"error"_s, {{u"reason"_s, u"unmatched topic"_s}});
        return;
    }
    if (message.topic.size() == kTopicPrefix.size()) {
        reply(message, u"error"_s, {{u"reason"_s, u"TopicNameRequired: You must provide a topic name"_s}});
        return;
    }

    const QJsonValue sentToken = message.payload.value(u"access_token"_s);
    const QByteArray token =
        sentToken.isString() && !sentToken.toString().isEmpty() ? sentToken.toString().toUtf8() : m_apiKey;
    const auto checked = checkChannelToken(m_hub.jwt(), token, QDateTime::currentSecsSinceEpoch());
    if (const auto* refusal = std::get_if<TokenRefusal>(&checked)) {
        reply(message, u"error"_s, {{u"reason"_s, refusal->reason()}});
        return;
    }

    // A second join of a topic replaces the first, as a rejoin after a lost reply does.
    m_channels.remove(message.topic);
    RealtimeChannel channel;
    channel.topic = message.topic;
    channel.topicJson = phoenix::jsonText(message.topic);
    channel.joinRef = message.joinRef.isNull() ? message.ref : message.joinRef;
    channel.joinRefJson = phoenix::jsonText(channel.joinRef);
    channel.token = std::get<ChannelToken>(checked);

    const QJsonArray specs =
        message.payload.value(u"config"_s).toObject().value(u"postgres_changes"_s).toArray();
    QJsonArray replied;
    QStringList errors;
    QList<RealtimeBinding> accepted;
    QHash<qint64, QByteArray> taken;
    for (const auto& value : specs) {
        const QJsonObject spec = value.toObject();
        const qint64 id = bindingIdOf(spec, taken);
        QJsonObject entry{{u"id"_s, id},
                          {u"event"_s, spec.value(u"event"_s)},
                          {u"schema"_s, spec.value(u"schema"_s)},
                          {u"table"_s, spec.value(u"table"_s)}};
        if (spec.contains(u"filter"_s)) entry.insert(u"filter"_s, spec.value(u"filter"_s));
        replied.append(entry);
        if (auto binding = bindingFrom(spec)) {
            binding->id = id;
            accepted.append(*binding);
        } else {
            errors.append(bindingErrorText(spec));
        }
    }
    // A channel serves all of its bindings or none, so a client never sees half a stream.
    if (errors.isEmpty()) channel.bindings = accepted;
    const QString topic = channel.topic;
    m_channels.insert(topic, channel);

    reply(message, u"ok"_s, {{u"postgres_changes"_s, replied}});
    if (specs.isEmpty()) return;
    const RealtimeChannel& joined = m_channels[topic];
    if (errors.isEmpty())
        push(joined, u"system"_s,
             {{u"channel"_s, joined.name()},
              {u"extension"_s, u"postgres_changes"_s},
              {u"status"_s, u"ok"_s},
              {u"message"_s, u"Subscribed to PostgreSQL"_s}});
    else
        push(joined, u"system"_s,
             {{u"channel"_s, joined.name()},
              {u"extension"_s, u"postgres_changes"_s},
              {u"status"_s, u"error"_s},
              {u"message"_s, errors.first()}});
}

void RealtimeConnection::updateToken(RealtimeChannel& channel, const PhoenixMessage& message) {
    const QJsonValue sent = message.payload.value(u"access_token"_s);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto checked = checkChannelToken(m_hub.jwt(), sent.toString().toUtf8(), now);
    if (const auto* token = std::get_if<ChannelToken>(&checked)) {
        channel.token = *token; // no reply on success
        channel.access.clear(); // a refresh, another user or a sign-out: judged afresh
        return;
    }
    const TokenRefusal& refusal = std::get<TokenRefusal>(checked);
    systemError(channel, refusal.expired() ? refusal.detail : refusal.reason());
    dropChannel(channel.topic);
}

void RealtimeConnection::leave(const PhoenixMessage& message) {
    reply(message, u"ok"_s, {});
    dropChannel(message.topic);
}

void RealtimeConnection::closeExpiredChannels(qint64 nowSecs) {
    QStringList expired;
    // A channel of an ended session (signed out, password reset, e-mail changed) goes as if expired: its
    // client's refresh is then refused and it signs out.
    for (const auto& channel : std::as_const(m_channels))
        if (channel.token.expired(nowSecs) || m_hub.jwt().isSessionEnded(channel.token.caller.sessionId))
            expired.append(channel.topic);
    for (const auto& topic : expired) {
        const auto it = m_channels.constFind(topic);
        systemError(*it, tokenExpiredText(it->token.expiresAt, nowSecs));
        dropChannel(topic);
    }
}

void RealtimeConnection::deliver(ChangeEvent& event, qint64 nowSecs, const ReadCheck& mayRead) {
    if (m_finished) return;
    for (auto& channel : m_channels) {
        if (channel.bindings.isEmpty() || channel.token.expired(nowSecs)) continue;
        QByteArray ids;
        QVarLengthArray<qint64, 4> matched;
        for (const auto& binding : channel.bindings) {
            if (!binding.wants(event.table(), event.typeName(), event.subjectRow())) continue;
            if (matched.contains(binding.id)) continue; // the same binding twice in one join
            matched.append(binding.id);
            if (!ids.isEmpty()) ids += ',';
            ids += QByteArray::number(binding.id);
        }
        if (ids.isEmpty() || !mayRead(channel)) continue;
        send(event.frame(m_vsn, channel.joinRefJson, channel.topicJson, ids));
        if (m_finished) return;
    }
}

void RealtimeConnection::reply(const PhoenixMessage& message, const QString& status,
                               const QJsonObject& response) {
    PhoenixMessage answer;
    answer.joinRef = message.joinRef;
    answer.ref = message.ref;
    answer.topic = message.topic;
    answer.event = u"phx_reply"_s;
    answer.payload = {{u"status"_s, status}, {u"response"_s, response}};
    send(phoenix::encode(answer, m_vsn));
}

void RealtimeConnection::push(const RealtimeChannel& channel, const QString& event,
                              const QJsonObject& payload) {
    send(phoenix::encodeRaw(channel.joinRefJson, QByteArrayLiteral("null"), channel.topicJson,
                            phoenix::jsonText(event), phoenix::jsonText(payload), m_vsn));
}

void RealtimeConnection::systemError(const RealtimeChannel& channel, const QString& text) {
    push(channel, u"system"_s,
         {{u"channel"_s, channel.name()},
          {u"extension"_s, u"system"_s},
          {u"status"_s, u"error"_s},
          {u"message"_s, text}});
}

void RealtimeConnection::dropChannel(const QString& topic) {
    const auto it = m_channels.constFind(topic);
    if (it == m_channels.constEnd()) return;
    // phx_close carries the join ref as its ref, so a client can tell it from a newer join's.
    send(phoenix::encodeRaw(it->joinRefJson, it->joinRefJson, it->topicJson,
                            QByteArrayLiteral("\"phx_close\""), QByteArrayLiteral("{}"), m_vsn));
    m_channels.remove(topic);
}

void RealtimeConnection::send(const QByteArray& text) {
    send(WebSocketText(text));
}

void RealtimeConnection::send(const WebSocketText& text) {
    if (m_finished || m_socket->state() != QAbstractSocket::ConnectedState) return;
    // Judged on what is still queued from before, so one large frame alone never counts
    // as falling behind.
    if (m_socket->bytesToWrite() > m_hub.settings().maxPendingBytes) {
        // Too far behind to catch up: drop it rather than buffer without bound. Its client
        // reconnects and reloads.
        m_finished = true;
        m_socket->abort();
        Q_EMIT finished(this);
        return;
    }
    // Out now rather than at the event loop's next turn: a change reaches its first subscribers while
    // it is still being framed for the others.
    if (m_wire) {
        // Whole frames only, so the websocket's own (pongs, the close) never land inside one.
        writeNow(*m_wire, text.frame());
    } else {
        m_socket->sendTextMessage(QString::fromUtf8(text.text()));
        m_socket->flush();
    }
}

} // namespace server
