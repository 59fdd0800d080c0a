#include "update_flow.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "archive_unpack.hpp"
#include "version_text.hpp"

namespace tapquarry::update {

namespace {

namespace fs = std::filesystem;

// A folder that only this user can enter, removed with everything in it.
class private_temp_dir {
 public:
  static result<private_temp_dir> create() {
    std::error_code ec;
    auto base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "tapquarry-update-XXXXXX").string();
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

result<std::optional<release>> find_update(const update_settings& settings) {
  auto answer = fetch_text(settings.manifest_url);
  if (!answer) return answer.failure();
  if (answer.value().status == 204) return std::optional<release>();
  if (answer.value().status != 200) {
    return error{"release manifest answered HTTP " + std::to_string(answer.value().status)};
  }
  auto offered = parse_release_manifest(answer.value().body);
  if (!offered) return offered.failure();
  if (compare_versions(offered.value().version, settings.running_version) <= 0) {
    return std::optional<release>();
  }
  return std::optional<release>(std::move(offered.value()));
}

result<void> install_update(const update_settings& settings, const release& offered,
                            const install_tree& tree, const install_hooks& hooks) {
  auto key = parse_public_key_setting(settings.public_key);
  if (!key) return error{"no update key is configured in this build"};
  if (!is_allowed_update_address(offered.url)) return error{"release address must be https: " + offered.url};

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
  if (auto fetched = fetch_file(offered.url, archive, progress); !fetched) return fetched;
  if (hooks.progress.finished) hooks.progress.finished();

  // Nothing of the archive is looked at before its signature and version binding hold.
  if (auto verified = verify_release(key.value(), offered, archive, settings.running_version); !verified) {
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
  std::error_code ec;
  if (!fs::is_regular_file(staging.value() / executable_name, ec)) {
    drop_staging();
    return error{"update refused: the archive has no " + std::string(executable_name)};
  }
  if (auto committed = tree.commit(staging.value(), offered.version); !committed) {
    drop_staging();
    return committed;
  }
  return tree.switch_current(offered.version, [&] {
    if (hooks.during) hooks.during(install_step::switch_current);
  });
}

}  // namespace tapquarry::update
