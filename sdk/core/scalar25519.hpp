#pragma once
// Integers modulo the group order L = 2^252 + 27742317777372353535851937790883648493, as 32 bytes LE.
#include "bytes.hpp"

namespace quill::scalar {

// 64-byte hash output reduced mod L.
void reduce(std::uint8_t out[32], const std::uint8_t wide[64]);
// (a * b + c) mod L; a, b and c below 2^256.
void mul_add(std::uint8_t out[32], const std::uint8_t a[32], const std::uint8_t b[32], const std::uint8_t c[32]);
// True when s < L, the canonical range RFC 8032 demands of S.
bool is_canonical(const std::uint8_t s[32]);

}  // namespace quill::scalar
