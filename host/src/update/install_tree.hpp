#pragma once
// The per-user install made by `make install`:
//   <prefix>/lib/tapquarry/<version>/tapquarry   one tree per version
//   <prefix>/lib/tapquarry/current -> <version>  switched atomically
//   <prefix>/bin/tapquarry                       the launcher, starts current/tapquarry
// A new version is unpacked into a hidden staging folder beside the trees, renamed into place and
// then made current, so that an interruption at any point leaves `current` on a complete tree.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "../result.hpp"

namespace tapquarry::update {

inline constexpr const char* executable_name = "tapquarry";
inline constexpr const char* current_link_name = "current";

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

  // A fresh private staging folder inside the root (same file system, so the rename is atomic).
  result<std::filesystem::path> make_staging_dir() const;
  // Renames a complete staging folder to <root>/<version>.
  result<void> commit(const std::filesystem::path& staging, const std::string& version) const;
  // Points `current` at <version> with one rename; `before_rename` is a test seam.
  result<void> switch_current(const std::string& version,
                              const std::function<void()>& before_rename = {}) const;
  // Removes every version tree but the current one and leftovers of interrupted installs.
  void prune_all_but_current() const;

 private:
  std::filesystem::path m_root;
};

}  // namespace tapquarry::update
