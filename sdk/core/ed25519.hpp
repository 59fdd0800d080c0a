#pragma once
// Ed25519 (RFC 8032, pure variant). The secret key is the 32-byte seed.
#include "bytes.hpp"

namespace quill::ed25519 {

using seed = std::array<std::uint8_t, 32>;
using public_key = std::array<std::uint8_t, 32>;
using signature = std::array<std::uint8_t, 64>;

public_key public_from_seed(const seed& secret);
signature sign(const seed& secret, byte_view message);
// Cofactorless check: encode([S]B - [k]A) == R, with S < L and A a valid encoding.
bool verify(const public_key& key, byte_view message, const signature& sig);

}  // namespace quill::ed25519
