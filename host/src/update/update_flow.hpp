#pragma once
// The update itself, step by step and without threads: find a newer release, then download it into
// a private folder, verify it, unpack it beside the installed versions and make it pending.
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
  bool loopback_http = false;  // devnet builds: plain http to a loopback address
};

// The newer of the running version and the installed one (an update installed but not yet
// restarted into): releases are compared with it, so an older signed release cannot switch back.
std::string newest_version(const update_settings& settings, const install_tree& tree);

// nullopt when the server has no release newer than the running version, or only one older than
// `newest` (see newest_version). A release equal to `newest` is offered: it is installed already
// and only wants a restart.
result<std::optional<release>> find_update(const update_settings& settings, const std::string& newest,
                                           const std::function<bool()>& cancelled = {});

enum class install_step { download, unpack, switch_current };

struct install_hooks {
  download_progress progress;
  // Asked while downloading; true ends the download (the host is quitting).
  std::function<bool()> cancelled;
  // Test seam: called part-way through each step (after the first bytes, file or link).
  std::function<void(install_step)> during;
};

// Makes `offered` the pending version; nothing to do when it is installed already.
result<void> install_update(const update_settings& settings, const release& offered,
                            const install_tree& tree, const install_hooks& hooks = {});

// Download folders left by a host that was killed or quit mid-download. Only the one running host
// of this user may call it (another one could be downloading).
void remove_stale_download_dirs();

// A tree's program must be a regular executable file (ELF or a script), not a link.
result<void> check_program(const std::filesystem::path& program);

}  // namespace tapquarry::update
