#pragma once

// One channel of the realtime socket ("realtime:<name>") with its postgres_changes
// bindings. Made and owned by RealtimeClient:
//
//   RealtimeChannel* channel = client.realtime().channel(u"public:school_fees:0"_s);
//   channel->onPostgresChanges({u"*"_s, u"public"_s, u"school_fees"_s, u"school_id=eq.S1"_s});
//   connect(channel, &RealtimeChannel::changeReceived, this, [](int binding, const RealtimeChange& c) {…});
//   channel->subscribe();
//   …
//   client.realtime().removeChannel(channel); // leaves
//
// The channel joins when the socket is open and again after every reconnect, with the
// access token current at that moment. A crashed channel or an unanswered join is
// rejoined with back-off; a join refused for an expired token is retried once the token
// has been refreshed; other refusals are reported and wait for a new token.

#include "supabase/phoenix_message.h"
#include "supabase/realtime_change.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace supabase {

class RealtimeClient;

struct PostgresBinding {
    QString event = QStringLiteral("*"); // INSERT, UPDATE, DELETE or *
    QString schema = QStringLiteral("public");
    QString table;
    QString filter; // "column=eq.value", or empty for none
};

// What a channel reports to its user.
enum class ChannelStatus { Subscribed, ChannelError, TimedOut, Closed };

class RealtimeChannel : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Joining, Joined, Errored, Leaving, Closed };

    ~RealtimeChannel() override;

    const QString& topic() const { return m_topic; }
    State state() const { return m_state; }

    // Adds a binding before subscribe(); returns its index, which changeReceived carries.
    int onPostgresChanges(const PostgresBinding& binding);
    const QList<PostgresBinding>& bindings() const { return m_bindings; }
    // The server's id of each binding, from the last join reply (0 before).
    const QList<qint64>& bindingIds() const { return m_bindingIds; }

    // Joins now, or as soon as the socket is open.
    void subscribe();
    // Leaves (phx_leave); the channel is not joined again.
    void unsubscribe();

Q_SIGNALS:
    // `message` explains errors: the server's refusal reason or system message.
    void statusChanged(supabase::ChannelStatus status, const QString& message);
    void changeReceived(int bindingIndex, const supabase::RealtimeChange& change);

private:
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient& client, QString topic);

    // Called by the client.
    void onSocketOpened();
    void onSocketLost();
    void onMessage(const PhoenixMessage& message);
    void onAccessTokenChanged(const QString& token);

    void sendJoin();
    void onJoinReply(const QJsonObject& payload);
    void onJoinRefused(const QString& reason);
    void onExpiredTokenHandled(bool renewed, const QString& reason);
    void onTokenNotRenewed(const QString& reason);
    void onJoinTimeout();
    void onSystem(const QJsonObject& payload);
    void onChange(const QJsonObject& payload);
    void scheduleRejoin();
    void pushAccessToken(const QString& token);
    void fail(ChannelStatus status, const QString& message);
    QJsonObject joinPayload(const QString& token) const;

    QPointer<RealtimeClient> m_client;
    QString m_topic;
    QList<PostgresBinding> m_bindings;
    QList<qint64> m_bindingIds;
    State m_state = State::Idle;
    bool m_wanted = false;       // subscribe() called, unsubscribe() not
    bool m_waitForToken = false; // refused: join again only with another token
    int m_rejoinAttempt = 0;
    int m_expiredRefusals = 0; // in a row; bounds refresh-and-rejoin cycles
    QString m_joinRef;
    QString m_channelToken; // the token the server holds for this channel
    QTimer m_joinTimer;
    QTimer m_rejoinTimer;
};

} // namespace supabase

Q_DECLARE_METATYPE(supabase::ChannelStatus)
