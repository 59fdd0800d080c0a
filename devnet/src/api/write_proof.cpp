/*
 * Decides whether a request may change a wallet's records. A wallet with no registered key is
 * recorded as a guest and is refused only for ranked writes. A keyed wallet must send key,
 * timestamp and signature headers. These must name one of its keys, fall within the time window
 * and verify over write_message. Each accepted proof is then stored through remember, so the same
 * signed request cannot be accepted twice.
 */
#include "api/write_proof.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "api/input.hpp"
#include "chain/formats.hpp"

namespace devnet::api {
namespace {

[[noreturn]] void refuse(const char* code, const std::string& message) { throw api_error(401, message, code); }

// Accepts 1 to 15 decimal digits only, so signs and spaces are refused and strtoll cannot
// overflow.
std::optional<std::int64_t> parse_timestamp(std::string_view text) {
    if (text.empty() || text.size() > 15 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

} // namespace

chain::bytes write_message(std::string_view method, std::string_view target, std::string_view body,
                           std::string_view timestamp) {
    std::string text = "tapquarry-write-v1:";
    text.append(method).append(":").append(target).append(":");
    text.append(chain::to_hex(chain::sha256(body))).append(":").append(timestamp);
    return {text.begin(), text.end()};
}

write_guard::write_guard(store::database& db, const chain::clock& clock, chain::network& network)
    : db_(db), clock_(clock), network_(network) {}

void write_guard::check(const http::request& req, const std::string& wallet, write_scope scope) {
    auto keys = network_.keys_of(wallet);
    if (keys.empty()) {
        if (scope == write_scope::ranked)
            throw api_error(403, "play-only wallets are not ranked: register a mining key for " + wallet,
                            "guest_not_ranked");
        // INSERT OR IGNORE makes repeated guest writes record the wallet once.
        db_.prepare("INSERT OR IGNORE INTO api_guest_wallets (wallet) VALUES (?)").bind_all(wallet).run();
        return;
    }

    auto key_text = req.header(key_header);
    auto timestamp = req.header(timestamp_header);
    auto signature_text = req.header(signature_header);
    // signature_required is given only when all three headers are absent; a partial set falls
    // through and is reported as malformed below.
    if (!key_text && !timestamp && !signature_text)
        refuse("signature_required", "this wallet has a mining key: sign the request with it");
    auto key = chain::normalise_public_key(key_text.value_or(""));
    auto signature = chain::from_hex(signature_text.value_or(""), 64);
    auto ts = parse_timestamp(timestamp.value_or(""));
    if (!key || !signature || !ts)
        refuse("signature_invalid", "the request's key, timestamp or signature is malformed");
    bool registered = std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return k.public_key == *key; });
    if (!registered) refuse("key_not_registered", "the signing key is not registered for " + wallet);
    // The timestamp may be up to window_ms ahead of or behind the server clock.
    if (std::abs(*ts - clock_.now_ms()) > window_ms)
        refuse("signature_stale", "the request's timestamp is more than 60 s from the server's clock");
    // The header text is signed as sent, not the parsed number, so "0123" and "123" are different
    // messages.
    auto message = write_message(req.method, req.target, req.body, *timestamp);
    if (!chain::ed25519_verify(*chain::from_hex(*key, 32), message, *signature))
        refuse("signature_invalid", "the signature does not match the request");
    // Replay is checked only after the signature verifies, so unverified requests never touch the
    // proof table; the id pairs the message hash with the signing key.
    remember(chain::to_hex(chain::sha256(message)) + ":" + *key);
    // Once a wallet proves a signed write, it is no longer listed as a guest.
    db_.prepare("DELETE FROM api_guest_wallets WHERE wallet = ?").bind_all(wallet).run();
}

// A proof is good once: the signed message is kept while its timestamp could still pass.
void write_guard::remember(const std::string& proof_id) {
    std::int64_t now = clock_.now_ms();
    // A proof seen at time t had a timestamp within 60 s of t, so that timestamp passes the window
    // only until t + 120 s. Purging proofs older than 2 * window_ms therefore forgets only
    // requests that would be refused as stale anyway.
    db_.prepare("DELETE FROM api_write_proofs WHERE seen_ms < ?").bind_all(now - 2 * window_ms).run();
    auto seen = db_.prepare("SELECT 1 FROM api_write_proofs WHERE id = ?");
    seen.bind_all(proof_id);
    // A returned row means this message was already accepted with this key.
    if (seen.step()) refuse("signature_replayed", "this signed request was already used");
    db_.prepare("INSERT INTO api_write_proofs (id, seen_ms) VALUES (?, ?)").bind_all(proof_id, now).run();
}

} // namespace devnet::api
