#pragma once
// Session root: a Merkle tree over the session's taps in order (devnet/PROTOCOL.md, "Signatures").
#include <span>

#include "sha256.hpp"

namespace quill {

struct tap {
    std::int32_t x;
    std::int32_t y;
    std::uint64_t t;  // Unix ms
};

// One tap as the wasm side packs it: x int32 LE, y int32 LE, t uint64 LE.
inline constexpr std::size_t packed_tap_size = 16;

tap unpack_tap(const std::uint8_t* packed);
sha256_digest merkle_leaf(const tap& t);
sha256_digest merkle_node(const sha256_digest& left, const sha256_digest& right);

// 32 zero bytes for no taps; an odd last node goes up a level unchanged.
sha256_digest merkle_root(std::span<const tap> taps);

}  // namespace quill
