/*
 * Manages the signed-in session of an auth service. It restores the session from a store, signs in
 * with a password, refreshes tokens, signs out, and sends requests as the user, retrying once
 * after an expired-token rejection. m_generation is bumped whenever the session is replaced or
 * dropped, so a coroutine that resumes after an await can tell that its outcome is stale.
 * Concurrent refreshes share one RefreshGate, so only one refresh request is in flight.
 * Auto-refresh and retry share one single-shot timer. All writes to the store go through
 * persistSession, and the state signals follow a write only if the state they report is still
 * current.
 */
#include "supabase/auth_client.h"

#include "supabase/error_parsing.h"
#include "supabase/http_transport.h"
#include "supabase/query_encoding.h"
#include "supabase/refresh_gate.h"
#include "supabase/session_store.h"
#include "supabase/supabase_error.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace supabase {

namespace {

Q_LOGGING_CATEGORY(lcAuth, "pimbrook.supabase.auth")

constexpr qint64 kRefreshBeforeCallSeconds = 30;
// Upper bound on how early before expiry the timer refreshes; short tokens use half their life
// instead.
constexpr qint64 kAutoRefreshMarginSeconds = 60;
// Delay before another refresh after one that failed without being refused.
constexpr int kRetryAfterFailureMs = 15000;

QJsonObject jsonObjectOf(const HttpResponse& response) {
    return QJsonDocument::fromJson(response.body).object();
}

AuthError missingSession() {
    return AuthError(401, u"session_missing"_s, u"Auth session missing!"_s);
}

// An expired token on /user answers 403 bad_jwt (older servers 401) with "expired" in the message.
bool userCallRejectedAsExpired(const HttpResponse& response) {
    // Only 401 and 403 count, and only when the parsed error message contains "expired", in any
    // letter case.
    if (response.status != 401 && response.status != 403) return false;
    const AuthError error = authErrorFrom(response.status, response.body);
    return error.message().contains(u"expired"_s, Qt::CaseInsensitive);
}

} // namespace

AuthClient::AuthClient(HttpTransport& http, SessionStore& store, QObject* parent)
    : QObject(parent)
    , m_http(http)
    , m_store(store) {
    // Registered so these types can travel through queued signal connections.
    qRegisterMetaType<supabase::AuthEvent>();
    qRegisterMetaType<std::optional<supabase::Session>>();
    // Single-shot, and shared by scheduleAutoRefresh and scheduleRetry, so starting one replaces
    // whatever the other had scheduled.
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { autoRefresh(); });
}

AuthClient::~AuthClient() = default;

PreparedRequest AuthClient::authRequest(const QByteArray& method, const QString& path,
                                        const QString& grantType, const QJsonObject& body,
                                        bool hasBody) const {
    PreparedRequest request;
    request.method = method;
    request.url = m_http.endpoint(u"/auth/v1"_s + path);
    // The grant type travels in the query string, not in the JSON body.
    if (!grantType.isEmpty())
        request.url.setQuery(encoding::encodeQuery({{u"grant_type"_s, grantType}}), QUrl::StrictMode);
    request.setHeader("Content-Type", "application/json;charset=UTF-8");
    request.setHeader("X-Supabase-Api-Version", "2024-01-01");
    // hasBody forces a body even for an empty object (a PUT with {} sends "{}"); otherwise an
    // empty object sends no body.
    if (hasBody || !body.isEmpty()) request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

std::optional<QJsonObject> AuthClient::currentUser() const {
    if (!m_session) return std::nullopt;
    return m_session->user;
}

QString AuthClient::bearerToken() const {
    return m_session ? m_session->accessToken : m_http.anonKey();
}

QCoro::Task<> AuthClient::initialize() {
    // Only the first call does the work; a later call returns at once, even while the first is
    // still loading.
    if (m_initialized) co_return;
    m_initialized = true;
    // A sign-in that completes while the store loads bumps the generation, so the loaded blob is
    // ignored rather than replacing the newer session.
    const quint64 generation = m_generation;
    const QByteArray blob = co_await m_store.load();
    if (generation == m_generation) {
        const std::optional<Session> restored = Session::fromBlob(blob);
        // The blob was unreadable: persistSession writes the current state, which has no session,
        // so the store is cleared.
        if (!restored && !blob.isEmpty()) {
            qCWarning(lcAuth) << "the stored session could not be read; it is discarded";
            co_await persistSession();
        }
        if (restored) {
            m_session = restored;
            ++m_generation;
            // One expiring now is refreshed below; its timer starts with the new session.
            if (!restored->expiresWithin(kRefreshBeforeCallSeconds)) scheduleAutoRefresh();
        }
    }
    // Emitted on every first initialize, with an empty session when nothing was restored.
    Q_EMIT authStateChanged(AuthEvent::InitialSession, m_session);
    Q_EMIT accessTokenChanged(bearerToken());

    // A failed refresh is only logged here; a refused one has already dropped the session in
    // runRefresh.
    if (m_session && m_session->expiresWithin(kRefreshBeforeCallSeconds)) {
        try {
            co_await refreshSession();
        } catch (const Error& error) {
            qCWarning(lcAuth) << "refresh of the restored session failed:" << error.code();
        }
    }
}

QCoro::Task<Session> AuthClient::signInWithPassword(QString email, QString password) {
    const QJsonObject body{{u"email"_s, email.trimmed().toLower()}, {u"password"_s, password}};
    const HttpResponse response =
        co_await m_http.send(authRequest("POST", u"/token"_s, u"password"_s, body), m_http.anonKey());
    if (!response.ok()) throw authErrorFrom(response.status, response.body);
    const std::optional<Session> session = Session::fromJson(jsonObjectOf(response));
    if (!session)
        throw AuthError(response.status, u"invalid_response"_s, u"The sign-in answer holds no session"_s);
    // Bumped before adopting, so a refresh that finishes later fails its generation check and
    // leaves the new session alone.
    ++m_generation;
    m_refreshGate.reset(); // a refresh still running belongs to the old session
    co_await adoptSession(*session, AuthEvent::SignedIn);
    co_return *session;
}

QCoro::Task<> AuthClient::signOut() {
    if (!m_session) {
        co_await persistSession();
        co_return;
    }
    // Copied before dropSession clears m_session; the logout call needs the old token.
    const QString accessToken = m_session->accessToken;
    co_await dropSession();

    PreparedRequest request = authRequest("POST", u"/logout"_s);
    request.url.setQuery(encoding::encodeQuery({{u"scope"_s, u"local"_s}}), QUrl::StrictMode);
    // The local session is gone whatever happens next; the caller still learns that the server may
    // keep the session alive.
    const HttpResponse response = co_await m_http.send(std::move(request), accessToken);
    // 401/403/404: the session had already ended on the server.
    if (!response.ok() && response.status != 401 && response.status != 403 && response.status != 404) {
        qCWarning(lcAuth) << "sign-out was refused by the server:" << response.status;
        throw authErrorFrom(response.status, response.body);
    }
}

QCoro::Task<Session> AuthClient::refreshSession() {
    if (!m_session) throw missingSession();
    // The first caller creates the gate and runs the refresh; callers arriving meanwhile wait on
    // its settled signal and share its session or error.
    std::shared_ptr<RefreshGate> gate = m_refreshGate;
    if (!gate) {
        gate = std::make_shared<RefreshGate>();
        m_refreshGate = gate;
        co_return co_await runRefresh(gate);
    }
    if (!gate->done) co_await qCoro(gate.get(), &RefreshGate::settled);
    if (gate->error) std::rethrow_exception(gate->error);
    co_return Session(*gate->session); // a copy: QCoro moves from an lvalue handed to co_return
}

QCoro::Task<Session> AuthClient::runRefresh(std::shared_ptr<RefreshGate> gate) {
    const quint64 generation = m_generation;
    // runRefresh relies on its caller having checked that a session exists.
    const QJsonObject body{{u"refresh_token"_s, m_session->refreshToken}};
    bool refused = false; // 4xx: the refresh token is no good any more
    try {
        const HttpResponse response = co_await m_http.send(
            authRequest("POST", u"/token"_s, u"refresh_token"_s, body), m_http.anonKey());
        if (!response.ok()) {
            // Only 4xx marks the refresh token as refused; 5xx answers and transport failures lead
            // to a retry instead.
            refused = response.status >= 400 && response.status < 500;
            throw authErrorFrom(response.status, response.body);
        }
        gate->session = Session::fromJson(jsonObjectOf(response));
        if (!gate->session)
            throw AuthError(response.status, u"invalid_response"_s, u"The refresh answer holds no session"_s);
    } catch (...) {
        // Every failure is stored in the gate, so waiters rethrow the same exception as the caller
        // that started the refresh.
        gate->error = std::current_exception();
    }

    // A sign-in or sign-out while the call ran makes its outcome irrelevant to the current session.
    if (generation == m_generation) {
        if (gate->session) {
            co_await adoptSession(*gate->session, AuthEvent::TokenRefreshed);
        } else if (refused) {
            co_await dropSession();
            // dropSession awaits the store, so sessionEnded fires only if no new sign-in arrived
            // meanwhile.
            if (!m_session) Q_EMIT sessionEnded();
        } else {
            scheduleRetry();
        }
    }

    // done is set before settled fires, and the gate is cleared only if it is still the current
    // one, because a sign-in may already have reset it and another refresh may have started.
    gate->done = true;
    if (m_refreshGate == gate) m_refreshGate.reset();
    Q_EMIT gate->settled();
    if (gate->error) std::rethrow_exception(gate->error);
    co_return Session(*gate->session); // a copy: QCoro moves from an lvalue handed to co_return
}

QCoro::Task<> AuthClient::autoRefresh() {
    if (!m_session) co_return;
    try {
        co_await refreshSession();
    } catch (const Error& error) {
        qCWarning(lcAuth) << "scheduled token refresh failed:" << error.code();
    }
}

QCoro::Task<> AuthClient::adoptSession(Session session, AuthEvent event) {
    // The timer is rescheduled at once; the signals wait until the store has been written.
    m_session = session;
    scheduleAutoRefresh();
    co_await persistSession();
    // Signed out (or in again) while the store was written: this event would report a stale state.
    if (!m_session || m_session->accessToken != session.accessToken) co_return;
    Q_EMIT authStateChanged(event, session);
    Q_EMIT accessTokenChanged(session.accessToken);
}

QCoro::Task<> AuthClient::dropSession() {
    m_session.reset();
    ++m_generation;
    m_refreshGate.reset(); // a refresh still running belongs to the old session
    m_refreshTimer.stop();
    co_await persistSession();
    // A sign-in during the write wins; reporting SignedOut then would be stale.
    if (m_session) co_return; // signed in again meanwhile
    Q_EMIT authStateChanged(AuthEvent::SignedOut, std::nullopt);
    Q_EMIT accessTokenChanged(m_http.anonKey());
}

QCoro::Task<> AuthClient::persistSession() {
    // Writes never overlap: while one runs, later calls only mark the state dirty and the running
    // writer stores the newest state next, so a slow save can never land after a later clear.
    m_storeDirty = true;
    // A call made while a write runs returns at once, so awaiting it does not mean its state is
    // saved yet; the running writer saves it next.
    if (m_storeWriting) co_return;
    m_storeWriting = true;
    try {
        // Loops until no newer state arrived during the last write, always saving the current
        // session or clearing the store.
        while (m_storeDirty) {
            m_storeDirty = false;
            if (m_session)
                co_await m_store.save(m_session->toBlob());
            else
                co_await m_store.clear();
        }
    } catch (const std::exception& error) {
        qCWarning(lcAuth) << "the session store failed:" << error.what();
    }
    m_storeWriting = false;
}

void AuthClient::scheduleAutoRefresh() {
    if (!m_session) {
        m_refreshTimer.stop();
        return;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Example: expiresIn 0 and expiresAt 500 s ahead gives a lifetime of 500.
    const qint64 lifetime = m_session->expiresIn > 0 ? m_session->expiresIn : m_session->expiresAt - now;
    // Short-lived tokens (tests, odd servers) refresh at half their life rather than in a tight loop.
    const qint64 margin =
        lifetime > 0 ? qMin(kAutoRefreshMarginSeconds, lifetime / 2) : kAutoRefreshMarginSeconds;
    // Example: expiresIn 3600 and expiresAt = now+3600 gives margin min(60, 1800) = 60 and delay
    // 3540 s. expiresIn 20 gives margin 10 and delay 10 s. The delay is clamped to 0..86400 s, so
    // the millisecond count fits an int.
    const qint64 delay = qBound<qint64>(0, m_session->expiresAt - margin - now, qint64(24 * 3600));
    m_refreshTimer.start(static_cast<int>(delay * 1000));
}

void AuthClient::scheduleRetry() {
    // Without a session nothing is scheduled, and a pending auto-refresh is left as it is.
    if (m_session) m_refreshTimer.start(kRetryAfterFailureMs);
}

QCoro::Task<> AuthClient::ensureFreshToken() {
    // A token with more than 30 s left is used without refreshing.
    if (!m_session || !m_session->expiresWithin(kRefreshBeforeCallSeconds)) co_return;
    // The refresh error is kept and rethrown only if the session is gone or has expired by its own
    // zero-margin check.
    std::exception_ptr failure;
    try {
        co_await refreshSession();
    } catch (...) {
        failure = std::current_exception();
    }
    // A token that is still valid for a few seconds is worth a try despite the failed refresh.
    if (failure && (!m_session || m_session->expiresWithin(0))) std::rethrow_exception(failure);
}

QCoro::Task<bool> AuthClient::recoverFromRejectedToken(QString rejectedToken) {
    if (!m_session) co_return false;
    // The session already carries a different token than the one rejected, so the caller may retry
    // without refreshing.
    if (m_session->accessToken != rejectedToken) co_return true;
    try {
        co_await refreshSession();
        co_return true;
    } catch (const Error&) {
        // Only Error is turned into false; any other exception propagates.
        co_return false;
    }
}

QCoro::Task<HttpResponse>
AuthClient::sendAuthorized(PreparedRequest request,
                           std::function<bool(const HttpResponse&)> rejectedAsExpired) {
    co_await ensureFreshToken();
    // Captured so the recovery compares against the token actually sent.
    const QString token = bearerToken();
    HttpResponse response = co_await m_http.send(request, token);
    // Retries at most once, with the fresh token; the second response is returned whatever its
    // status.
    if (m_session && rejectedAsExpired && rejectedAsExpired(response) &&
        co_await recoverFromRejectedToken(token))
        response = co_await m_http.send(request, bearerToken());
    co_return response;
}

QCoro::Task<HttpResponse> AuthClient::sendAsUser(PreparedRequest request) {
    if (!m_session) throw missingSession();
    co_return co_await sendAuthorized(std::move(request), userCallRejectedAsExpired);
}

QCoro::Task<QJsonObject> AuthClient::updateUser(QJsonObject attributes) {
    if (attributes.contains(u"email"_s))
        attributes.insert(u"email"_s, attributes.value(u"email"_s).toString().trimmed().toLower());
    // Snapshot so that a reply about an older session is not written into a newer one.
    const quint64 generation = m_generation;
    const HttpResponse response = co_await sendAsUser(authRequest("PUT", u"/user"_s, {}, attributes, true));
    if (!response.ok()) throw authErrorFrom(response.status, response.body);
    const QJsonObject user = jsonObjectOf(response);
    if (m_session && generation == m_generation) {
        m_session->user = user;
        co_await persistSession();
        Q_EMIT authStateChanged(AuthEvent::UserUpdated, m_session);
    }
    co_return user;
}

QCoro::Task<QJsonObject> AuthClient::getUser() {
    const HttpResponse response = co_await sendAsUser(authRequest("GET", u"/user"_s));
    if (!response.ok()) throw authErrorFrom(response.status, response.body);
    co_return jsonObjectOf(response);
}

} // namespace supabase
