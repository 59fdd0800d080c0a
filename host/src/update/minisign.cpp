/*
 * Parses minisign public keys and signature files, and checks a file against them with libsodium's
 * Ed25519. A key is parsed from its file text or from base64 of that text, and the signature file
 * is split into its parts. The file itself is reduced to a BLAKE2b-512 digest, and
 * verify_signature needs all three. Only prehashed signatures are accepted, so the signed message
 * is the 64-byte digest.
 */
#include "minisign.hpp"

#include <fcntl.h>
#include <sodium.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "blake2b.hpp"

namespace tapquarry::update {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

bool sodium_ready() {
  // Cached on first use, so sodium_init runs once; the parse and verify functions check it before
  // using libsodium.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Lines without their "\n" or "\r\n" ends; empty lines at the end are dropped.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Example: "a\r\nb\n\n" yields "a", "b" and an empty line, and the trailing empty line is
    // dropped below. Empty lines in the middle are kept, so they change the line count.
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Base64 that must decode to exactly `size` bytes.
bool decode_exact(std::string_view text, std::uint8_t* out, std::size_t size) {
  std::size_t written = 0;
  const char* end = nullptr;
  if (sodium_base642bin(out, size, text.data(), text.size(), nullptr, &written, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return false;
  }
  // Decoding stops at the first character outside the alphabet, so end must also reach the end of
  // text; otherwise trailing characters would pass unnoticed.
  return written == size && end == text.data() + text.size();
}

}  // namespace

std::string key_id_hex(const key_id& id) {
  // minisign prints the id as a little-endian number.
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  // Bytes are printed last first: an id of 01 02 03 04 05 06 07 08 gives "0807060504030201".
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    hex += digits[*it >> 4];
    hex += digits[*it & 15];
  }
  return hex;
}

result<minisign_public_key> parse_public_key_file(std::string_view text) {
  if (!sodium_ready()) return error{"libsodium could not start"};
  auto lines = split_lines(text);
  if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix)) {
    return error{"public key is not a minisign public key file"};
  }
  // Two algorithm bytes, which must be "Ed", then the 8-byte key id and the 32-byte Ed25519 key.
  std::array<std::uint8_t, 2 + 8 + 32> raw{};
  if (!decode_exact(lines[1], raw.data(), raw.size()) || raw[0] != 'E' || raw[1] != 'd') {
    return error{"public key is not an Ed25519 minisign key"};
  }
  minisign_public_key key;
  std::copy(raw.begin() + 2, raw.begin() + 10, key.id.begin());
  std::copy(raw.begin() + 10, raw.end(), key.key.begin());
  return key;
}

result<minisign_public_key> parse_public_key_setting(std::string_view base64) {
  if (!sodium_ready()) return error{"libsodium could not start"};
  // Decoded base64 is always shorter than its text, so a buffer of the text's size is enough. The
  // "\r\n" argument lets line breaks be skipped.
  std::string file(base64.size(), '\0');
  std::size_t written = 0;
  if (base64.empty() ||
      sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), base64.data(),
                        base64.size(), "\r\n", &written, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return error{"update public key setting is not base64"};
  }
  file.resize(written);
  return parse_public_key_file(file);
}

result<minisign_signature> parse_signature(std::string_view text) {
  if (!sodium_ready()) return error{"libsodium could not start"};
  auto lines = split_lines(text);
  if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) ||
      !lines[2].starts_with(trusted_prefix)) {
    return error{"signature is not a minisign signature file"};
  }
  // Two algorithm bytes, an 8-byte key id and the 64-byte signature. "ED" marks a signature over
  // the BLAKE2b digest, and "Ed" one over the raw file.
  std::array<std::uint8_t, 2 + 8 + 64> raw{};
  if (!decode_exact(lines[1], raw.data(), raw.size())) {
    return error{"signature line is not valid"};
  }
  if (raw[0] == 'E' && raw[1] == 'd') {
    return error{"legacy (not prehashed) signatures are refused"};
  }
  if (raw[0] != 'E' || raw[1] != 'D') {
    return error{"unknown signature algorithm"};
  }
  minisign_signature signature;
  std::copy(raw.begin() + 2, raw.begin() + 10, signature.id.begin());
  std::copy(raw.begin() + 10, raw.end(), signature.signature.begin());
  // The fourth line holds a second 64-byte signature over this comment, which verify_signature
  // checks.
  signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  if (!decode_exact(lines[3], signature.global_signature.data(), signature.global_signature.size())) {
    return error{"trusted comment signature is not valid"};
  }
  return signature;
}

result<file_digest> digest_file(const std::filesystem::path& file) {
#ifdef _WIN32
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> input(::_wfopen(file.c_str(), L"rb"), &std::fclose);
#else
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> input(std::fopen(file.c_str(), "rb"), &std::fclose);
#endif
  if (!input) return error{"cannot read " + file.filename().string()};
  // One pass in large blocks straight into the hash; stdio's own buffer would only add a copy.
  std::setvbuf(input.get(), nullptr, _IONBF, 0);
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fileno(input.get()), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  blake2b_512 hash;
  std::vector<std::uint8_t> block(1 << 20);
  while (auto got = std::fread(block.data(), 1, block.size(), input.get())) hash.update(block.data(), got);
  // fread returns 0 both at end of file and on error, so ferror tells the two apart after the
  // loop.
  if (std::ferror(input.get())) return error{"cannot read " + file.filename().string()};
  return hash.finish();
}

result<void> verify_signature(const minisign_public_key& key, const minisign_signature& signature,
                              const file_digest& digest) {
  if (!sodium_ready()) return error{"libsodium could not start"};
  // Comparing ids first gives a clear message for a file signed with another key, before any
  // cryptographic check.
  if (signature.id != key.id) {
    return error{"signed with another key (" + key_id_hex(signature.id) + ")"};
  }
  if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(),
                                  key.key.data()) != 0) {
    return error{"signature does not match the file"};
  }
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  // The second signature covers the file signature followed by the comment text, which binds the
  // comment to this signature; both checks must pass.
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(),
                                  key.key.data()) != 0) {
    return error{"trusted comment signature does not match"};
  }
  return {};
}

}  // namespace tapquarry::update
