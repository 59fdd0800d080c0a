#include "scalar25519.hpp"

namespace quill::scalar {
namespace {

constexpr std::uint8_t order[32] = {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
};

// x holds 64 signed byte-sized digits of a number below about 2^512; reduces it mod L into out.
// Runs the same steps for every value, so it is safe for secret nonces and keys.
void reduce_digits(std::uint8_t out[32], std::int64_t x[64]) {
    // 2^256 = 16 * 2^252 = -16 * (L - 2^252) (mod L): fold each digit above byte 31 down onto the
    // 16 low bytes of L, top digit first, carrying as we go.
    for (int i = 63; i >= 32; --i) {
        std::int64_t carry = 0;
        int j = i - 32;
        for (; j < i - 12; ++j) {
            x[j] += carry - 16 * x[i] * order[j - (i - 32)];
            carry = (x[j] + 128) >> 8;
            x[j] -= carry * 256;
        }
        x[j] += carry;
        x[i] = 0;
    }
    // Now the value is below about 2^260; take off (x >> 252) * L.
    std::int64_t carry = 0;
    for (int j = 0; j < 32; ++j) {
        x[j] += carry - (x[31] >> 4) * order[j];
        carry = x[j] >> 8;
        x[j] &= 255;
    }
    // A negative remainder (carry -1) gets one L back.
    for (int j = 0; j < 32; ++j) x[j] -= carry * order[j];
    for (int i = 0; i < 32; ++i) {
        x[i + 1] += x[i] >> 8;
        out[i] = static_cast<std::uint8_t>(x[i] & 255);
    }
}

}  // namespace

void reduce(std::uint8_t out[32], const std::uint8_t wide[64]) {
    std::int64_t x[64];
    for (int i = 0; i < 64; ++i) x[i] = wide[i];
    reduce_digits(out, x);
    secure_wipe(x, sizeof x);
}

void mul_add(std::uint8_t out[32], const std::uint8_t a[32], const std::uint8_t b[32], const std::uint8_t c[32]) {
    std::int64_t x[64] = {};
    for (int i = 0; i < 32; ++i) x[i] = c[i];
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 32; ++j) x[i + j] += std::int64_t{a[i]} * b[j];
    }
    reduce_digits(out, x);
    secure_wipe(x, sizeof x);
}

bool is_canonical(const std::uint8_t s[32]) {
    // Compare from the top byte down; s is public (part of a signature), so branching is fine.
    for (int i = 31; i >= 0; --i) {
        if (s[i] < order[i]) return true;
        if (s[i] > order[i]) return false;
    }
    return false;  // s == L
}

}  // namespace quill::scalar
