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

inline constexpr std::string_view platform_key = "linux-x86_64";

struct release {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;
  std::string signature;  // the minisign signature file as text
  nlohmann::json manifest;
};

// This platform's entry ("linux-x86_64-tar" first, then "linux-x86_64", then a top-level url and
// signature).
result<release> parse_release_manifest(std::string_view text);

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
