// How HTTP requests reach the services: the sign-in and sign-up rate limits, data writes that
// share a commit, short reads answered here while the read workers are idle, and the work that
// leaves the event loop (other data reads to the read workers, password hashing to the hashing
// threads) before the answer comes back to it.

#include "app/backend_server.h"
#include "app/password_prework.h"
#include "auth/auth_error.h"

#include <QJsonDocument>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace server {

namespace {

bool isPasswordSignIn(Service service, const ApiRequest& request) {
    return service == Service::Auth && request.path == u"token"_s && request.method == "POST" &&
           QUrlQuery(QString::fromLatin1(request.rawQuery)).queryItemValue(u"grant_type"_s) == u"password"_s;
}

bool isPublicSignUp(Service service, const ApiRequest& request) {
    if (service != Service::Functions || request.path != u"account-admin"_s || !request.caller.isAnon())
        return false;
    return QJsonDocument::fromJson(request.body).object().value(u"op"_s).toString() == u"sign_up_family"_s;
}

// A data API request for table rows (procedures may write and take their own path).
bool isTableRequest(Service service, const ApiRequest& request) {
    if (service != Service::Rest) return false;
    QString path = request.path;
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return !path.startsWith(u"rpc/"_s);
}

// Reads may leave the event loop; writes may share their commit with the writes that came with them.
bool isTableRead(Service service, const ApiRequest& request) {
    return request.method == "GET" && isTableRequest(service, request);
}
bool isTableWrite(Service service, const ApiRequest& request) {
    return request.method != "GET" && isTableRequest(service, request);
}

ApiResponse tooManyRequests(RateLimiter& limiter, const QString& key, const ApiRequest& request,
                            bool forFunctions) {
    // The functions client shows the body's "error": in Italian, beside the auth shape.
    const AuthError base = AuthError::overRequestRateLimit();
    const AuthError error =
        forFunctions ? AuthError(base.status(), base.code(), base.message(),
                                 QJsonObject{{u"error"_s, u"troppi tentativi: riprova tra qualche minuto"_s}})
                     : base;
    ApiResponse response = error.toResponse(request.header("x-supabase-api-version"));
    response.headers.append(
        {QByteArrayLiteral("retry-after"), QByteArray::number(qMax(1, limiter.secondsUntilAvailable(key)))});
    return response;
}

} // namespace

std::optional<ApiResponse> BackendServer::rateLimited(const Routed& routed, const QHostAddress& peer,
                                                      HttpFrame::Reply* reply) {
    const ApiRequest& request = routed.request;
    const QString address = HttpFrame::addressKey(peer);
    if (isPasswordSignIn(routed.service, request)) {
        const QString email = AccountStore::normalizeEmail(
            QJsonDocument::fromJson(request.body).object().value(u"email"_s).toString());
        if (!m_signInsByAddress.available(address))
            return tooManyRequests(m_signInsByAddress, address, request, false);
        if (!email.isEmpty() && !m_signInsByEmail.available(email))
            return tooManyRequests(m_signInsByEmail, email, request, false);
        // Taken now, so that attempts still being checked count too; a success gives them back.
        m_signInsByAddress.take(address);
        if (!email.isEmpty()) m_signInsByEmail.take(email);
        *reply = [this, address, email, next = std::move(*reply)](ApiResponse response) {
            if (response.status == 200) {
                m_signInsByAddress.giveBack(address);
                if (!email.isEmpty()) m_signInsByEmail.giveBack(email);
            }
            next(std::move(response));
        };
    } else if (isPublicSignUp(routed.service, request)) {
        if (!m_signUpsByAddress.available(address))
            return tooManyRequests(m_signUpsByAddress, address, request, true);
        m_signUpsByAddress.take(address);
    }
    return std::nullopt;
}

bool BackendServer::answerOnLane(LaneReads& reads, const HttpExchange& exchange,
                                 const HttpFrame::Reply& reply) const {
    if (Gateway::serviceOf(exchange.path) != Service::Rest ||
        (exchange.method != "GET" && exchange.method != "HEAD"))
        return false;
    std::optional<Routed> routed;
    try {
        auto result = route(exchange);
        if (auto* early = std::get_if<ApiResponse>(&result)) {
            reply(std::move(*early));
            return true;
        }
        routed = std::get<Routed>(std::move(result));
    } catch (const std::exception&) {
        // This thread answers it, failure included.
        return false;
    }
    if (!isTableRead(routed->service, routed->request)) return false;
    if (auto answer = reads.answer(routed->request)) {
        reply(std::move(*answer));
        return true;
    }
    // A long read goes to the workers from here, and its answer comes straight back.
    if (!m_readers) return false;
    m_readers->submitDirect(std::move(routed->request), reply);
    return true;
}

void BackendServer::serve(HttpExchange exchange, HttpFrame::Reply reply) {
    std::optional<Routed> routed;
    const ApiResponse early = guarded(exchange.headers, [&] {
        auto result = route(exchange);
        if (const auto* answer = std::get_if<ApiResponse>(&result)) return *answer;
        routed = std::get<Routed>(std::move(result));
        return ApiResponse{};
    });
    if (!routed) {
        reply(early);
        return;
    }
    if (auto refusal = rateLimited(*routed, exchange.peer, &reply)) {
        reply(*refusal);
        return;
    }

    if (isTableWrite(routed->service, routed->request)) {
        m_writes->run([&] { return guarded(routed->request.headers, [&] { return run(*routed); }); },
                      std::move(reply));
        return;
    }
    // Everything else sees only committed rows, and answers after the writes before it.
    m_writes->settle();

    if (m_readers && isTableRead(routed->service, routed->request)) {
        // While the workers are idle a short read is answered here; a long one still goes to them.
        if (m_readers->idle()) {
            if (auto answer = m_inlineReads.answer(m_db, *m_rest, routed->request)) {
                reply(std::move(*answer));
                return;
            }
        }
        m_readers->submit(std::move(routed->request), std::move(reply));
        return;
    }

    const PasswordWork work = plannedPasswordWork(routed->service, routed->request, *m_accounts, m_jwt);
    if (!work.isEmpty()) {
        // Hashed on a pool thread; the request then runs here with the results at hand. A
        // server gone meanwhile drops the queued continuation with itself.
        m_hashers.start([this, work, routed = *routed, reply] {
            PreparedPasswords prepared;
            try {
                prepared = PasswordHasher::prepare(work);
            } catch (const std::exception& error) {
                // The request then meets the same failure where it can answer it.
                qWarning("password work failed: %s", error.what());
            }
            QMetaObject::invokeMethod(
                this,
                [this, routed, reply, prepared = std::move(prepared)] {
                    m_writes->settle();
                    PasswordHasher::Scope scope(prepared);
                    reply(guarded(routed.request.headers, [&] { return run(routed); }));
                },
                Qt::QueuedConnection);
        });
        return;
    }
    reply(guarded(routed->request.headers, [&] { return run(*routed); }));
}

} // namespace server
