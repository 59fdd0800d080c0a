#include "field25519.hpp"

namespace quill::field {
namespace {

// Limb i starts at bit ceil(25.5 * i): even limbs hold 26 bits, odd ones 25.
constexpr int width(int i) { return (i & 1) ? 25 : 26; }

// Signed rounding carries keep every limb within about +-2^25 (+-2^24 for odd limbs); the top carry
// wraps around as 19 because 2^255 = 19 (mod p).
fe carry(std::int64_t h[10]) {
    for (int i = 0; i < 9; ++i) {
        const int w = width(i);
        const std::int64_t c = (h[i] + (std::int64_t{1} << (w - 1))) >> w;
        h[i + 1] += c;
        h[i] -= c * (std::int64_t{1} << w);
    }
    const std::int64_t c9 = (h[9] + (std::int64_t{1} << 24)) >> 25;
    h[0] += 19 * c9;
    h[9] -= c9 * (std::int64_t{1} << 25);
    const std::int64_t c0 = (h[0] + (std::int64_t{1} << 25)) >> 26;
    h[1] += c0;
    h[0] -= c0 * (std::int64_t{1} << 26);
    fe out;
    for (int i = 0; i < 10; ++i) out.v[i] = static_cast<std::int32_t>(h[i]);
    return out;
}

}  // namespace

fe zero() { return fe{}; }

fe one() { return from_int(1); }

fe from_int(std::int32_t small) {
    fe out{};
    out.v[0] = small;
    return out;
}

fe add(const fe& f, const fe& g) {
    std::int64_t h[10];
    for (int i = 0; i < 10; ++i) h[i] = std::int64_t{f.v[i]} + g.v[i];
    return carry(h);
}

fe sub(const fe& f, const fe& g) {
    std::int64_t h[10];
    for (int i = 0; i < 10; ++i) h[i] = std::int64_t{f.v[i]} - g.v[i];
    return carry(h);
}

fe neg(const fe& f) { return sub(zero(), f); }

fe mul(const fe& f, const fe& g) {
    // The product of limbs i and j lands at limb i+j, one bit higher when both are odd (hence the 2);
    // past limb 9 it wraps with the factor 19. Inputs within ~2^26 keep each sum below 2^62.
    std::int64_t h[10] = {};
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            std::int64_t term = std::int64_t{f.v[i]} * g.v[j];
            if ((i & 1) && (j & 1)) term *= 2;
            if (i + j >= 10) {
                h[i + j - 10] += 19 * term;
            } else {
                h[i + j] += term;
            }
        }
    }
    return carry(h);
}

fe sq(const fe& f) { return mul(f, f); }

namespace {

fe sq_n(fe f, int n) {
    for (int i = 0; i < n; ++i) f = sq(f);
    return f;
}

// z^(2^250 - 1) and z^11, shared by invert and pow_p58.
void pow_2_250_1(const fe& z, fe& z_250_0, fe& z11) {
    const fe z2 = sq(z);
    const fe z9 = mul(sq_n(z2, 2), z);
    z11 = mul(z9, z2);
    const fe z_5_0 = mul(sq(z11), z9);
    const fe z_10_0 = mul(sq_n(z_5_0, 5), z_5_0);
    const fe z_20_0 = mul(sq_n(z_10_0, 10), z_10_0);
    const fe z_40_0 = mul(sq_n(z_20_0, 20), z_20_0);
    const fe z_50_0 = mul(sq_n(z_40_0, 10), z_10_0);
    const fe z_100_0 = mul(sq_n(z_50_0, 50), z_50_0);
    const fe z_200_0 = mul(sq_n(z_100_0, 100), z_100_0);
    z_250_0 = mul(sq_n(z_200_0, 50), z_50_0);
}

}  // namespace

fe invert(const fe& z) {
    fe z_250_0, z11;
    pow_2_250_1(z, z_250_0, z11);
    return mul(sq_n(z_250_0, 5), z11);  // 2^255 - 32 + 11 = p - 2
}

fe pow_p58(const fe& z) {
    fe z_250_0, z11;
    pow_2_250_1(z, z_250_0, z11);
    return mul(sq_n(z_250_0, 2), z);  // 2^252 - 4 + 1 = (p - 5) / 8
}

fe from_bytes(const std::uint8_t* s) {
    std::int64_t h[10];
    int bit = 0;
    for (int i = 0; i < 10; ++i) {
        std::uint64_t limb = 0;
        for (int b = 0; b < width(i); ++b, ++bit) {
            limb |= std::uint64_t{(s[bit >> 3] >> (bit & 7)) & 1u} << b;
        }
        h[i] = static_cast<std::int64_t>(limb);
    }
    return carry(h);
}

void to_bytes(std::uint8_t* s, const fe& f) {
    std::int64_t h[10];
    for (int i = 0; i < 10; ++i) h[i] = f.v[i];

    // q = 1 exactly when the value is >= p: adding 19 then carries out of bit 255.
    std::int64_t q = (19 * h[9] + (std::int64_t{1} << 24)) >> 25;
    for (int i = 0; i < 10; ++i) q = (h[i] + q) >> width(i);
    h[0] += 19 * q;
    // Floor carries leave every limb non-negative; the carry out of bit 255 is q and is dropped.
    for (int i = 0; i < 9; ++i) {
        const std::int64_t c = h[i] >> width(i);
        h[i + 1] += c;
        h[i] -= c * (std::int64_t{1} << width(i));
    }
    h[9] &= (std::int64_t{1} << 25) - 1;

    std::uint64_t acc = 0;
    int acc_bits = 0;
    int out = 0;
    for (int i = 0; i < 10; ++i) {
        acc |= static_cast<std::uint64_t>(h[i]) << acc_bits;
        acc_bits += width(i);
        while (acc_bits >= 8) {
            s[out++] = static_cast<std::uint8_t>(acc);
            acc >>= 8;
            acc_bits -= 8;
        }
    }
    s[out] = static_cast<std::uint8_t>(acc);  // the last 7 bits
}

bool is_zero(const fe& f) {
    std::uint8_t s[32];
    to_bytes(s, f);
    static constexpr std::uint8_t zeros[32] = {};
    return ct_equal(byte_view(s, 32), byte_view(zeros, 32));
}

bool is_negative(const fe& f) {
    std::uint8_t s[32];
    to_bytes(s, f);
    return s[0] & 1;
}

bool equal(const fe& f, const fe& g) { return is_zero(sub(f, g)); }

void cmov(fe& f, const fe& g, std::uint32_t flag) {
    const std::int32_t mask = -static_cast<std::int32_t>(flag);
    for (int i = 0; i < 10; ++i) f.v[i] ^= (f.v[i] ^ g.v[i]) & mask;
}

}  // namespace quill::field
