/*
 * Seals and opens short texts with libsodium secretbox under a key read from the key file.
 * protect() draws a random nonce, seals the text after it and base64-encodes the result behind the
 * "tqs1:" prefix. unprotect() checks the prefix and version, decodes, and opens the box. Buffers
 * holding plain bytes are wiped when freed, and SecretBox wipes its key on destruction and on
 * move.
 */
#include "secret/secret_box.hpp"

#include <cstdlib>
#include <vector>

#include <sodium.h>

#include "secret/key_file.hpp"

namespace tapquarry::secret {
namespace fs = std::filesystem;
namespace {

// Every version shares this stem, so text that starts with it but names another number is an
// unknown version rather than malformed.
constexpr std::string_view format_prefix = "tqs";
constexpr std::string_view current_prefix = "tqs1:";
constexpr std::size_t nonce_size = crypto_secretbox_NONCEBYTES;
constexpr std::size_t mac_size = crypto_secretbox_MACBYTES;
static_assert(SecretBox::key_size == crypto_secretbox_KEYBYTES);

// Plain text passes through these; wipe them before the memory goes back.
struct WipedBuffer {
    std::vector<unsigned char> bytes;
    explicit WipedBuffer(std::size_t size) : bytes(size) {}
    ~WipedBuffer() { sodium_memzero(bytes.data(), bytes.size()); }
};

Error malformed(const std::string& why) { return {ErrorCode::malformed, "not a protected text: " + why}; }

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

SecretBox::SecretBox(const std::array<unsigned char, key_size>& key) : key_(key) {}

// The array is copied and the source zeroed, so only one object holds the key.
SecretBox::SecretBox(SecretBox&& other) noexcept : key_(other.key_) { sodium_memzero(other.key_.data(), other.key_.size()); }

SecretBox& SecretBox::operator=(SecretBox&& other) noexcept {
    if (this != &other) {
        key_ = other.key_;
        sodium_memzero(other.key_.data(), other.key_.size());
    }
    return *this;
}

SecretBox::~SecretBox() { sodium_memzero(key_.data(), key_.size()); }

Result<SecretBox> SecretBox::open(const fs::path& key_file) {
    // Initialised before the key file is touched, because creating a key draws random bytes.
    if (sodium_init() < 0) return Error{ErrorCode::crypto_unavailable, "libsodium could not be initialised"};
    auto key = load_or_create_key(key_file);
    if (!key) return key.error();
    return SecretBox(key.value().bytes);
}

Result<std::string> SecretBox::protect(std::string_view plain) const {
    // Layout is nonce, then MAC and cipher text as crypto_secretbox_easy writes them: a 32-byte
    // text gives 24 + 16 + 32 = 72 bytes.
    WipedBuffer sealed(nonce_size + mac_size + plain.size());
    randombytes_buf(sealed.bytes.data(), nonce_size);
    crypto_secretbox_easy(sealed.bytes.data() + nonce_size, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), sealed.bytes.data(), key_.data());

    // The encoded length includes a NUL: 72 bytes give 96 characters plus one, so the text first
    // grows to 5 + 97 and is then cut to 101.
    const std::size_t encoded_size = sodium_base64_ENCODED_LEN(sealed.bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string text(current_prefix);
    text.resize(current_prefix.size() + encoded_size);
    sodium_bin2base64(text.data() + current_prefix.size(), encoded_size, sealed.bytes.data(), sealed.bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the encoder's terminating NUL
    return text;
}

Result<std::string> SecretBox::unprotect(std::string_view text) const {
    const std::size_t colon = text.find(':');
    if (!text.starts_with(format_prefix) || colon == std::string_view::npos) return malformed("no \"tqs<version>:\" prefix");
    const std::string_view version = text.substr(format_prefix.size(), colon - format_prefix.size());
    if (!all_digits(version)) return malformed("no \"tqs<version>:\" prefix");
    // For "tqs2:…" the version "2" is all digits but the prefix differs, giving unknown_version;
    // "tqs:" and "tqsx:" fail all_digits and are malformed.
    if (text.substr(0, colon + 1) != current_prefix) {
        return Error{ErrorCode::unknown_version, "protected text has format version " + std::string(version) +
                                                     "; this build reads version 1 only"};
    }

    const std::string_view encoded = text.substr(colon + 1);
    // Decoding yields at most three bytes per four characters; the extra three let unpadded
    // trailing characters fit. For example, 96 characters get a 75-byte buffer.
    WipedBuffer sealed(encoded.size() / 4 * 3 + 3);
    std::size_t sealed_size = 0;
    if (sodium_base642bin(sealed.bytes.data(), sealed.bytes.size(), encoded.data(), encoded.size(), nullptr, &sealed_size,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return malformed("invalid base64");
    }
    if (sealed_size < nonce_size + mac_size) return malformed("too short");

    WipedBuffer plain(sealed_size - nonce_size - mac_size);
    // The first nonce_size bytes are the nonce and the rest is MAC plus cipher text; a different
    // key or any changed byte makes the open fail.
    if (crypto_secretbox_open_easy(plain.bytes.data(), sealed.bytes.data() + nonce_size, sealed_size - nonce_size,
                                   sealed.bytes.data(), key_.data()) != 0) {
        return Error{ErrorCode::not_authentic,
                     "protected text failed authentication: it was altered, or protected with another key file"};
    }
    return std::string(plain.bytes.begin(), plain.bytes.end());
}

Result<fs::path> default_key_file(std::string_view app_identifier) {
    // Rejects identifiers that would not name exactly one folder below the data home: empty, ".",
    // "..", or containing a slash or NUL.
    if (app_identifier.empty() || app_identifier == "." || app_identifier == ".." ||
        app_identifier.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
        return Error{ErrorCode::no_data_directory, "invalid application identifier \"" + std::string(app_identifier) + "\""};
    }
    fs::path data_home;
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
        data_home = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && fs::path(home).is_absolute()) {
        data_home = fs::path(home) / ".local" / "share";
    } else {
        return Error{ErrorCode::no_data_directory, "neither XDG_DATA_HOME nor HOME names an absolute folder"};
    }
    // With XDG_DATA_HOME unset and HOME=/h, this yields /h/.local/share/<identifier>/secret.key.
    return data_home / std::string(app_identifier) / "secret.key";
}

Result<fs::path> default_key_file() { return default_key_file(TAPQUARRY_APP_IDENTIFIER); }

}  // namespace tapquarry::secret
