/*
 * Creates and clears download folders on Windows under the user's temporary folder. create builds
 * a protected access list that names only the current user's SID. It then tries random names until
 * CreateDirectoryW succeeds with that list. remove_stale_download_dirs scans the same folder for
 * matching names and deletes them.
 */
#include <windows.h>
#include <bcrypt.h>
#include <sddl.h>

#include <memory>

#include "download_dir.hpp"

namespace tapquarry::update {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view prefix = "tapquarry-download-";
constexpr std::size_t random_length = 6;

// The user's own temporary folder (%TEMP%), which other users cannot enter anyway.
fs::path temp_base() {
  wchar_t base[MAX_PATH + 1];
  DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  // GetTempPathW returns the length without the terminator, or the size it would need when the
  // buffer is too small, so only 1 to MAX_PATH means success. An empty path makes create fail and
  // makes the scan do nothing.
  return length > 0 && length <= MAX_PATH ? fs::path(std::wstring(base, length)) : fs::path();
}

// "D:P(A;OICI;FA;;;<this user>)": full access for this user alone, nothing inherited from the parent.
std::wstring private_descriptor() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  std::unique_ptr<void, decltype(&::CloseHandle)> token_owner(token, &::CloseHandle);
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  // The earlier size-only call fails by design and reports the needed size. A size of 0 is
  // rejected below before the buffer is used.
  std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
  wchar_t* sid = nullptr;
  if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.get(), size, &size) ||
      !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &sid)) {
    return {};
  }
  std::wstring descriptor = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
  ::LocalFree(sid);
  return descriptor;
}

std::wstring random_suffix() {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[random_length];
  if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return {};
  std::wstring suffix;
  // There are 62 letters, so each random byte picks letters[byte % 62]: byte 200 gives 200 % 62 =
  // 14, the letter 'o'.
  for (auto byte : bytes) suffix += static_cast<wchar_t>(letters[byte % (sizeof letters - 1)]);
  return suffix;
}

bool is_plain_directory(const fs::path& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool is_download_dir_name(const std::string& name) {
  return name.size() == prefix.size() + random_length && name.starts_with(prefix);
}

result<private_download_dir> private_download_dir::create() {
  auto base = temp_base();
  auto descriptor_text = private_descriptor();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (base.empty() || descriptor_text.empty() ||
      !::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor_text.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    return error{"cannot create a private download folder"};
  }
  std::unique_ptr<void, decltype(&::LocalFree)> descriptor_owner(descriptor, &::LocalFree);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  // Only a name collision earns another try, up to 16. Any other failure, or a failure to get
  // random bytes, ends the attempts.
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto suffix = random_suffix();
    if (suffix.empty()) break;
    auto path = base / (std::wstring(prefix.begin(), prefix.end()) + suffix);
    if (::CreateDirectoryW(path.c_str(), &attributes)) return private_download_dir(path);
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return error{"cannot create a private download folder"};
}

void remove_stale_download_dirs() {
  auto base = temp_base();
  if (base.empty()) return;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    if (!is_download_dir_name(entry.path().filename().string()) || !is_plain_directory(entry.path())) continue;
    // An installer still running from it keeps its file; the next start tries again.
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

}  // namespace tapquarry::update
