/*
 * Maintains the versioned install under <prefix>/lib/tapquarry on POSIX systems. locate checks
 * that the running executable sits in that layout. An update then goes through make_staging_dir,
 * commit and set_pending, and, once the new version shows its window, promote. Every link change
 * creates a symlink under a temporary name and renames it over the old one, followed by an fsync
 * of the root so the rename survives a crash. prune_unused deletes trees and temporary names that
 * neither link points at.
 */
#include "install_tree.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "version_text.hpp"

namespace tapquarry::update {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view staging_prefix = ".staging-";
constexpr std::string_view next_link_prefix = ".current-";
constexpr std::string_view next_pending_prefix = ".pending-";

// Points `name` at `version` through a fresh link renamed over it.
result<void> replace_link(const fs::path& root, std::string_view temp_prefix, const char* name,
                          const std::string& version, const std::function<void()>& before_rename) {
  // The name carries the process id, so two processes never build their temporary links under the
  // same name. A link left by an earlier process with this id is removed first.
  auto next = root / (std::string(temp_prefix) + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove(next, ec);
  // The target is the bare version name, so the link resolves relative to the root.
  if (::symlink(version.c_str(), next.c_str()) != 0) {
    return error{std::string("cannot create the new link: ") + std::strerror(errno)};
  }
  if (before_rename) before_rename();
  // rename replaces the existing link in one step, so readers see either the old target or the new
  // one.
  if (::rename(next.c_str(), (root / name).c_str()) != 0) {
    return error{std::string("cannot switch to the new version: ") + std::strerror(errno)};
  }
  return {};
}

std::string link_target(const fs::path& link) {
  std::error_code ec;
  auto target = fs::read_symlink(link, ec);
  return ec ? std::string() : target.filename().string();
}

result<void> sync_dir(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return error{"cannot open " + dir.string()};
  // A directory fsync makes the renames inside it durable.
  int synced = ::fsync(fd);
  ::close(fd);
  if (synced != 0) return error{"cannot flush " + dir.string()};
  return {};
}

}  // namespace

result<install_tree> install_tree::locate(const fs::path& executable, const std::string& running_version) {
  std::error_code ec;
  // canonical resolves links, so a start through current or pending still yields the real version
  // folder here.
  auto real = fs::canonical(executable, ec);
  if (ec) return error{"cannot tell where this copy runs from"};
  auto version_dir = real.parent_path();
  auto root = version_dir.parent_path();
  const std::string not_installed = "this copy was not installed with make install (" +
                                    version_dir.string() + "); download the release instead";
  if (real.filename() != executable_name || version_dir.filename() != running_version ||
      root.filename() != "tapquarry" || root.parent_path().filename() != "lib" ||
      !fs::is_symlink(root / current_link_name, ec)) {
    return error{not_installed};
  }
  if (::access(root.c_str(), W_OK) != 0) {
    return error{"the install folder " + root.string() + " is not writable; download the release instead"};
  }
  return install_tree(root);
}

std::string install_tree::current_version() const { return link_target(m_root / current_link_name); }

std::string install_tree::pending_version() const { return link_target(m_root / pending_link_name); }

std::string install_tree::installed_version() const {
  auto current = current_version();
  auto pending = pending_version();
  // On a tie, or whenever pending does not rank above current, the result is current.
  return compare_versions(pending, current) > 0 ? pending : current;
}

result<fs::path> install_tree::make_staging_dir() const {
  std::string pattern = (m_root / (std::string(staging_prefix) + "XXXXXX")).string();
  // mkdtemp creates the folder with mode 0700; commit widens it to 0755 before it becomes a
  // version tree.
  if (!::mkdtemp(pattern.data())) return error{std::string("cannot create a staging folder: ") + std::strerror(errno)};
  return fs::path(pattern);
}

result<void> install_tree::commit(const fs::path& staging, const std::string& version) const {
  auto target = version_dir(version);
  std::error_code ec;
  // Refused so that the running tree is never deleted below. Any other existing tree of this name
  // is removed first.
  if (version == current_version()) return error{"version " + version + " is the current one"};
  // A tree of this version that is not current is a leftover of an earlier, unfinished switch.
  fs::remove_all(target, ec);
  if (ec) return error{"cannot replace " + target.string() + ": " + ec.message()};
  if (::chmod(staging.c_str(), 0755) != 0 || ::rename(staging.c_str(), target.c_str()) != 0) {
    return error{std::string("cannot move the new version into place: ") + std::strerror(errno)};
  }
  return sync_dir(m_root);
}

result<void> install_tree::switch_current(const std::string& version,
                                          const std::function<void()>& before_rename) const {
  if (auto switched = replace_link(m_root, next_link_prefix, current_link_name, version, before_rename); !switched) {
    return switched;
  }
  return sync_dir(m_root);
}

result<void> install_tree::set_pending(const std::string& version,
                                       const std::function<void()>& before_rename) const {
  // A marker left by an earlier pending version would make the launcher skip this one.
  std::error_code ec;
  // fs::remove reports no error when the marker is absent, so ec is set only by a real failure.
  fs::remove(m_root / pending_started_name, ec);
  if (ec) return error{"cannot reset " + std::string(pending_started_name) + ": " + ec.message()};
  if (auto set = replace_link(m_root, next_pending_prefix, pending_link_name, version, before_rename); !set) {
    return set;
  }
  return sync_dir(m_root);
}

void install_tree::mark_pending_started() const {
  // O_NOFOLLOW refuses to create the file through a link at that name. Failures to create the file
  // or flush the root are both ignored.
  int fd = ::open((m_root / pending_started_name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd >= 0) ::close(fd);
  (void)sync_dir(m_root);
}

result<void> install_tree::promote(const std::string& version) const {
  // Only the pending version is promoted; for any other version this is a successful no-op.
  if (pending_version() != version) return {};
  // current moves first, so an interruption before the removals leaves pending and current naming
  // the same tree.
  if (auto switched = switch_current(version); !switched) return switched;
  std::error_code ec;
  fs::remove(m_root / pending_link_name, ec);
  fs::remove(m_root / pending_started_name, ec);
  return sync_dir(m_root);
}

void install_tree::prune_unused() const {
  auto current = current_version();
  // With no known current link, nothing is removed, so a missing link never leads to deleting
  // every tree.
  if (current.empty()) return;
  auto pending = pending_version();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(m_root, ec)) {
    auto name = entry.path().filename().string();
    if (name == current || name == pending || name == current_link_name || name == pending_link_name) continue;
    bool leftover = name.starts_with(staging_prefix) || name.starts_with(next_link_prefix) ||
                    name.starts_with(next_pending_prefix);
    bool version_tree = entry.is_directory(ec) && !entry.is_symlink(ec) &&
                        fs::exists(entry.path() / executable_name, ec);
    // Example: with current at 1.3.0 and pending empty, a 1.2.0 tree holding the executable and a
    // .staging-ab12cd folder are removed. The pending-started file matches neither test and stays.
    if (leftover || version_tree) fs::remove_all(entry.path(), ec);
  }
}

}  // namespace tapquarry::update
