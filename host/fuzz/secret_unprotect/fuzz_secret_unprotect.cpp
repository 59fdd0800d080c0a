// Feeds arbitrary page text to secret.unprotect's reader: whatever the page sends, unprotecting
// fails cleanly or yields a text that protects and unprotects to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include <unistd.h>

#include "secret/secret_box.hpp"

namespace {

std::filesystem::path key_folder() {
  return std::filesystem::temp_directory_path() / ("tapquarry-fuzz-" + std::to_string(getpid()));
}

const tapquarry::secret::SecretBox& box() {
  static std::optional<tapquarry::secret::SecretBox> opened = [] {
    std::atexit([] { std::filesystem::remove_all(key_folder()); });
    auto made = tapquarry::secret::SecretBox::open(key_folder() / "secret.key");
    if (!made) std::abort();
    return std::optional(std::move(made.value()));
  }();
  return *opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto plain = box().unprotect(text);
  if (plain) {
    auto sealed = box().protect(plain.value());
    if (!sealed || box().unprotect(sealed.value()).value() != plain.value()) std::abort();
  }
  return 0;
}
