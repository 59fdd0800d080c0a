/*
 * Unpacks a tar archive, gzipped or not, into a folder with libarchive, checking each header
 * before anything is written. An entry's path is split by tree_components and must not pass
 * through a symbolic link made earlier from the same archive. The entry then becomes a folder, a
 * file streamed by write_file under one shared byte budget, or a link whose target
 * link_stays_inside accepts. The callback fires once after the first file is complete, and all
 * unpacked folders are fsynced last.
 */
#include "archive_unpack.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tapquarry::update {

namespace {

namespace fs = std::filesystem;

using archive_ptr = std::unique_ptr<archive, int (*)(archive*)>;

struct fd_closer {
  int fd;
  ~fd_closer() {
    if (fd >= 0) ::close(fd);
  }
};

// The entry's path as plain components below the tree: "./" prefixes and empty parts dropped;
// absolute paths, ".." and backslashes refused.
result<std::vector<std::string>> tree_components(std::string_view path) {
  if (path.empty() || path.front() == '/') return error{"archive entry has an absolute path"};
  if (path.find('\\') != std::string_view::npos) return error{"archive entry has a backslash"};
  std::vector<std::string> parts;
  // Splitting example: "./bin//tool" yields {"bin", "tool"}, "a/../b" is refused, and "./" yields
  // an empty list that the caller skips.
  while (!path.empty()) {
    auto slash = path.find('/');
    auto part = path.substr(0, slash);
    if (part == "..") return error{"archive entry leaves the tree"};
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// Rebuilds the first count components with "/": for {"bin", "tool"} and count 1 it gives "bin",
// the form stored in the links set.
std::string joined(const std::vector<std::string>& parts, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += (i ? "/" : "") + parts[i];
  return out;
}

// A symbolic link stays inside the tree when its target is relative and never names "..": a target
// that climbs could pass through another link of the archive and leave the tree from there.
bool link_stays_inside(std::string_view target) {
  if (target.empty() || target.front() == '/' || target.find('\\') != std::string_view::npos) return false;
  while (!target.empty()) {
    auto slash = target.find('/');
    // "lib/x" and "./x" pass; "../x" and "a/../b" fail at their ".." component.
    if (target.substr(0, slash) == "..") return false;
    if (slash == std::string_view::npos) break;
    target.remove_prefix(slash + 1);
  }
  return true;
}

// Reads errno when called, so it must come right after the failing system call.
result<void> fail_errno(const std::string& what) { return error{what + ": " + std::strerror(errno)}; }

result<void> write_file(archive* input, const fs::path& file, mode_t mode, std::uint64_t& budget) {
  // O_EXCL and O_NOFOLLOW make a second entry with the same path, or a link already at that path,
  // fail rather than being overwritten or followed.
  fd_closer out{::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode)};
  if (out.fd < 0) return fail_errno("cannot create " + file.filename().string());
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    int status = archive_read_data_block(input, &block, &size, &offset);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) return error{std::string("archive is damaged: ") + archive_error_string(input)};
    // The budget is shared by all files, so it bounds the total data unpacked, not each file.
    if (size > budget) return error{"archive is larger than allowed"};
    budget -= size;
    // Each block carries its own offset; seeking there leaves holes for sparse entries instead of
    // writing zeros.
    if (::lseek(out.fd, offset, SEEK_SET) < 0) return fail_errno("cannot write " + file.filename().string());
    for (auto* at = static_cast<const char*>(block); size > 0;) {
      auto wrote = ::write(out.fd, at, size);
      if (wrote < 0) return fail_errno("cannot write " + file.filename().string());
      at += wrote;
      size -= static_cast<size_t>(wrote);
    }
  }
  if (::fsync(out.fd) != 0) return fail_errno("cannot flush " + file.filename().string());
  return {};
}

result<void> sync_directories(const fs::path& root) {
  std::vector<fs::path> dirs{root};
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Links to folders are skipped, so only real folders inside the tree are fsynced.
    if (it->is_directory(ec) && !it->is_symlink(ec)) dirs.push_back(it->path());
  }
  if (ec) return error{"cannot list the unpacked tree: " + ec.message()};
  for (const auto& dir : dirs) {
    fd_closer fd{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (fd.fd < 0 || ::fsync(fd.fd) != 0) return fail_errno("cannot flush a folder");
  }
  return {};
}

}  // namespace

result<void> unpack_archive(const fs::path& archive_file, const fs::path& into, const unpack_limits& limits,
                            const std::function<void()>& after_first_file) {
  archive_ptr input(archive_read_new(), &archive_read_free);
  archive_read_support_filter_gzip(input.get());
  archive_read_support_filter_none(input.get());
  archive_read_support_format_tar(input.get());
  if (archive_read_open_filename(input.get(), archive_file.c_str(), 1 << 16) != ARCHIVE_OK) {
    return error{std::string("archive cannot be read: ") + archive_error_string(input.get())};
  }

  std::set<std::string> links;  // nothing may be written through a link the archive made
  std::uint64_t budget = limits.total_bytes;
  std::uint64_t entries = 0;
  bool wrote_a_file = false;
  archive_entry* entry = nullptr;
  for (;;) {
    int status = archive_read_next_header(input.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) {
      return error{std::string("archive is damaged: ") + archive_error_string(input.get())};
    }
    // Skipped root entries count too, so with the default of 20000 the 20001st header fails.
    if (++entries > limits.entries) return error{"archive has too many entries"};
    const char* name = archive_entry_pathname(entry);
    auto parts = tree_components(name ? name : "");
    if (!parts) return parts.failure();
    const auto& path = parts.value();
    if (path.empty()) continue;  // the tree's own root, "./"
    // Every prefix, including the full path, is checked, so an entry named like an earlier link,
    // or placed under one, is refused.
    for (std::size_t depth = 1; depth <= path.size(); ++depth) {
      if (links.contains(joined(path, depth))) return error{"archive entry goes through a link"};
    }
    if (archive_entry_hardlink(entry) != nullptr) return error{"archive contains a hard link"};

    fs::path target = into;
    for (const auto& part : path) target /= part;
    std::error_code ec;
    // Parents are made on demand, since an archive need not list folders before their contents.
    fs::create_directories(target.parent_path(), ec);
    if (ec) return error{"cannot create a folder: " + ec.message()};

    switch (archive_entry_filetype(entry)) {
      case AE_IFDIR:
        // EEXIST is accepted because an earlier entry may already have created this folder as a
        // parent.
        if (::mkdir(target.c_str(), 0755) != 0 && errno != EEXIST) return fail_errno("cannot create a folder");
        break;
      case AE_IFREG: {
        // Only the execute bits decide the mode: 0750 becomes 0755 and 0640 becomes 0644; the
        // umask still applies at creation.
        mode_t mode = (archive_entry_perm(entry) & 0111) ? 0755 : 0644;
        if (auto wrote = write_file(input.get(), target, mode, budget); !wrote) return wrote;
        if (!wrote_a_file && after_first_file) after_first_file();
        wrote_a_file = true;
        break;
      }
      case AE_IFLNK: {
        const char* to = archive_entry_symlink(entry);
        if (!to || !link_stays_inside(to)) return error{"archive link leaves the tree"};
        if (::symlink(to, target.c_str()) != 0) return fail_errno("cannot create a link");
        // Recorded once the link exists, so that later entries cannot be written through it.
        links.insert(joined(path, path.size()));
        break;
      }
      default:
        return error{"archive contains a device, pipe or socket"};
    }
  }
  return sync_directories(into);
}

}  // namespace tapquarry::update
