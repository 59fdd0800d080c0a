#pragma once
// The twisted Edwards curve -x^2 + y^2 = 1 + d x^2 y^2 over GF(2^255 - 19), in extended coordinates.
#include "field25519.hpp"

namespace quill::edwards {

using field::fe;

// (X : Y : Z : T) with x = X/Z, y = Y/Z, x*y = T/Z.
struct point {
    fe X, Y, Z, T;
};

// A point prepared for repeated addition: (Y+X, Y-X, 2Z, 2dT).
struct cached {
    fe y_plus_x, y_minus_x, z2, t2d;
};

point identity();
point add(const point& p, const cached& q);
point sub(const point& p, const cached& q);
point dbl(const point& p);
cached to_cached(const point& p);
point negate(const point& p);

// RFC 8032 encoding: y little-endian with the sign of x in bit 255.
void encode(std::uint8_t out[32], const point& p);
// False for a non-canonical y (y >= p), a y with no x, or x = 0 with the sign bit set.
bool decode(point& out, const std::uint8_t in[32]);

// [scalar]B for the standard base point, constant time; scalar is 32 bytes little-endian with its
// top bit clear.
point scalarmult_base(const std::uint8_t scalar[32]);
// [a]P + [b]B, for verification only: not constant time in a, b or P.
point double_scalarmult_vartime(const std::uint8_t a[32], const point& p, const std::uint8_t b[32]);

}  // namespace quill::edwards
