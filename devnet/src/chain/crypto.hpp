#pragma once
// libsodium-backed primitives; devnet checks the SDK's cryptography with an independent implementation.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devnet::chain {

using bytes = std::vector<std::uint8_t>;
using digest = std::array<std::uint8_t, 32>;

// Must run once before any other call (libsodium initialisation).
bool crypto_init();

std::string to_hex(std::span<const std::uint8_t> data);
// Hex of exactly `size` bytes (either case), or nothing.
std::optional<bytes> from_hex(std::string_view text, std::size_t size);
bool is_hex(std::string_view text, std::size_t digits);

digest sha256(std::span<const std::uint8_t> data);
digest sha256(std::string_view text);
digest hmac_sha256(std::span<const std::uint8_t> key, std::string_view message);

bool ed25519_verify(std::span<const std::uint8_t> public_key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature);

std::string random_hex(std::size_t bytes_count);
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace devnet::chain
