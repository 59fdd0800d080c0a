/*
 * Seals and opens secret text with the current user's Windows data protection. protect passes the
 * plain text and the application identifier, as entropy, to CryptProtectData, base64-encodes the
 * sealed blob and puts "dpapi1:" in front. unprotect reverses this: it checks the prefix and the
 * base64 shape, decodes, and calls CryptUnprotectData with the same entropy. Output that DPAPI
 * allocates is held in local_blob, which frees it on every return path.
 */
#include "dpapi_secret_service.hpp"

#include <windows.h>
#include <dpapi.h>
#include <wincrypt.h>

#include <vector>

#include "wide_text.hpp"

namespace tapquarry::platform::win32 {

namespace {

// Frees what DPAPI allocates, wiping plain text first.
struct local_blob {
  DATA_BLOB blob{};
  // Set only for unprotected output, so plain text is zeroed before it is released. The sealed
  // blob from protect is freed without wiping.
  bool secret = false;
  ~local_blob() {
    if (!blob.pbData) return;
    if (secret) ::SecureZeroMemory(blob.pbData, blob.cbData);
    ::LocalFree(blob.pbData);
  }
};

DATA_BLOB view_of(std::string_view bytes) {
  DATA_BLOB blob{};
  blob.cbData = static_cast<DWORD>(bytes.size());
  // DATA_BLOB holds a non-const pointer. The views built here are only passed as input blobs.
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  return blob;
}

std::string to_base64(const DATA_BLOB& blob) {
  DWORD length = 0;
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  // The first call asks for the buffer size, which counts a terminating null. The second call
  // writes the text and sets length to the characters without that null, so the resize drops the
  // extra byte. An empty result stands for failure.
  if (!::CryptBinaryToStringA(blob.pbData, blob.cbData, flags, nullptr, &length)) return {};
  std::string text(length, '\0');
  if (!::CryptBinaryToStringA(blob.pbData, blob.cbData, flags, text.data(), &length)) return {};
  text.resize(length);
  return text;
}

bool is_base64(std::string_view text) {
  // Rejects empty data and lengths that are not a multiple of four before any decoding. For
  // example, a bare "dpapi1:" or one followed by 7 characters fails here. '=' is accepted only in
  // the last two places.
  if (text.empty() || text.size() % 4 != 0) return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const bool padding = c == '=' && at + 2 >= text.size();
    if (!padding && !std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/') return false;
  }
  return true;
}

class dpapi_secret_service final : public secret_service {
 public:
  explicit dpapi_secret_service(const std::string& app_identifier) : m_entropy(app_identifier) {}

  result<std::string> protect(std::string_view plain_text) override {
    auto plain = view_of(plain_text);
    auto entropy = view_of(m_entropy);
    local_blob sealed;
    if (!::CryptProtectData(&plain, L"Tapquarry mining key", &entropy, nullptr, nullptr,
                            CRYPTPROTECT_UI_FORBIDDEN, &sealed.blob)) {
      return error{last_error_text("secret protection failed")};
    }
    auto text = to_base64(sealed.blob);
    if (text.empty()) return error{"secret protection failed: could not encode the protected data"};
    return std::string(dpapi_prefix) + text;
  }

  result<std::string> unprotect(std::string_view protected_text) override {
    if (protected_text.substr(0, dpapi_prefix.size()) != dpapi_prefix) {
      return error{"not a protected text: no \"dpapi1:\" prefix"};
    }
    const auto encoded = protected_text.substr(dpapi_prefix.size());
    if (!is_base64(encoded)) return error{"not a protected text: the data is not base64"};
    DWORD size = 0;
    const auto length = static_cast<DWORD>(encoded.size());
    if (!::CryptStringToBinaryA(encoded.data(), length, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr)) {
      return error{"not a protected text: the data is not base64"};
    }
    std::vector<BYTE> bytes(size);
    if (!::CryptStringToBinaryA(encoded.data(), length, CRYPT_STRING_BASE64, bytes.data(), &size, nullptr, nullptr)) {
      return error{"not a protected text: the data is not base64"};
    }
    DATA_BLOB sealed{size, bytes.data()};
    auto entropy = view_of(m_entropy);
    local_blob plain;
    plain.secret = true;
    // Needs the same entropy as protect, so text sealed under another application identifier fails
    // here.
    if (!::CryptUnprotectData(&sealed, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                              &plain.blob)) {
      return error{last_error_text("the protected text cannot be unprotected by this user")};
    }
    return std::string(reinterpret_cast<const char*>(plain.blob.pbData), plain.blob.cbData);
  }

 private:
  std::string m_entropy;
};

}  // namespace

std::unique_ptr<secret_service> make_dpapi_secret_service(const std::string& app_identifier) {
  return std::make_unique<dpapi_secret_service>(app_identifier);
}

}  // namespace tapquarry::platform::win32
