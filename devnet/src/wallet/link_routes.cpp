/*
 * Serves the wallet's mining-key link on one path: a GET decodes and checks the link and shows a
 * confirmation form, and a POST from that form registers the key. The form carries the payload
 * together with an HMAC token computed over it with the service's secret. The POST therefore
 * proves its payload is one that a GET of this process showed. Both handlers run the same expiry
 * and wallet checks, since time can pass between showing and confirming. Every page, refusals
 * included, goes out through one helper that adds the same restrictive browser headers.
 */
#include "wallet/link_routes.hpp"

#include <iostream>

#include "chain/crypto.hpp"
#include "chain/formats.hpp"
#include "http/loopback_host.hpp"
#include "http/url.hpp"
#include "wallet/link_pages.hpp"

namespace devnet::wallet {
namespace {

constexpr std::string_view link_path = "/deeplinks/wallet/set-mining-keys";

// The policy lets no scripts, images or frames load, allows only inline styles, and lets forms
// post back to this origin only.
http::response page(int status, std::string html) {
    auto res = http::response::html(status, std::move(html));
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'; "
                   "base-uri 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "same-origin");
    return res;
}

http::response refusal(int status, std::string_view title, std::string_view message) {
    return page(status, refusal_page(title, message));
}

}  // namespace

std::string link_service::token_for(std::string_view payload) const {
    // The secret string's bytes are used as the HMAC key as they stand.
    auto key = std::span(reinterpret_cast<const std::uint8_t*>(m_secret.data()), m_secret.size());
    // The fixed prefix ties the MAC to this purpose, so a MAC made with the same key over the same
    // payload for another use does not match.
    return chain::to_hex(chain::hmac_sha256(key, "set-mining-keys:" + std::string(payload)));
}

void link_service::register_routes(http::router& routes) {
    // The wallet's pages answer only under a loopback name: a foreign page that renamed 127.0.0.1
    // for itself could otherwise read a link's confirmation token and register its own key.
    auto loopback_only = [this](http::response (link_service::*fn)(const http::request&)) {
        // The Host header is checked on every request before the handler runs; a missing or
        // non-loopback name gets a 403 page and the handler is never called.
        return [this, fn](const http::request& req) {
            if (!http::is_loopback_host(req.header("host")))
                return refusal(403, "Not available here", "The wallet answers on its loopback address only.");
            return (this->*fn)(req);
        };
    };
    // The page and its confirmation share the path and the loopback guard, split only by method.
    routes.get(link_path, loopback_only(&link_service::show));
    routes.post(link_path, loopback_only(&link_service::confirm));
}

// The link's outcome checks, shared by the page and its confirmation.
static result<chain::wallet_info> check_link(services& s, const link_request& link) {
    // Both sides are whole seconds, and integer division rounds now down. A link with expire_at
    // 1000 still passes at now_ms 1000999 and fails from 1001000.
    if (link.expire_at < s.clock.now_ms() / 1000) return fail("expired");
    auto wallet = s.network.find_wallet(link.username);
    if (!wallet) return fail("inactive");
    return *wallet;
}

static http::response link_refusal(const error& e, const link_request& link) {
    // The error's message text picks the page: "expired" gives 410 with the expiry time, and any
    // other failure gives 404.
    if (e.message == "expired")
        return refusal(410, "This link has expired",
                       "The link was valid until " + format_utc(link.expire_at) + ". Links are valid for 24 hours.");
    return refusal(404, "Wallet not found",
                   "The wallet \"" + link.username + "\" is not active on the network, so no key can be registered for it.");
}

http::response link_service::show(const http::request& req) {
    // Not query_param's form decoding: the payload's '+' characters are data.
    auto payload = req.query_param("payload");
    if (!payload) return refusal(400, "Link not recognised", "The link carries no payload.");
    // The token is computed over the repaired text, and the form echoes that same text. confirm
    // therefore decodes what it receives without repairing it again.
    auto repaired = repair_payload(*payload);
    auto link = decode_link_payload(repaired);
    if (!link) return refusal(400, "Link not recognised", link.err().message);
    auto wallet = check_link(m_services, *link);
    if (!wallet) return link_refusal(wallet.err(), *link);

    std::optional<std::string> replaced;
    // If several keys of the wallet match the app, the last one seen is shown; a key equal to the
    // link's own does not count as replaced.
    for (const auto& k : m_services.network.keys_of(wallet->name))
        if (k.app_id == link->app_id && k.public_key != link->public_key) replaced = k.public_key;
    return page(200, confirm_page({*link, wallet->name, repaired, token_for(repaired), replaced}));
}

http::response link_service::confirm(const http::request& req) {
    std::optional<std::string> payload, token;
    // A field sent twice keeps its last value.
    for (auto& [name, value] : http::parse_query(req.body, true)) {
        if (name == "payload") payload = value;
        if (name == "token") token = value;
    }
    if (!payload || !token)
        return refusal(400, "Confirmation not recognised", "The confirmation form was incomplete. Open the link again.");
    // The token is checked before the payload is even decoded, so a payload that no GET showed is
    // refused with 403 unread. The comparison takes the same time wherever the strings differ.
    if (!chain::constant_time_equal(*token, token_for(*payload)))
        return refusal(403, "Confirmation not accepted",
                       "This confirmation does not belong to the link it names. Open the link again and confirm there.");
    auto link = decode_link_payload(*payload);
    if (!link) return refusal(400, "Link not recognised", link.err().message);
    // Checked again because the link may have expired, or the wallet left the network, since the
    // page was shown.
    auto wallet = check_link(m_services, *link);
    if (!wallet) return link_refusal(wallet.err(), *link);
    auto done = m_services.network.register_key(wallet->name, link->app_id, link->public_key, link->user_id);
    if (!done) return refusal(400, "Key not registered", done.err().message);
    // Only the key's fingerprint goes to the log.
    std::cout << "[devnet] mining key " << key_fingerprint(link->public_key) << " registered for wallet "
              << wallet->name << " (app " << link->app_id << ")" << std::endl;
    return page(200, registered_page(*link, wallet->name));
}

}  // namespace devnet::wallet
