#pragma once
// The per-user install made by `make install`:
//   <prefix>/lib/tapquarry/<version>/tapquarry   one tree per version
//   <prefix>/lib/tapquarry/current -> <version>  the version that last showed its window
//   <prefix>/lib/tapquarry/pending -> <version>  an installed update that has not yet done so
//   <prefix>/lib/tapquarry/pending-started       the pending version was started once
//   <prefix>/bin/tapquarry                       the launcher (scripts/launcher.sh)
// A new version is unpacked into a hidden staging folder beside the trees, renamed into place and
// then made pending; links change by one rename each, so an interruption at any point leaves
// `current` on a complete tree. The launcher starts a pending version once; when it never reaches
// its window the next launch starts `current` again. A pending version that shows its window
// becomes current.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "../result.hpp"

namespace tapquarry::update {

inline constexpr const char* executable_name = "tapquarry";
inline constexpr const char* current_link_name = "current";
inline constexpr const char* pending_link_name = "pending";
inline constexpr const char* pending_started_name = "pending-started";

class install_tree {
 public:
  // The tree this executable runs from; an error says why this copy cannot update itself (a build
  // tree, an unwritable system location).
  static result<install_tree> locate(const std::filesystem::path& executable,
                                     const std::string& running_version);

  explicit install_tree(std::filesystem::path root) : m_root(std::move(root)) {}

  const std::filesystem::path& root() const { return m_root; }
  std::filesystem::path version_dir(const std::string& version) const { return m_root / version; }
  // The version `current` points to, empty when the link is missing.
  std::string current_version() const;
  // The version `pending` points to, empty when no update waits for its first window.
  std::string pending_version() const;
  // The newer of current and pending: what the next launch starts.
  std::string installed_version() const;

  // A fresh private staging folder inside the root (same file system, so the rename is atomic).
  result<std::filesystem::path> make_staging_dir() const;
  // Renames a complete staging folder to <root>/<version>.
  result<void> commit(const std::filesystem::path& staging, const std::string& version) const;
  // Points `current` at <version> with one rename; `before_rename` is a test seam.
  result<void> switch_current(const std::string& version,
                              const std::function<void()>& before_rename = {}) const;
  // Points `pending` at <version> (not yet started); `before_rename` is a test seam.
  result<void> set_pending(const std::string& version, const std::function<void()>& before_rename = {}) const;
  // The pending version is being started (by the launcher, or by the restart after an install).
  void mark_pending_started() const;
  // <version> has shown its window: when it is pending it becomes current.
  result<void> promote(const std::string& version) const;
  // Removes every version tree but current and pending, and leftovers of interrupted installs.
  void prune_unused() const;

 private:
  std::filesystem::path m_root;
};

}  // namespace tapquarry::update
