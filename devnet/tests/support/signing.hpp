#pragma once
// Test-side signing with libsodium: what a faithful SDK does before it calls the network.
#include <sodium.h>

#include <array>
#include <string>
#include <vector>

#include "chain/crypto.hpp"
#include "chain/merkle.hpp"

namespace devnet::testing {

struct key_pair {
    std::array<unsigned char, 32> public_key{};
    std::array<unsigned char, 64> secret_key{};  // libsodium's seed ‖ public form

    static key_pair generate() {
        key_pair k;
        crypto_sign_keypair(k.public_key.data(), k.secret_key.data());
        return k;
    }
    std::string public_hex() const { return chain::to_hex(public_key); }

    std::string sign_hex(const chain::bytes& message) const {
        std::array<unsigned char, 64> sig{};
        crypto_sign_detached(sig.data(), nullptr, message.data(), message.size(), secret_key.data());
        return chain::to_hex(sig);
    }
    std::string sign_session(const std::string& session_id, const std::string& nonce,
                             const std::vector<chain::tap>& taps) const {
        return sign_hex(chain::session_message(session_id, nonce, chain::session_root(taps)));
    }
    std::string sign_claim(const std::string& address, const std::string& timestamp) const {
        return sign_hex(chain::claim_message(address, timestamp));
    }
    std::string sign_start(const std::string& address, const std::string& app, std::int64_t duration_ms,
                           const std::string& timestamp) const {
        return sign_hex(chain::start_message(address, app, duration_ms, timestamp));
    }
};

inline std::string root_hex(const std::vector<chain::tap>& taps) { return chain::to_hex(chain::session_root(taps)); }

inline const std::string app_id = "0x0000000000000000000000000000000000000000000000000000000000000007";

}  // namespace devnet::testing
