#include "update_flow.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

#include "archive_unpack.hpp"
#include "version_text.hpp"

namespace tapquarry::update {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view download_dir_prefix = "tapquarry-download-";
constexpr std::string_view download_dir_pattern = "XXXXXX";  // what mkdtemp fills in

fs::path temp_base() {
  std::error_code ec;
  auto base = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : base;
}

// A folder that only this user can enter, removed with everything in it.
class private_temp_dir {
 public:
  static result<private_temp_dir> create() {
    std::string pattern =
        (temp_base() / (std::string(download_dir_prefix) + std::string(download_dir_pattern))).string();
    if (!::mkdtemp(pattern.data())) return error{"cannot create a private download folder"};
    return private_temp_dir(pattern);  // mkdtemp makes it 0700
  }
  private_temp_dir(private_temp_dir&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
  ~private_temp_dir() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  const fs::path& path() const { return m_path; }

 private:
  explicit private_temp_dir(fs::path path) : m_path(std::move(path)) {}
  fs::path m_path;
};

// The archive's local name: the address's last segment when it is a plain file name.
std::string local_file_name(const std::string& url) {
  auto name = release_file_name(url);
  bool plain = !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
  return plain ? name : "release.tar.gz";
}

}  // namespace

std::string newest_version(const update_settings& settings, const install_tree& tree) {
  auto installed = tree.installed_version();
  return compare_versions(installed, settings.running_version) > 0 ? installed : settings.running_version;
}

result<std::optional<release>> find_update(const update_settings& settings, const std::string& newest,
                                           const std::function<bool()>& cancelled) {
  auto answer = fetch_text(settings.manifest_url, {.loopback_http = settings.loopback_http, .cancelled = cancelled});
  if (!answer) return answer.failure();
  if (answer.value().status == 204) return std::optional<release>();
  if (answer.value().status != 200) {
    return error{"release manifest answered HTTP " + std::to_string(answer.value().status)};
  }
  auto offered = parse_release_manifest(answer.value().body);
  if (!offered) return offered.failure();
  if (compare_versions(offered.value().version, settings.running_version) <= 0 ||
      compare_versions(offered.value().version, newest) < 0) {
    return std::optional<release>();
  }
  return std::optional<release>(std::move(offered.value()));
}

result<void> check_program(const fs::path& program) {
  struct stat info {};
  if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return error{"the release has no " + program.filename().string()};
  }
  if ((info.st_mode & S_IXUSR) == 0) return error{"the release's " + program.filename().string() + " is not executable"};
  int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  std::array<char, 4> head{};
  bool read = fd >= 0 && ::read(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
  if (fd >= 0) ::close(fd);
  bool elf = read && std::memcmp(head.data(), "\x7f" "ELF", 4) == 0;
  bool script = read && head[0] == '#' && head[1] == '!';
  if (!elf && !script) return error{"the release's " + program.filename().string() + " is not a program"};
  return {};
}

void remove_stale_download_dirs() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(temp_base(), ec)) {
    struct stat info {};
    auto name = entry.path().filename().string();
    // Exactly the names mkdtemp made: another program's "tapquarry-download-something" is not ours.
    bool ours = name.size() == download_dir_prefix.size() + download_dir_pattern.size() &&
                name.starts_with(download_dir_prefix);
    if (!ours || ::lstat(entry.path().c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
      continue;
    }
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

result<void> install_update(const update_settings& settings, const release& offered,
                            const install_tree& tree, const install_hooks& hooks) {
  auto key = parse_public_key_setting(settings.public_key);
  if (!key) return error{"no update key is configured in this build"};
  auto newest = newest_version(settings, tree);
  if (offered.version == tree.installed_version() && compare_versions(offered.version, settings.running_version) > 0) {
    return {};  // installed already: a restart starts it
  }
  const fetch_policy policy{.loopback_http = settings.loopback_http, .cancelled = hooks.cancelled};
  if (!is_allowed_update_address(offered.url, policy.loopback_http)) {
    return error{"release address must be https: " + offered.url};
  }

  auto temp = private_temp_dir::create();
  if (!temp) return temp.failure();
  auto archive = temp.value().path() / local_file_name(offered.url);
  download_progress progress = hooks.progress;
  bool told = false;
  progress.chunk = [&](std::uint64_t bytes) {
    if (hooks.progress.chunk) hooks.progress.chunk(bytes);
    if (!told && hooks.during) hooks.during(install_step::download);
    told = true;
  };
  if (auto fetched = fetch_file(offered.url, archive, policy, progress); !fetched) return fetched;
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
  if (auto program = check_program(staging.value() / executable_name); !program) {
    drop_staging();
    return error{"update refused: " + program.failure().message};
  }
  if (auto committed = tree.commit(staging.value(), offered.version); !committed) {
    drop_staging();
    return committed;
  }
  return tree.set_pending(offered.version, [&] {
    if (hooks.during) hooks.during(install_step::switch_current);
  });
}

}  // namespace tapquarry::update
