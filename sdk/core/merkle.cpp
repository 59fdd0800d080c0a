/*
 * Builds the session Merkle root over taps. Each tap is serialised little-endian behind a 0x00
 * leaf tag and hashed, and pairs of digests are hashed behind a 0x01 node tag. As a result, leaf
 * and node hash inputs always differ in their first byte.
 */
#include "merkle.hpp"

#include <vector>

namespace quill {

// Reads the 16-byte packed layout; x and y come back signed from their raw 32-bit patterns.
tap unpack_tap(const std::uint8_t* packed) {
    return tap{static_cast<std::int32_t>(load_le32(packed)), static_cast<std::int32_t>(load_le32(packed + 4)),
               load_le64(packed + 8)};
}

sha256_digest merkle_leaf(const tap& t) {
    // 17 bytes: the tag plus 4 + 4 + 8 for x, y and t. Negative coordinates go in as their
    // two's-complement bit pattern.
    std::uint8_t leaf[17];
    leaf[0] = 0x00;
    store_le32(leaf + 1, static_cast<std::uint32_t>(t.x));
    store_le32(leaf + 5, static_cast<std::uint32_t>(t.y));
    store_le64(leaf + 9, t.t);
    return sha256_hash(leaf);
}

sha256_digest merkle_node(const sha256_digest& left, const sha256_digest& right) {
    sha256 h;
    const std::uint8_t tag = 0x01;
    h.update(byte_view(&tag, 1));
    h.update(left);
    h.update(right);
    return h.finish();
}

sha256_digest merkle_root(std::span<const tap> taps) {
    if (taps.empty()) return sha256_digest{};
    std::vector<sha256_digest> level;
    level.reserve(taps.size());
    for (const tap& t : taps) level.push_back(merkle_leaf(t));
    // Fold in place: pair i lands at i/2, which is never ahead of what is still to be read.
    std::size_t n = level.size();
    while (n > 1) {
        std::size_t out = 0;
        for (std::size_t i = 0; i + 1 < n; i += 2) level[out++] = merkle_node(level[i], level[i + 1]);
        // With 5 leaves the level shrinks 5 → 3 → 2 → 1. The first pass makes two nodes and
        // promotes leaf 4, and the second pass makes one node and promotes that same digest.
        if (n % 2 == 1) level[out++] = level[n - 1];
        n = out;
    }
    return level[0];
}

}  // namespace quill
