/*
 * Carries out one update without threads. After confirming the key and the version order, it
 * downloads the archive into a private folder and verifies it against the release. It then unpacks
 * the archive into a staging folder of the install tree, checks its program, commits it as a
 * version folder and marks that version pending. Each failing step returns an error, and the steps
 * after staging remove the staging folder when they fail. The hooks report progress, cancellation
 * and the step reached.
 */
#include "update_flow.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>

#include "archive_unpack.hpp"
#include "download_dir.hpp"
#include "version_text.hpp"

namespace tapquarry::update {

namespace fs = std::filesystem;

std::string newest_version(const update_settings& settings, const install_tree& tree) {
  auto installed = tree.installed_version();
  // Versions compare numerically part by part: installed 1.7.0 and running 1.6.9 give 1.7.0.
  return compare_versions(installed, settings.running_version) > 0 ? installed : settings.running_version;
}

result<void> check_program(const fs::path& program) {
  struct stat info {};
  // lstat does not follow links, so a symbolic link in place of the program is refused as not a
  // regular file.
  if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return error{"the release has no " + program.filename().string()};
  }
  if ((info.st_mode & S_IXUSR) == 0) return error{"the release's " + program.filename().string() + " is not executable"};
  int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  std::array<char, 4> head{};
  // A file shorter than four bytes fails this read and is refused as not a program.
  bool read = fd >= 0 && ::read(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
  if (fd >= 0) ::close(fd);
  bool elf = read && std::memcmp(head.data(), "\x7f" "ELF", 4) == 0;
  bool script = read && head[0] == '#' && head[1] == '!';
  if (!elf && !script) return error{"the release's " + program.filename().string() + " is not a program"};
  return {};
}

result<void> install_update(const update_settings& settings, const release& offered,
                            const install_tree& tree, const install_hooks& hooks) {
  auto key = parse_public_key_setting(settings.public_key);
  if (!key) return error{"no update key is configured in this build"};
  auto newest = newest_version(settings, tree);
  // The early return needs the installed version to be newer than the running one. In that case
  // nothing is downloaded.
  if (offered.version == tree.installed_version() && compare_versions(offered.version, settings.running_version) > 0) {
    return {};  // installed already: a restart starts it
  }
  const fetch_policy policy{.loopback_http = settings.loopback_http, .cancelled = hooks.cancelled};
  // The address is checked before any download folder is created.
  if (!is_allowed_update_address(offered.url, policy.loopback_http)) {
    return error{"release address must be https: " + offered.url};
  }

  auto temp = private_download_dir::create();
  if (!temp) return temp.failure();
  auto archive = temp.value().path() / download_file_name(offered.url, "release.tar.gz");
  download_progress progress = hooks.progress;
  bool told = false;
  // The copy keeps started and finished from the hooks and replaces chunk. The new chunk forwards
  // every chunk, but calls `during` with download only once, at the first chunk.
  progress.chunk = [&](std::uint64_t bytes) {
    if (hooks.progress.chunk) hooks.progress.chunk(bytes);
    if (!told && hooks.during) hooks.during(install_step::download);
    told = true;
  };
  if (auto fetched = fetch_file(offered.url, archive, policy, progress); !fetched) return fetched;
  // finished is reported only after a successful fetch.
  if (hooks.progress.finished) hooks.progress.finished();

  // Nothing of the archive is looked at before its signature and version binding hold.
  if (auto verified = verify_release(key.value(), offered, archive, newest); !verified) {
    return error{"update refused: " + verified.failure().message};
  }

  auto staging = tree.make_staging_dir();
  if (!staging) return staging.failure();
  auto drop_staging = [&] {
    std::error_code ec;
    fs::remove_all(staging.value(), ec);
  };
  auto unpacked = unpack_archive(archive, staging.value(), {}, [&] {
    if (hooks.during) hooks.during(install_step::unpack);
  });
  if (!unpacked) {
    drop_staging();
    return error{"update refused: " + unpacked.failure().message};
  }
  // The program is checked while still in staging, before commit. A release without a usable
  // program therefore never becomes a version folder.
  if (auto program = check_program(staging.value() / executable_name); !program) {
    drop_staging();
    return error{"update refused: " + program.failure().message};
  }
  if (auto committed = tree.commit(staging.value(), offered.version); !committed) {
    drop_staging();
    return committed;
  }
  // Reached only after a successful commit. Its result is the result of the whole install.
  return tree.set_pending(offered.version, [&] {
    if (hooks.during) hooks.during(install_step::switch_current);
  });
}

}  // namespace tapquarry::update
