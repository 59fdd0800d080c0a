/*
 * Thin wrappers over libsodium for hashing, HMAC, Ed25519 verification, randomness and
 * constant-time comparison, plus hex conversion between bytes and text. crypto_init has to succeed
 * before the libsodium-backed functions are used.
 */
#include "chain/crypto.hpp"

#include <sodium.h>

namespace devnet::chain {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool crypto_init() { return sodium_init() >= 0; }

std::string to_hex(std::span<const std::uint8_t> data) {
    // Output is always lower case, while parsing accepts either case through hex_digit.
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (auto b : data) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

bool is_hex(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (char c : text) {
        if (hex_digit(c) < 0) return false;
    }
    return true;
}

std::optional<bytes> from_hex(std::string_view text, std::size_t size) {
    // Each byte takes two digits, so 4 bytes need exactly 8; "0aFF" with size 2 gives {0x0a,
    // 0xff}.
    if (!is_hex(text, size * 2)) return std::nullopt;
    bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = static_cast<std::uint8_t>(hex_digit(text[2 * i]) * 16 + hex_digit(text[2 * i + 1]));
    return out;
}

digest sha256(std::span<const std::uint8_t> data) {
    digest out;
    crypto_hash_sha256(out.data(), data.data(), data.size());
    return out;
}

digest sha256(std::string_view text) {
    // Hashes the text's bytes as they are, with no terminator or encoding step.
    return sha256(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

digest hmac_sha256(std::span<const std::uint8_t> key, std::string_view message) {
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    digest out;
    crypto_auth_hmacsha256_final(&state, out.data());
    return out;
}

bool ed25519_verify(std::span<const std::uint8_t> public_key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature) {
    // Wrong key or signature lengths are refused here instead of being passed to libsodium, which
    // reads fixed-size buffers through these pointers.
    if (public_key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES) return false;
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), public_key.data()) == 0;
}

// Returns twice bytes_count hex digits drawn from libsodium's random generator.
std::string random_hex(std::size_t bytes_count) {
    bytes buffer(bytes_count);
    randombytes_buf(buffer.data(), buffer.size());
    return to_hex(buffer);
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    // Length is compared openly; only the contents are compared in constant time.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace devnet::chain
