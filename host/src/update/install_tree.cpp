#include "install_tree.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tapquarry::update {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view staging_prefix = ".staging-";
constexpr std::string_view next_link_prefix = ".current-";

result<void> sync_dir(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return error{"cannot open " + dir.string()};
  int synced = ::fsync(fd);
  ::close(fd);
  if (synced != 0) return error{"cannot flush " + dir.string()};
  return {};
}

}  // namespace

result<install_tree> install_tree::locate(const fs::path& executable, const std::string& running_version) {
  std::error_code ec;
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

std::string install_tree::current_version() const {
  std::error_code ec;
  auto target = fs::read_symlink(m_root / current_link_name, ec);
  return ec ? std::string() : target.filename().string();
}

result<fs::path> install_tree::make_staging_dir() const {
  std::string pattern = (m_root / (std::string(staging_prefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return error{std::string("cannot create a staging folder: ") + std::strerror(errno)};
  return fs::path(pattern);
}

result<void> install_tree::commit(const fs::path& staging, const std::string& version) const {
  auto target = version_dir(version);
  std::error_code ec;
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
  auto next = m_root / (std::string(next_link_prefix) + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove(next, ec);
  if (::symlink(version.c_str(), next.c_str()) != 0) {
    return error{std::string("cannot create the new link: ") + std::strerror(errno)};
  }
  if (before_rename) before_rename();
  if (::rename(next.c_str(), (m_root / current_link_name).c_str()) != 0) {
    return error{std::string("cannot switch to the new version: ") + std::strerror(errno)};
  }
  return sync_dir(m_root);
}

void install_tree::prune_all_but_current() const {
  auto current = current_version();
  if (current.empty()) return;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(m_root, ec)) {
    auto name = entry.path().filename().string();
    if (name == current || name == current_link_name) continue;
    bool leftover = name.starts_with(staging_prefix) || name.starts_with(next_link_prefix);
    bool version_tree = entry.is_directory(ec) && !entry.is_symlink(ec) &&
                        fs::exists(entry.path() / executable_name, ec);
    if (leftover || version_tree) fs::remove_all(entry.path(), ec);
  }
}

}  // namespace tapquarry::update
