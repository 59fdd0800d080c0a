#pragma once
// Everything between a parsed request and its answer that does not depend on the transport:
// origin checks, preflights, routing, HEAD, JSON errors for the JSON areas, and handler failures.
#include "http/cors.hpp"
#include "http/message.hpp"
#include "http/router.hpp"

namespace devnet::http {

// Paths whose errors are JSON ({"error": ...}) rather than text.
bool is_json_area(std::string_view path);

class dispatcher {
public:
    dispatcher(const router& routes, const cors_policy& cors) : m_routes(routes), m_cors(cors) {}

    response handle(request req) const;
    // A refusal for a request from a foreign origin, or nothing when the origin may call us.
    std::optional<response> check_origin(const request& req) const;

private:
    const router& m_routes;
    const cors_policy& m_cors;
};

}  // namespace devnet::http
