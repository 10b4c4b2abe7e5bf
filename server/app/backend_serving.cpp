// How HTTP requests reach the services.

#include "app/backend_server.h"

namespace server {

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
    reply(guarded(routed->request.headers, [&] { return run(*routed); }));
}

} // namespace server
