#pragma once

// A raw Phoenix client for the realtime tests: one QWebSocket on loopback that sends
// channel messages in vsn 1.0.0 or 2.0.0 and records every frame it receives, turned
// into {join_ref, ref, topic, event, payload} whatever the version.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocket>

namespace testsupport {
class TestServer;
}

// The channel the fee rows change on.
inline const QString kFeesTopic = QStringLiteral("realtime:public:school_fees:0");

class PhoenixTestClient : public QObject {
    Q_OBJECT
public:
    // `vsn` "1.0.0" or "2.0.0"; `apiKey` empty leaves the parameter out.
    static QUrl endpoint(const QUrl& httpUrl, const QString& apiKey,
                         const QString& vsn = QStringLiteral("1.0.0"));

    explicit PhoenixTestClient(const QUrl& url, QObject* parent = nullptr);
    PhoenixTestClient(testsupport::TestServer& server, const QString& vsn = QStringLiteral("1.0.0"));

    bool waitConnected(int timeoutMs = 5000);
    bool isV2() const { return m_v2; }
    QWebSocket& socket() { return m_socket; }

    // Sends one message; returns its ref. `joinRef` empty sends none (null).
    QString send(const QString& topic, const QString& event, const QJsonObject& payload,
                 const QString& joinRef = {});
    // phx_join with postgres_changes bindings; returns the ref (= join_ref).
    QString join(const QString& topic, const QJsonArray& bindings, const QString& accessToken);
    // join() and wait for its reply and, when there are bindings, the system message; false on failure.
    bool joinAndWait(const QString& topic, const QJsonArray& bindings, const QString& accessToken);

    static QJsonObject binding(const QString& table, const QString& filter = {},
                               const QString& event = QStringLiteral("*"));

    const QList<QJsonObject>& frames() const { return m_frames; }
    const QStringList& rawFrames() const { return m_raw; }
    // The reply to `ref`, or an empty object while none has come.
    QJsonObject replyTo(const QString& ref) const;
    // Frames of one event (optionally one topic), in arrival order.
    QList<QJsonObject> framesOf(const QString& event, const QString& topic = {}) const;
    // postgres_changes `data` objects received so far (optionally one topic).
    QList<QJsonObject> changes(const QString& topic = {}) const;
    void clear();

private:
    void onText(const QString& text);

    QWebSocket m_socket;
    bool m_v2 = false;
    int m_nextRef = 0;
    QList<QJsonObject> m_frames;
    QStringList m_raw;
};
