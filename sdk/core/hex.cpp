/*
 * Converts between bytes and hex text. Encoding writes two lower-case digits per byte, high nibble
 * first; decoding reads the pairs back and gives up at the first character that is not a hex
 * digit.
 */
#include "hex.hpp"

namespace quill {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string hex_encode(byte_view data) {
    static constexpr char digits[] = "0123456789abcdef";
    // The string is pre-sized to twice the input length, so each byte fills slots 2i and 2i+1
    // directly.
    std::string out(data.size() * 2, '0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> hex_decode(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> out(text.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int hi = hex_value(text[2 * i]);
        const int lo = hex_value(text[2 * i + 1]);
        // Any bad digit drops the whole buffer: "0g" yields no value, not a partial result.
        if (hi < 0 || lo < 0) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return out;
}

}  // namespace quill
