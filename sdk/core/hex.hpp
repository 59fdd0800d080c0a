#pragma once
// Lower-case hex out, either case in: keys and signatures travel as hex text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.hpp"

namespace quill {

std::string hex_encode(byte_view data);

// Empty optional for an odd length or a non-hex digit.
std::optional<std::vector<std::uint8_t>> hex_decode(std::string_view text);

// Exactly N bytes, or nothing; for fixed-size keys and signatures.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> hex_decode_fixed(std::string_view text) {
    if (text.size() != 2 * N) return std::nullopt;
    const auto bytes = hex_decode(text);
    if (!bytes) return std::nullopt;
    std::array<std::uint8_t, N> out;
    for (std::size_t i = 0; i < N; ++i) out[i] = (*bytes)[i];
    return out;
}

}  // namespace quill
