#pragma once
// The release manifest the server publishes for the desktop host, and the checks that bind a
// downloaded archive to it.
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "../result.hpp"
#include "minisign.hpp"

namespace tapquarry::update {

// This build's manifest entry: the system and processor, and the installer kind tried first.
struct release_platform {
  std::string_view key;
  std::string_view kind;
};
inline constexpr release_platform linux_platform{"linux-x86_64", "tar"};
inline constexpr release_platform windows_platform{"windows-x86_64", "nsis"};
#ifdef _WIN32
inline constexpr release_platform this_platform = windows_platform;
#else
inline constexpr release_platform this_platform = linux_platform;
#endif

struct release {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;  // the minisign signature file as text
  nlohmann::json manifest;
};

// The platform's entry ("<key>-<kind>" first, then "<key>", then a top-level url and signature).
result<release> parse_release_manifest(std::string_view text, const release_platform& platform = this_platform);

// The last path segment of the address: the name the signature's trusted comment must carry.
std::string release_file_name(std::string_view url);

// The trusted comment names the version and the file ("version:1.6.33 file:tapquarry-….tar.gz"),
// so that a validly signed older archive cannot be offered as a newer one.
std::string release_trusted_comment(std::string_view version, std::string_view file_name);

// Everything that must hold before an archive is unpacked: newer than both the running and the
// installed version, the signature by `key`, and the trusted comment naming this release's version
// and file.
result<void> verify_release(const minisign_public_key& key, const release& release,
                            const std::filesystem::path& archive, std::string_view newest_version);

}  // namespace tapquarry::update
