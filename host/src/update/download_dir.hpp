#pragma once
// The private folder a download goes into: in the user's temporary folder, named
// "tapquarry-download-" and six random characters, open to this user alone. It is removed with
// everything in it when the object goes, unless kept (an installer that runs from it).
#include <filesystem>
#include <system_error>
#include <utility>

#include "../result.hpp"

namespace tapquarry::update {

class private_download_dir {
 public:
  static result<private_download_dir> create();
  private_download_dir(private_download_dir&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
  private_download_dir& operator=(private_download_dir&&) = delete;
  ~private_download_dir() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }

  const std::filesystem::path& path() const { return m_path; }
  // Leaves the folder in place; the next start removes it (remove_stale_download_dirs).
  void keep() { m_path.clear(); }

 private:
  explicit private_download_dir(std::filesystem::path path) : m_path(std::move(path)) {}
  std::filesystem::path m_path;
};

// Download folders left by a host that was killed or quit mid-download, or by an installer that ran
// from one. Only the one running host of this user may call it (another one could be downloading).
void remove_stale_download_dirs();

// Exactly the names create() makes: another program's "tapquarry-download-something" is not ours.
bool is_download_dir_name(const std::string& name);

}  // namespace tapquarry::update
