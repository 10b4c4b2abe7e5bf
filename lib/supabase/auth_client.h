#pragma once

// Password sign-in, sign-out, token refresh and the current user, with the
// session kept in a SessionStore and restored at start. Tokens are refreshed
// ahead of expiry by a timer, before a call when they expire within 30 s, and
// once after the server rejects one as expired.

#include "supabase/prepared_request.h"
#include "supabase/session.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace supabase {

class HttpTransport;
class RefreshGate;
class SessionStore;

enum class AuthEvent { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated };

class AuthClient : public QObject {
    Q_OBJECT

public:
    AuthClient(HttpTransport& http, SessionStore& store, QObject* parent = nullptr);
    ~AuthClient() override;

    // Restores the stored session and emits InitialSession (with it, or none); a restored session
    // that expires within 30 s is refreshed at once. Runs once; later calls return immediately.
    QCoro::Task<> initialize();

    // The e-mail is trimmed and lower-cased. Emits SignedIn. Throws AuthError (e.g. invalid_credentials).
    QCoro::Task<Session> signInWithPassword(QString email, QString password);

    // Forgets the session (store cleared, SignedOut emitted), then ends it on the server. A failure of
    // that call (NetworkError, or AuthError when the server refuses) is thrown after the session is gone.
    QCoro::Task<> signOut();

    // Exchanges the refresh token for a new session (TokenRefreshed). Concurrent calls share one
    // request. A 4xx answer drops the session (SignedOut); a network failure or 5xx keeps it and
    // tries again later. Throws the refresh error.
    QCoro::Task<Session> refreshSession();

    // PUT /user with any of {"email","password","data"}; returns the user and emits UserUpdated.
    QCoro::Task<QJsonObject> updateUser(QJsonObject attributes);
    // GET /user: the signed-in user as the server knows it now.
    QCoro::Task<QJsonObject> getUser();

    std::optional<Session> currentSession() const { return m_session; }
    std::optional<QJsonObject> currentUser() const;
    // The token calls are made with: the user's access token, or the anon key when signed out.
    QString bearerToken() const;

    // --- used by the data, storage and functions clients ---

    // Sends `request` with the current token, refreshing first when it expires within 30 s (a failed
    // refresh of a token already past expiry throws the refresh error, the request is not sent). When
    // `rejectedAsExpired` says the answer refused the token as expired, refreshes once and resends.
    QCoro::Task<HttpResponse> sendAuthorized(PreparedRequest request,
                                             std::function<bool(const HttpResponse&)> rejectedAsExpired);

    // Refreshes when the session is about to expire; see sendAuthorized.
    QCoro::Task<> ensureFreshToken();

    // After `rejectedToken` was refused as expired: true when a newer token is now available.
    QCoro::Task<bool> recoverFromRejectedToken(QString rejectedToken);

    PreparedRequest authRequest(const QByteArray& method, const QString& path, const QString& grantType = {},
                                const QJsonObject& body = {}, bool hasBody = false) const;

Q_SIGNALS:
    void authStateChanged(supabase::AuthEvent event, const std::optional<supabase::Session>& session);
    // The bearer token changed (sign-in, refresh, sign-out): the access token, or the anon key.
    void accessTokenChanged(const QString& bearerToken);
    // The server refused to refresh the session (ended elsewhere: signed out everywhere, account deleted or
    // reused, password reset), right after the SignedOut it caused. A sign-out asked here never emits it.
    void sessionEnded();

private:
    QCoro::Task<Session> runRefresh(std::shared_ptr<RefreshGate> gate);
    QCoro::Task<> adoptSession(Session session, AuthEvent event);
    QCoro::Task<> dropSession();
    QCoro::Task<> autoRefresh();
    QCoro::Task<> persistSession();
    QCoro::Task<HttpResponse> sendAsUser(PreparedRequest request);
    void scheduleAutoRefresh();
    void scheduleRetry();

    HttpTransport& m_http;
    SessionStore& m_store;
    std::optional<Session> m_session;
    quint64 m_generation = 0; // bumped whenever the session is replaced or dropped (not on refresh)
    std::shared_ptr<RefreshGate> m_refreshGate;
    QTimer m_refreshTimer;
    bool m_initialized = false;
    bool m_storeWriting = false;
    bool m_storeDirty = false;
};

} // namespace supabase

Q_DECLARE_METATYPE(supabase::AuthEvent)
Q_DECLARE_METATYPE(std::optional<supabase::Session>)
