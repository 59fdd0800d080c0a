#pragma once
// The update itself, step by step and without threads: find a newer release, then download it into
// a private folder, verify it, unpack it beside the installed versions and switch `current`.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "../result.hpp"
#include "http_fetch.hpp"
#include "install_tree.hpp"
#include "release_manifest.hpp"

namespace tapquarry::update {

struct update_settings {
  std::string manifest_url;
  std::string public_key;  // the build setting: base64 of the minisign public key file
  std::string running_version;
};

// nullopt when the server has no release newer than the running version.
result<std::optional<release>> find_update(const update_settings& settings);

enum class install_step { download, unpack, switch_current };

struct install_hooks {
  download_progress progress;
  // Test seam: called part-way through each step (after the first bytes, file or link).
  std::function<void(install_step)> during;
};

result<void> install_update(const update_settings& settings, const release& offered,
                            const install_tree& tree, const install_hooks& hooks = {});

}  // namespace tapquarry::update
