/*
 * Signs with libsodium's Ed25519 on the test side. Each signer method builds its bytes with a
 * chain:: or api:: message builder and passes them to sign_hex, which returns the detached
 * signature as hex. A key_pair holds one generated pair, and public_hex is what tests register and
 * send with signatures. fresh_timestamp_ms and root_hex supply the timestamp and tap-root values
 * that signed calls carry. app_id is the application that keys are registered for.
 */
#pragma once
// Test-side signing with libsodium: what a faithful SDK does before it calls the network.
#include <sodium.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "api/write_proof.hpp"
#include "chain/crypto.hpp"
#include "chain/merkle.hpp"

namespace devnet::testing {

struct key_pair {
    std::array<unsigned char, 32> public_key{};
    std::array<unsigned char, 64> secret_key{};  // libsodium's seed ‖ public form

    // Draws a new random pair on each call; nothing is seeded, so each call yields an unrelated
    // key.
    static key_pair generate() {
        key_pair k;
        crypto_sign_keypair(k.public_key.data(), k.secret_key.data());
        return k;
    }
    std::string public_hex() const { return chain::to_hex(public_key); }

    std::string sign_hex(const chain::bytes& message) const {
        std::array<unsigned char, 64> sig{};
        // Detached: only the 64-byte signature is written, not signature plus message; the null
        // skips reporting its length.
        crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), secret_key.data());
        return chain::to_hex(sig);
    }
    std::string sign_session(const std::string& session_id, const std::string& nonce,
                             const std::vector<chain::tap>& taps) const {
        // Signs the root from chain::session_root rather than the taps themselves, the same root
        // that root_hex renders, so a submitted root and its signature describe one tap list.
        return sign_hex(chain::session_message(session_id, nonce, chain::session_root(taps)));
    }
    std::string sign_claim(const std::string& address, const std::string& timestamp) const {
        return sign_hex(chain::claim_message(address, timestamp));
    }
    // Headers proving a wallet-scoped write to the application server, stamped `timestamp_ms`.
    std::vector<std::pair<std::string, std::string>> write_headers(const std::string& method, const std::string& target,
                                                                   const std::string& body,
                                                                   std::int64_t timestamp_ms) const {
        // The timestamp is signed as this exact decimal text and sent as the same string, so the
        // header and the signed message match.
        std::string ts = std::to_string(timestamp_ms);
        return {{"X-Tapquarry-Key", public_hex()},
                {"X-Tapquarry-Timestamp", ts},
                {"X-Tapquarry-Signature", sign_hex(api::write_message(method, target, body, ts))}};
    }
    std::string sign_start(const std::string& address, const std::string& app, std::int64_t duration_ms,
                           const std::string& timestamp) const {
        return sign_hex(chain::start_message(address, app, duration_ms, timestamp));
    }
};

// Unix ms now, never the same twice: two signed writes of one body in one millisecond differ.
inline std::int64_t fresh_timestamp_ms() {
    // A function-local static, so the last value given out persists across calls.
    static std::int64_t last = 0;
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    // Whichever is larger, now or one past the last value: three calls while now is 1000 give
    // 1000, 1001, 1002.
    last = std::max<std::int64_t>(now, last + 1);
    return last;
}

inline std::string root_hex(const std::vector<chain::tap>& taps) { return chain::to_hex(chain::session_root(taps)); }

// Equal to link_fields' default app_id, so links and signatures name one application.
inline const std::string app_id = "0x0000000000000000000000000000000000000000000000000000000000000007";

}  // namespace devnet::testing
