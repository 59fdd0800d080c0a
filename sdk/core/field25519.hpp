#pragma once
// Arithmetic modulo p = 2^255 - 19 in ten signed limbs of alternately 26 and 25 bits (radix 2^25.5).
// Limb products fit in 64 bits, which wasm32 multiplies natively. Every operation returns carried
// limbs, so any result may feed any other operation. No branch or index depends on a value.
#include "bytes.hpp"

namespace quill::field {

struct fe {
    std::int32_t v[10];
};

fe zero();
fe one();
fe from_int(std::int32_t small);

fe add(const fe& f, const fe& g);
fe sub(const fe& f, const fe& g);
fe neg(const fe& f);
fe mul(const fe& f, const fe& g);
fe sq(const fe& f);
fe invert(const fe& z);       // z^(p-2); 0 for 0
fe pow_p58(const fe& z);      // z^((p-5)/8), for square roots

// Little-endian, bit 255 ignored; a value >= p is taken mod p (callers that need canonical
// input compare the re-encoding).
fe from_bytes(const std::uint8_t* s);
// Canonical encoding in [0, p).
void to_bytes(std::uint8_t* s, const fe& f);

bool is_zero(const fe& f);
bool is_negative(const fe& f);  // lowest bit of the canonical encoding
bool equal(const fe& f, const fe& g);

// f = g when flag is 1, unchanged when 0, in constant time.
void cmov(fe& f, const fe& g, std::uint32_t flag);

}  // namespace quill::field
