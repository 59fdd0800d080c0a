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
#include "release_check.hpp"
#include "release_manifest.hpp"
#include "update_settings.hpp"

namespace tapquarry::update {

// The newer of the running version and the installed one (an update installed but not yet
// restarted into): releases are compared with it, so an older signed release cannot switch back.
std::string newest_version(const update_settings& settings, const install_tree& tree);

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

// A tree's program must be a regular executable file (ELF or a script), not a link.
result<void> check_program(const std::filesystem::path& program);

}  // namespace tapquarry::update
