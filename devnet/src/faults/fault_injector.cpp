/*
 * Decides, request by request, how devnet misbehaves. During an outage every request outside
 * /devnet is dropped. A /graphql request that is not OPTIONS faces seeded rolls for a dropped
 * socket, a 429 answer and an added delay. All rolls share one generator, so the outcomes depend
 * on the seed and on the order of the calls.
 */
#include "faults/fault_injector.hpp"

namespace devnet::faults {
namespace {

// Matches whole segments only: "/graphql" and "/graphql/x" qualify, "/graphqlx" does not.
bool under(std::string_view path, std::string_view prefix) {
    return path.substr(0, prefix.size()) == prefix && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

}  // namespace

bool fault_injector::roll(double probability) {
    // Probabilities of 0 or below and 1 or above are settled here and draw no random number.
    if (probability <= 0) return false;
    if (probability >= 1) return true;
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng) < probability;
}

http::verdict fault_injector::on_request(const http::request& req, bool websocket_upgrade) {
    http::verdict v;
    if (m_outage && !under(req.path, "/devnet")) {
        v.what = http::verdict::action::drop;
        return v;
    }
    if (!under(req.path, "/graphql") || req.method == "OPTIONS") return v;
    if (roll(m_settings.drop_socket)) {
        v.what = http::verdict::action::drop;
        return v;
    }
    // A WebSocket upgrade never gets the 429. The delay roll below still runs after a 429, so a
    // refusal can also be delayed.
    if (!websocket_upgrade && roll(m_settings.too_many)) {
        v.what = http::verdict::action::respond;
        v.answer = http::response::json(
            429, {{"errors", nlohmann::json::array({{{"message", "429 Too Many Requests: rate limit exceeded"}}})}});
        v.answer.set_header("Retry-After", "1");
        if (auto origin = req.header("origin")) {
            // The dispatcher is skipped; the server has already refused foreign origins.
            v.answer.set_header("Access-Control-Allow-Origin", *origin);
            v.answer.set_header("Vary", "Origin");
        }
    }
    if (m_settings.delay_ms > 0 && roll(m_settings.delay_prob)) v.delay_ms = m_settings.delay_ms;
    return v;
}

}  // namespace devnet::faults
