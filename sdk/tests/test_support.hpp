/*
 * Test fixture helpers turn hex or ASCII text into byte buffers, throwing when hex is malformed.
 * They also draw repeatable pseudo-random bytes from one shared seeded engine, and initialise
 * libsodium.
 */
#pragma once
#include <sodium.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hex.hpp"

namespace quill_test {

// Throwing rather than returning empty makes a malformed fixture fail loudly.
inline std::vector<std::uint8_t> bytes(std::string_view hex) {
    auto decoded = quill::hex_decode(hex);
    if (!decoded) throw std::invalid_argument("bad hex in test fixture");
    return *decoded;
}

inline std::vector<std::uint8_t> ascii(std::string_view text) { return {text.begin(), text.end()}; }

template <std::size_t N>
std::array<std::uint8_t, N> fixed(std::string_view hex) {
    auto decoded = quill::hex_decode_fixed<N>(hex);
    if (!decoded) throw std::invalid_argument("bad fixed-size hex in test fixture");
    return *decoded;
}

// Fixed seed: a failing case replays the same inputs.
inline std::mt19937& rng() {
    // A function-local static, so all callers share one sequence and results depend on call order.
    static std::mt19937 engine(20261215);
    return engine;
}

inline std::vector<std::uint8_t> random_bytes(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    // Each byte keeps only the low 8 bits of one 32-bit draw.
    for (auto& b : out) b = static_cast<std::uint8_t>(rng()());
    return out;
}

inline void init_sodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

}  // namespace quill_test
