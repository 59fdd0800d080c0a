#pragma once
// minisign signature files, verified with libsodium. Only prehashed signatures ("ED": Ed25519 over
// the BLAKE2b-512 of the file) are accepted; the legacy "Ed" form signs the whole file in memory and
// is refused.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "../result.hpp"

namespace tapquarry::update {

using key_id = std::array<std::uint8_t, 8>;
using file_digest = std::array<std::uint8_t, 64>;

struct minisign_public_key {
  key_id id{};
  std::array<std::uint8_t, 32> key{};
};

struct minisign_signature {
  key_id id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The two-line public key file ("untrusted comment: …" and the base64 key).
result<minisign_public_key> parse_public_key_file(std::string_view text);
// The build setting: the whole public key file, base64-encoded.
result<minisign_public_key> parse_public_key_setting(std::string_view base64);
// The four-line signature file; "\r\n" line ends are accepted.
result<minisign_signature> parse_signature(std::string_view text);

// BLAKE2b-512 of a file, read once in large blocks.
result<file_digest> digest_file(const std::filesystem::path& file);

// Key id, the file signature over `digest` and the global signature over the trusted comment.
result<void> verify_signature(const minisign_public_key& key, const minisign_signature& signature,
                              const file_digest& digest);

std::string key_id_hex(const key_id& id);

}  // namespace tapquarry::update
