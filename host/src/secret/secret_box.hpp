#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "secret/result.hpp"

namespace tapquarry::secret {

// Protects short texts (the mining secret key) at rest with a per-user key: 32 random bytes in a
// file only its owner may read, and XSalsa20-Poly1305 (libsodium secretbox) with a random nonce.
// A protected text reads "tqs1:" followed by base64 of nonce and sealed box.
class SecretBox {
public:
    static constexpr std::size_t key_size = 32;

    // Reads the key file, creating it (and its folders, mode 0700) when it does not exist yet.
    // A key file of the wrong size, or open to group or others, is refused and left untouched.
    static Result<SecretBox> open(const std::filesystem::path& key_file);

    Result<std::string> protect(std::string_view plain) const;
    Result<std::string> unprotect(std::string_view text) const;

    SecretBox(SecretBox&& other) noexcept;
    SecretBox& operator=(SecretBox&& other) noexcept;
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;
    ~SecretBox();

private:
    explicit SecretBox(const std::array<unsigned char, key_size>& key);

    std::array<unsigned char, key_size> key_{};
};

// The key file's usual place: <data home>/<app identifier>/secret.key, where the data home is
// $XDG_DATA_HOME when absolute, else ~/.local/share.
Result<std::filesystem::path> default_key_file(std::string_view app_identifier);

// The same for the APP_IDENTIFIER build setting.
Result<std::filesystem::path> default_key_file();

}  // namespace tapquarry::secret
