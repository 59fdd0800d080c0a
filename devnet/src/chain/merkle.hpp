#pragma once
// Session root: the Merkle tree over a session's taps, as the SDK computes it before signing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "chain/crypto.hpp"

namespace devnet::chain {

struct tap {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint64_t t = 0;  // Unix ms
};

// Leaf = SHA-256(0x00 ‖ x i32 LE ‖ y i32 LE ‖ t u64 LE); node = SHA-256(0x01 ‖ left ‖ right); an odd
// last node is carried up unchanged; no taps = 32 zero bytes.
digest session_root(std::span<const tap> taps);

// "tapquarry-session-v1:" ‖ session id ‖ ":" ‖ nonce ‖ ":" ‖ root bytes
bytes session_message(std::string_view session_id, std::string_view nonce, const digest& root);
// "tapquarry-claim-v1:" ‖ address ‖ ":" ‖ timestamp text
bytes claim_message(std::string_view address, std::string_view timestamp);
// "tapquarry-start-v1:" ‖ address ‖ ":" ‖ app id ‖ ":" ‖ duration ms (decimal) ‖ ":" ‖ timestamp text
bytes start_message(std::string_view address, std::string_view app_id, std::int64_t duration_ms,
                    std::string_view timestamp);

}  // namespace devnet::chain
