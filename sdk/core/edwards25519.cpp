/*
 * Implements point arithmetic on the Ed25519 curve over the field module, in extended coordinates
 * with a cached form for the added operand. Curve constants and a 32×8 table of base-point
 * multiples are each built once, lazily, on first use. Scalars are recoded into 64 signed radix-16
 * digits, and select picks the matching table entry with masked moves rather than indexing. That
 * keeps scalarmult_base constant time. double_scalarmult_vartime reuses the same digit walk for an
 * arbitrary point and adds [b]B from the base path; decode and encode convert to and from the
 * 32-byte wire form.
 */
#include "edwards25519.hpp"

namespace quill::edwards {
namespace {

using namespace quill::field;

// d2 is 2d, the factor to_cached folds into T; sqrt_m1 is used by decode when the first
// square-root candidate is off by a factor of -1.
struct curve_constants {
    fe d, d2, sqrt_m1;
};

// d = -121665/121666 and sqrt(-1) = 2^((p-1)/4), derived once instead of typed in.
const curve_constants& constants() {
    // A function-local static is initialised once, with thread-safe initialisation, and later
    // calls get the same object.
    static const curve_constants c = [] {
        curve_constants k;
        k.d = mul(neg(from_int(121665)), invert(from_int(121666)));
        k.d2 = add(k.d, k.d);
        // 2^((p-1)/4) = 2^(2 * (p-5)/8 + 1) = (2^((p-5)/8))^2 * 2
        const fe two = from_int(2);
        k.sqrt_m1 = mul(sq(pow_p58(two)), two);
        return k;
    }();
    return c;
}

// The identity (0, 1, 1, 0) in cached form gives Y+X = 1, Y-X = 1, 2Z = 2 and 2dT = 0. select
// returns it for digit 0.
cached cached_identity() {
    return cached{one(), one(), from_int(2), zero()};
}

void cmov_cached(cached& c, const cached& other, std::uint32_t flag) {
    cmov(c.y_plus_x, other.y_plus_x, flag);
    cmov(c.y_minus_x, other.y_minus_x, flag);
    cmov(c.z2, other.z2, flag);
    cmov(c.t2d, other.t2d, flag);
}

std::uint32_t equal_small(std::int32_t a, std::int32_t b) {
    const std::uint32_t x = static_cast<std::uint32_t>(a ^ b);
    // For a == b, x is 0, and 0 - 1 wraps to 0xFFFFFFFF, so the shift gives 1. For example, 3 vs 5
    // gives x = 6 and 5 >> 31 = 0, which holds while x stays below 2^31.
    return (x - 1) >> 31;  // 1 when x == 0 (x is small)
}

// table[k] = (k+1) * P for k in 0..7; picks digit * P for digit in [-8, 8] without branching on it.
cached select(const cached table[8], std::int32_t digit) {
    const std::uint32_t negative = static_cast<std::uint32_t>(digit) >> 31;
    // This computes |digit| without a branch. For -3, negative is 1 and the mask keeps -3, so -3 -
    // (-6) = 3; for 5, the mask is 0 and the value stays 5.
    const std::int32_t magnitude = digit - ((-static_cast<std::int32_t>(negative) & digit) * 2);
    cached out = cached_identity();
    for (int k = 0; k < 8; ++k) cmov_cached(out, table[k], equal_small(magnitude, k + 1));
    // -P in cached form swaps Y+X with Y-X and negates 2dT.
    cached flipped{out.y_minus_x, out.y_plus_x, out.z2, neg(out.t2d)};
    // The negation is applied last, with a masked move, so the same loads run whether the digit is
    // positive or negative.
    cmov_cached(out, flipped, negative);
    return out;
}

// 64 signed radix-16 digits in [-8, 8], least significant first.
void recode_radix16(std::int8_t digits[64], const std::uint8_t scalar[32]) {
    for (int i = 0; i < 32; ++i) {
        digits[2 * i] = static_cast<std::int8_t>(scalar[i] & 15);
        digits[2 * i + 1] = static_cast<std::int8_t>(scalar[i] >> 4);
    }
    std::int8_t carry = 0;
    // Each digit is pulled into [-8, 7] and the excess is carried up. For example, nibble 15
    // becomes carry 1 and digit -1, since 15 = -1 + 16. The top nibble is at most 7 because bit
    // 255 is clear, so adding a carry keeps it within 8.
    for (int i = 0; i < 63; ++i) {
        digits[i] = static_cast<std::int8_t>(digits[i] + carry);
        carry = static_cast<std::int8_t>((digits[i] + 8) >> 4);
        digits[i] = static_cast<std::int8_t>(digits[i] - carry * 16);
    }
    digits[63] = static_cast<std::int8_t>(digits[63] + carry);
}

point base_point() {
    // y = 4/5, x even.
    static constexpr std::uint8_t encoded[32] = {
        0x58, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66,
        0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66,
    };
    point b;
    decode(b, encoded);
    return b;
}

// base_table[i][k] = (k+1) * 256^i * B: with it [s]B costs 64 additions and 4 doublings.
struct base_table_t {
    // 32 rows for the 32 bytes of the scalar, and 8 entries per row for digit magnitudes 1 through
    // 8.
    cached entries[32][8];
};

const base_table_t& base_table() {
    static const base_table_t table = [] {
        base_table_t t;
        point row_base = base_point();
        for (int i = 0; i < 32; ++i) {
            const cached row_cached = to_cached(row_base);
            point multiple = row_base;
            t.entries[i][0] = row_cached;
            for (int k = 1; k < 8; ++k) {
                multiple = add(multiple, row_cached);
                t.entries[i][k] = to_cached(multiple);
            }
            // Eight doublings multiply the row base by 256 for the next row.
            for (int s = 0; s < 8; ++s) row_base = dbl(row_base);
        }
        return t;
    }();
    return table;
}

}  // namespace

point identity() { return point{zero(), one(), one(), zero()}; }

// Eight field multiplications; the 2 and 2d factors already folded into q by to_cached save work
// on every repeated addition.
point add(const point& p, const cached& q) {
    const fe a = mul(sub(p.Y, p.X), q.y_minus_x);
    const fe b = mul(add(p.Y, p.X), q.y_plus_x);
    const fe c = mul(p.T, q.t2d);
    const fe d = mul(p.Z, q.z2);
    const fe e = sub(b, a), f = sub(d, c), g = add(d, c), h = add(b, a);
    return point{mul(e, f), mul(g, h), mul(f, g), mul(e, h)};
}

point sub(const point& p, const cached& q) {
    return add(p, cached{q.y_minus_x, q.y_plus_x, q.z2, neg(q.t2d)});
}

// e works out to -2XY; with the curve's a = -1, g = X^2 - Y^2 and c is 2Z^2.
point dbl(const point& p) {
    const fe a = sq(p.X);
    const fe b = sq(p.Y);
    const fe c = add(sq(p.Z), sq(p.Z));
    const fe h = add(a, b);
    const fe e = sub(h, sq(add(p.X, p.Y)));
    const fe g = sub(a, b);
    const fe f = add(c, g);
    return point{mul(e, f), mul(g, h), mul(f, g), mul(e, h)};
}

cached to_cached(const point& p) {
    return cached{add(p.Y, p.X), sub(p.Y, p.X), add(p.Z, p.Z), mul(p.T, constants().d2)};
}

point negate(const point& p) { return point{neg(p.X), p.Y, p.Z, neg(p.T)}; }

void encode(std::uint8_t out[32], const point& p) {
    // Z is inverted once, giving affine x and y, because the encoding is defined on the affine y
    // and the sign of x.
    const fe z_inv = invert(p.Z);
    const fe x = mul(p.X, z_inv);
    const fe y = mul(p.Y, z_inv);
    to_bytes(out, y);
    out[31] = static_cast<std::uint8_t>(out[31] | (is_negative(x) << 7));
}

bool decode(point& out, const std::uint8_t in[32]) {
    const fe y = from_bytes(in);
    std::uint8_t canonical[32];
    to_bytes(canonical, y);
    std::uint8_t given[32];
    for (int i = 0; i < 32; ++i) given[i] = in[i];
    given[31] &= 0x7f;
    // Re-encoding y and comparing it with the input, sign bit cleared, rejects any y at or above
    // p.
    if (!ct_equal(byte_view(canonical, 32), byte_view(given, 32))) return false;
    const std::uint32_t sign = in[31] >> 7;

    // x^2 = u/v with u = y^2 - 1, v = d y^2 + 1; candidate x = u v^3 (u v^7)^((p-5)/8).
    const fe y2 = sq(y);
    const fe u = sub(y2, one());
    const fe v = add(mul(constants().d, y2), one());
    const fe v3 = mul(sq(v), v);
    const fe v7 = mul(sq(v3), v);
    fe x = mul(mul(u, v3), pow_p58(mul(u, v7)));

    const fe vx2 = mul(v, sq(x));
    // The candidate squared times v is either u (x is already right), -u (x must be multiplied by
    // sqrt(-1)), or anything else (no x exists, so the input is rejected).
    if (!equal(vx2, u)) {
        if (!equal(vx2, neg(u))) return false;
        x = mul(x, constants().sqrt_m1);
    }
    // x = 0 has no negative twin, so a set sign bit with x = 0 is not a valid encoding.
    if (is_zero(x) && sign == 1) return false;
    if (static_cast<std::uint32_t>(is_negative(x)) != sign) x = neg(x);

    // Z = 1 and T = x·y keep the extended-coordinate invariant x·y = T/Z.
    out = point{x, y, one(), mul(x, y)};
    return true;
}

point scalarmult_base(const std::uint8_t scalar[32]) {
    std::int8_t digits[64];
    recode_radix16(digits, scalar);
    const base_table_t& table = base_table();

    // sum over odd digits of d_i 16^i B, times 16, plus the even digits: both use 256^(i/2) rows.
    point h = identity();
    for (int i = 1; i < 64; i += 2) h = add(h, select(table.entries[i / 2], digits[i]));
    // The four doublings supply the factor 16 that the odd digits carry relative to the even ones.
    for (int s = 0; s < 4; ++s) h = dbl(h);
    for (int i = 0; i < 64; i += 2) h = add(h, select(table.entries[i / 2], digits[i]));

    // The digits are derived from a secret scalar, so they are wiped before returning.
    secure_wipe(digits, sizeof digits);
    return h;
}

point double_scalarmult_vartime(const std::uint8_t a[32], const point& p, const std::uint8_t b[32]) {
    std::int8_t digits[64];
    recode_radix16(digits, a);
    // multiples[k] holds (k+1)P in cached form, the same layout select expects from a base_table
    // row.
    cached multiples[8];
    multiples[0] = to_cached(p);
    point running = p;
    for (int k = 1; k < 8; ++k) {
        running = add(running, multiples[0]);
        multiples[k] = to_cached(running);
    }
    point h = identity();
    // Horner's scheme, most significant digit first: each step multiplies by 16 with four
    // doublings, then adds digit·P. The first doublings act on the identity and change nothing.
    for (int i = 63; i >= 0; --i) {
        for (int s = 0; s < 4; ++s) h = dbl(h);
        h = add(h, select(multiples, digits[i]));
    }
    // [b]B goes through the table-driven base path and is added once at the end.
    const point bb = scalarmult_base(b);
    return add(h, to_cached(bb));
}

}  // namespace quill::edwards
