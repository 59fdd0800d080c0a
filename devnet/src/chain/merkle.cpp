/*
 * Builds the byte strings that devnet hashes or verifies for sessions: a Merkle root over taps and
 * the three signed message layouts, each a fixed text tag followed by fields joined with colons.
 */
#include "chain/merkle.hpp"

#include <vector>

namespace devnet::chain {
namespace {

// Writes the low size bytes of v, least significant first.
void put_le(bytes& out, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void append(bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

digest session_root(std::span<const tap> taps) {
    if (taps.empty()) return digest{};
    std::vector<digest> level;
    level.reserve(taps.size());
    bytes leaf;
    for (const auto& t : taps) {
        leaf.clear();
        leaf.push_back(0x00);
        // Casting through uint32 encodes negatives as two's complement, so x = -1 becomes ff ff ff
        // ff.
        put_le(leaf, static_cast<std::uint32_t>(t.x), 4);
        put_le(leaf, static_cast<std::uint32_t>(t.y), 4);
        put_le(leaf, t.t, 8);
        level.push_back(sha256(leaf));
    }
    bytes node;
    // Pairs are hashed left to right; with three leaves a, b, c the next level is H(01‖a‖b), c and
    // the root is H(01‖H(01‖a‖b)‖c).
    while (level.size() > 1) {
        std::vector<digest> next;
        next.reserve((level.size() + 1) / 2);
        for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
            node.clear();
            node.push_back(0x01);
            node.insert(node.end(), level[i].begin(), level[i].end());
            node.insert(node.end(), level[i + 1].begin(), level[i + 1].end());
            next.push_back(sha256(node));
        }
        if (level.size() % 2 == 1) next.push_back(level.back());
        level = std::move(next);
    }
    return level.front();
}

bytes session_message(std::string_view session_id, std::string_view nonce, const digest& root) {
    bytes out;
    append(out, "tapquarry-session-v1:");
    append(out, session_id);
    append(out, ":");
    append(out, nonce);
    append(out, ":");
    // The root goes in as its 32 raw bytes, not as hex.
    out.insert(out.end(), root.begin(), root.end());
    return out;
}

bytes claim_message(std::string_view address, std::string_view timestamp) {
    bytes out;
    append(out, "tapquarry-claim-v1:");
    append(out, address);
    append(out, ":");
    append(out, timestamp);
    return out;
}

bytes start_message(std::string_view address, std::string_view app_id, std::int64_t duration_ms,
                    std::string_view timestamp) {
    bytes out;
    append(out, "tapquarry-start-v1:");
    append(out, address);
    append(out, ":");
    append(out, app_id);
    append(out, ":");
    // Written with std::to_string, so 60000 ms appears as the text 60000 with no padding.
    append(out, std::to_string(duration_ms));
    append(out, ":");
    append(out, timestamp);
    return out;
}

}  // namespace devnet::chain
