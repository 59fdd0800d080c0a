/*
 * Turns a parsed request into an answer. It refuses foreign origins, answers OPTIONS itself,
 * routes by method and path, then runs the handler. Routed answers pass through a finisher that
 * adds CORS headers when an origin is present and strips the body for HEAD. Errors are JSON under
 * /api, /devnet and /graphql and plain text elsewhere. A handler's exception becomes a logged 500
 * instead of escaping.
 */
#include "http/dispatcher.hpp"

#include <exception>
#include <iostream>

namespace devnet::http {
namespace {

// Matches whole segments only: "/api" and "/api/x" match, "/apix" does not.
bool starts_with_segment(std::string_view path, std::string_view prefix) {
    return path.substr(0, prefix.size()) == prefix && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

response failure(std::string_view path, int status, std::string_view message) {
    return is_json_area(path) ? response::error(status, message) : response::text(status, std::string(message) + "\n");
}

std::string join(const std::vector<std::string>& items) {
    std::string out;
    // Items are joined with ", " for the Allow header, so {"GET","POST"} gives "GET, POST".
    for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

}  // namespace

bool is_json_area(std::string_view path) {
    return starts_with_segment(path, "/api") || starts_with_segment(path, "/devnet") ||
           starts_with_segment(path, "/graphql");
}

std::optional<response> dispatcher::check_origin(const request& req) const {
    auto origin = req.header("origin");
    // A request with no Origin header passes. Only a present origin that is not in the list is
    // refused.
    if (!origin || m_cors.allows(*origin)) return std::nullopt;
    return failure(req.path, 403, "origin not allowed");
}

response dispatcher::handle(request req) const {
    auto origin = req.header("origin");
    if (auto refusal = check_origin(req)) return *refusal;

    auto finish = [&](response res) {
        if (origin) m_cors.decorate(res, *origin);
        return res;
    };

    // OPTIONS never reaches a handler. With an Origin header it is answered as a CORS preflight;
    // without one it gets a bare 204 that lists the methods.
    if (req.method == "OPTIONS") {
        if (origin) return m_cors.preflight(req, *origin);
        auto res = response::empty(204);
        res.set_header("Allow", "GET, HEAD, POST, PUT, DELETE, OPTIONS");
        return res;
    }

    bool head = req.method == "HEAD";
    // Whatever the answer, a HEAD's carries no body: the client reads none, and a stray body would be
    // taken for the start of the next answer on a kept-alive connection.
    auto finish_head = [&](response res) {
        if (head) res.drop_body_for_head();
        return finish(std::move(res));
    };
    auto found = m_routes.find(req.method, req.path);
    // A HEAD with no HEAD route of its own falls back to the GET route for the same path.
    if (!found.fn && head) found = m_routes.find("GET", req.path);
    if (!found.fn) {
        // A path that some other method serves gets 405 with those methods in Allow. A path no
        // method serves gets 404.
        if (!found.allowed_methods.empty()) {
            auto res = failure(req.path, 405, "method not allowed");
            res.set_header("Allow", join(found.allowed_methods));
            return finish_head(std::move(res));
        }
        return finish_head(failure(req.path, 404, "not found"));
    }

    // Parameters captured by the route match, such as "*" for catch-all routes, reach the handler
    // through req.params.
    req.params = std::move(found.params);
    response res;
    try {
        res = (*found.fn)(req);
    } catch (const std::exception& e) {
        std::cout << "[devnet] handler failed for " << req.method << ' ' << req.path << ": " << e.what()
                  << std::endl;
        // Only std::exception is caught. Its message goes to the log, and the client sees only
        // "internal error".
        res = failure(req.path, 500, "internal error");
    }
    return finish_head(std::move(res));
}

}  // namespace devnet::http
