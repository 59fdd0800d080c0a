/*
 * Creates and clears download folders on POSIX systems under the temporary folder. mkdtemp makes
 * each folder, and a directory scan removes the ones left behind.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "download_dir.hpp"

namespace tapquarry::update {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view prefix = "tapquarry-download-";
constexpr std::string_view pattern = "XXXXXX";  // what mkdtemp fills in

fs::path temp_base() {
  std::error_code ec;
  auto base = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : base;
}

}  // namespace

bool is_download_dir_name(const std::string& name) {
  return name.size() == prefix.size() + pattern.size() && name.starts_with(prefix);
}

result<private_download_dir> private_download_dir::create() {
  std::string path = (temp_base() / (std::string(prefix) + std::string(pattern))).string();
  // mkdtemp replaces the trailing XXXXXX inside the string, so path then holds the created
  // folder's name.
  if (!::mkdtemp(path.data())) return error{"cannot create a private download folder"};
  return private_download_dir(path);  // mkdtemp makes it 0700
}

void remove_stale_download_dirs() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(temp_base(), ec)) {
    struct stat info {};
    if (!is_download_dir_name(entry.path().filename().string()) || ::lstat(entry.path().c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
      continue;
    }
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

}  // namespace tapquarry::update
