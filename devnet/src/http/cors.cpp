/*
 * Keeps a list of allowed browser origins, matched exactly, and builds the headers for answers to
 * them. decorate echoes the caller's own origin back, and preflight adds the allowed methods and
 * headers to a 204 answer.
 */
#include "http/cors.hpp"

#include <algorithm>

namespace devnet::http {

void cors_policy::allow(std::string origin) {
    // Checking first keeps the list free of duplicates, so allowing the same origin twice changes
    // nothing.
    if (!allows(origin)) m_origins.push_back(std::move(origin));
}

void cors_policy::allow_defaults(unsigned short port) {
    allow("tapquarry://app");
    allow("http://127.0.0.1:" + std::to_string(port));
    allow("http://localhost:" + std::to_string(port));
}

bool cors_policy::allows(std::string_view origin) const {
    return std::find(m_origins.begin(), m_origins.end(), origin) != m_origins.end();
}

void cors_policy::decorate(response& res, std::string_view origin) const {
    res.set_header("Access-Control-Allow-Origin", std::string(origin));
    res.set_header("Vary", "Origin");
}

response cors_policy::preflight(const request& req, std::string_view origin) const {
    auto res = response::empty(204);
    decorate(res, origin);
    res.set_header("Access-Control-Allow-Methods", "GET, HEAD, POST, PUT, DELETE, OPTIONS");
    // The header list the browser asks for is echoed back as sent. With no such list, only
    // Content-Type is allowed.
    res.set_header("Access-Control-Allow-Headers",
                   req.header("access-control-request-headers").value_or("Content-Type"));
    // Browsers may cache this preflight answer for 600 seconds.
    res.set_header("Access-Control-Max-Age", "600");
    return res;
}

}  // namespace devnet::http
