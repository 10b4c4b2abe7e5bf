/*
 * Runs one realtime channel on the shared socket: join, reply checks, token renewal, rejoin after
 * a backoff, and leave. m_state moves from Idle through Joining to Joined, or to Errored, Leaving
 * or Closed. m_wanted records whether the caller still wants the channel and gates every join. The
 * client drives it through onSocketOpened, onSocketLost, onAccessTokenChanged, onMessage and
 * onExpiredTokenHandled. The bindings are sent with each join, and the server ids in the reply map
 * incoming changes back to binding indexes.
 */
#include "supabase/realtime_channel.h"

#include "supabase/realtime_client.h"

#include <QJsonArray>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

Q_LOGGING_CATEGORY(lcChannel, "pimbrook.supabase.realtime.channel")

const QString kExpiredReason = u"InvalidJWTExpiration"_s;
// The count is reset after a successful join and when a new token arrives during a wait for one.
constexpr int kMaxExpiredRefusals = 2; // a token refused twice right after a refresh is not retried again

QJsonObject bindingJson(const PostgresBinding& binding) {
    QJsonObject json{{u"event"_s, binding.event}, {u"schema"_s, binding.schema}, {u"table"_s, binding.table}};
    // An empty filter is left out, and echoes treats a missing filter as an empty one.
    if (!binding.filter.isEmpty()) json.insert(u"filter"_s, binding.filter);
    return json;
}

// The reply echoes each binding; a missing filter equals an empty one.
bool echoes(const QJsonObject& entry, const PostgresBinding& binding) {
    return entry.value(u"event"_s).toString() == binding.event &&
           entry.value(u"schema"_s).toString() == binding.schema &&
           entry.value(u"table"_s).toString() == binding.table &&
           entry.value(u"filter"_s).toString() == binding.filter && entry.value(u"id"_s).isDouble();
}

} // namespace

RealtimeChannel::RealtimeChannel(RealtimeClient& client, QString topic)
    : QObject(&client)
    , m_client(&client)
    , m_topic(std::move(topic)) {
    // Each timer fires once per start; rejoins are rescheduled explicitly.
    m_joinTimer.setSingleShot(true);
    m_rejoinTimer.setSingleShot(true);
    connect(&m_joinTimer, &QTimer::timeout, this, &RealtimeChannel::onJoinTimeout);
    connect(&m_rejoinTimer, &QTimer::timeout, this, [this] {
        // After the backoff, rejoin only if still wanted and not waiting for a new token.
        if (m_wanted && !m_waitForToken) sendJoin();
    });
}

RealtimeChannel::~RealtimeChannel() = default;

int RealtimeChannel::onPostgresChanges(const PostgresBinding& binding) {
    m_bindings.append(binding);
    // The id stays 0 until a join reply supplies the server id. The returned index is what
    // changeReceived reports.
    m_bindingIds.append(0);
    return int(m_bindings.size() - 1);
}

void RealtimeChannel::subscribe() {
    // Calling again while wanted does nothing. When the socket is not yet open, onSocketOpened
    // sends the join.
    if (m_wanted || !m_client) return;
    m_wanted = true;
    // An explicit subscribe retries even after a refused token.
    m_waitForToken = false;
    m_client->ensureConnected();
    if (m_client->isConnected()) sendJoin();
}

void RealtimeChannel::unsubscribe() {
    m_wanted = false;
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    // Only a channel the server knows gets phx_leave. Leaving reaches Closed on phx_close or on
    // socket loss.
    const bool onServer = m_state == State::Joined || m_state == State::Joining;
    if (onServer && m_client && m_client->isConnected()) {
        m_client->send({m_topic, u"phx_leave"_s, {}, m_client->makeRef(), m_joinRef});
        m_state = State::Leaving;
    } else {
        m_state = State::Closed;
    }
}

QJsonObject RealtimeChannel::joinPayload(const QString& token) const {
    QJsonArray changes;
    for (const PostgresBinding& binding : m_bindings)
        changes.append(bindingJson(binding));
    const QJsonObject config{
        {u"broadcast"_s, QJsonObject{{u"ack"_s, false}, {u"self"_s, false}}},
        {u"presence"_s, QJsonObject{{u"key"_s, u""_s}, {u"enabled"_s, false}}},
        {u"postgres_changes"_s, changes},
        {u"private"_s, false},
    };
    return {{u"config"_s, config}, {u"access_token"_s, token}};
}

void RealtimeChannel::sendJoin() {
    m_rejoinTimer.stop();
    if (!m_wanted || !m_client || !m_client->isConnected()) return;
    // A new ref for each join, so replies to an earlier join fail the ref check in onMessage.
    m_joinRef = m_client->makeRef();
    m_channelToken = m_client->accessToken();
    m_state = State::Joining;
    m_client->send({m_topic, u"phx_join"_s, joinPayload(m_channelToken), m_joinRef, m_joinRef});
    // Bounds the wait for the reply; onJoinTimeout acts only if still Joining.
    m_joinTimer.start(m_client->timing().joinTimeout);
}

void RealtimeChannel::onSocketOpened() {
    if (m_wanted && !m_waitForToken) sendJoin();
}

void RealtimeChannel::onSocketLost() {
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    // Loss while leaving counts as left. Joined, Joining and Errored fall back to Idle so
    // onSocketOpened can join again. Closed stays closed.
    if (m_state == State::Leaving)
        m_state = State::Closed;
    else if (m_state != State::Closed)
        m_state = State::Idle;
}

void RealtimeChannel::onAccessTokenChanged(const QString& token) {
    if (!m_wanted) return;
    // After a refusal, a new token restarts the join with both counters reset. A joined channel
    // only pushes the token, and only when it differs.
    if (m_waitForToken) {
        // Refused with the old token: the new one may be accepted.
        m_waitForToken = false;
        m_rejoinAttempt = 0;
        m_expiredRefusals = 0;
        sendJoin();
    } else if (m_state == State::Joined && token != m_channelToken) {
        pushAccessToken(token);
    }
    // While joining, the reply handler sends the token if it differs from the one joined with.
}

void RealtimeChannel::pushAccessToken(const QString& token) {
    if (!m_client) return;
    m_channelToken = token;
    m_client->send(
        {m_topic, u"access_token"_s, {{u"access_token"_s, token}}, m_client->makeRef(), m_joinRef});
}

void RealtimeChannel::onMessage(const PhoenixMessage& message) {
    const QString& event = message.event;
    if (event == u"phx_reply"_s) {
        // Replies to access_token or leave pushes, or to an earlier join, are ignored.
        if (m_state != State::Joining || message.ref.isEmpty() || message.ref != m_joinRef) return;
        m_joinTimer.stop();
        const QJsonObject response = message.payload.value(u"response"_s).toObject();
        if (message.payload.value(u"status"_s).toString() == u"ok"_s)
            onJoinReply(response);
        else
            onJoinRefused(response.value(u"reason"_s).toString());
    } else if (event == u"phx_error"_s) {
        // Only a live channel reacts. It becomes Errored and rejoins after a backoff.
        if (m_state != State::Joined && m_state != State::Joining) return;
        m_joinTimer.stop();
        fail(ChannelStatus::ChannelError, u"The channel failed on the server"_s);
        scheduleRejoin();
    } else if (event == u"phx_close"_s) {
        // A requested close reports no message. Clearing m_wanted stops any rejoin after the
        // server closes the channel.
        if (m_state == State::Closed || m_state == State::Idle || m_state == State::Errored) return;
        const bool requested = m_state == State::Leaving;
        m_wanted = false;
        m_joinTimer.stop();
        m_rejoinTimer.stop();
        m_state = State::Closed;
        Q_EMIT statusChanged(ChannelStatus::Closed,
                             requested ? QString() : u"The server closed the channel"_s);
    } else if (event == u"system"_s) {
        onSystem(message.payload);
    } else if (event == u"postgres_changes"_s) {
        onChange(message.payload);
    }
}

void RealtimeChannel::onJoinReply(const QJsonObject& response) {
    const QJsonArray entries = response.value(u"postgres_changes"_s).toArray();
    // Pairing is by position: reply entry i must echo binding i. Two bindings and a one-entry
    // reply fail.
    bool paired = entries.size() == m_bindings.size();
    for (qsizetype i = 0; paired && i < entries.size(); ++i)
        paired = echoes(entries.at(i).toObject(), m_bindings.at(i));
    if (!paired) {
        // The server would deliver changes we could not tell apart: leave rather than guess.
        qCWarning(lcChannel) << "join reply does not match the bindings of" << m_topic;
        unsubscribe();
        Q_EMIT statusChanged(ChannelStatus::ChannelError,
                             u"The server answered the subscription with other bindings"_s);
        return;
    }
    for (qsizetype i = 0; i < entries.size(); ++i)
        m_bindingIds[i] = entries.at(i).toObject().value(u"id"_s).toInteger();
    m_state = State::Joined;
    m_rejoinAttempt = 0;
    m_expiredRefusals = 0;
    // The token changed while the join was under way.
    if (m_client && m_client->accessToken() != m_channelToken) pushAccessToken(m_client->accessToken());
    Q_EMIT statusChanged(ChannelStatus::Subscribed, {});
}

void RealtimeChannel::onJoinRefused(const QString& reason) {
    // An expired-token refusal asks the client for a refresh at most twice in a row. Idle is what
    // onExpiredTokenHandled accepts, so a third such refusal goes to onTokenNotRenewed.
    if (reason.startsWith(kExpiredReason) && m_expiredRefusals < kMaxExpiredRefusals && m_client) {
        ++m_expiredRefusals;
        m_state = State::Idle;
        m_client->refreshAfterExpiredToken(m_channelToken, reason, this);
        return;
    }
    onTokenNotRenewed(reason);
}

void RealtimeChannel::onExpiredTokenHandled(bool renewed, const QString& reason) {
    if (!m_wanted || m_state != State::Idle) return; // left, or the socket went meanwhile
    if (renewed)
        sendJoin();
    else
        onTokenNotRenewed(reason);
}

void RealtimeChannel::onTokenNotRenewed(const QString& reason) {
    // Only the text before the first ':' of the reason is logged.
    qCWarning(lcChannel) << "join of" << m_topic << "refused:" << reason.section(u':', 0, 0);
    m_state = State::Errored;
    // Blocks the rejoin timer and onSocketOpened until onAccessTokenChanged or subscribe clears
    // it.
    m_waitForToken = true;
    Q_EMIT statusChanged(ChannelStatus::ChannelError, reason);
}

void RealtimeChannel::onJoinTimeout() {
    if (m_state != State::Joining) return;
    m_state = State::Errored;
    Q_EMIT statusChanged(ChannelStatus::TimedOut, u"The subscription was not answered in time"_s);
    scheduleRejoin();
}

void RealtimeChannel::onSystem(const QJsonObject& payload) {
    if (payload.value(u"status"_s).toString() != u"error"_s) return;
    // A system error of the channel itself (e.g. an expired token) is followed by phx_close; one of
    // postgres_changes means a binding the server cannot serve. Both are reported.
    if (m_state != State::Joined && m_state != State::Joining) return;
    // Reported without changing state; a later phx_close or phx_error does that.
    Q_EMIT statusChanged(ChannelStatus::ChannelError, payload.value(u"message"_s).toString());
}

void RealtimeChannel::onChange(const QJsonObject& payload) {
    if (m_state != State::Joined) return;
    const std::optional<RealtimeChange> change = RealtimeChange::fromPayload(payload);
    if (!change) return;
    const QString type = RealtimeChange::typeName(change->type);
    for (qsizetype i = 0; i < m_bindings.size(); ++i) {
        const PostgresBinding& binding = m_bindings.at(i);
        // A change goes to each binding whose server id it lists and whose event is "*" or its
        // type, so one change can be emitted several times.
        if (!change->subscriptionIds.contains(m_bindingIds.at(i))) continue;
        if (binding.event != u"*"_s && binding.event != type) continue;
        // A slot may delete the channel or leave it. The guard then stops the loop before members
        // are touched.
        QPointer<RealtimeChannel> self(this);
        Q_EMIT changeReceived(int(i), *change);
        if (!self || m_state != State::Joined) return;
    }
}

void RealtimeChannel::fail(ChannelStatus status, const QString& message) {
    m_state = State::Errored;
    Q_EMIT statusChanged(status, message);
}

void RealtimeChannel::scheduleRejoin() {
    if (!m_wanted || !m_client) return;
    // The attempt number grows with each scheduled rejoin and is reset by a successful join or a
    // new token after a refusal.
    m_rejoinTimer.start(m_client->timing().backoffDelay(m_rejoinAttempt++));
}

} // namespace supabase
