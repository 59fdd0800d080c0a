/*
 * Turns PNG bytes, held in memory or read from a file, into an owned HICON of a requested square
 * size. Any failure gives a null handle.
 */
#include "icon_image.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "wide_text.hpp"

namespace tapquarry::platform::win32 {

icon_handle icon_from_png(std::span<const unsigned char> png, int size) {
  static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Only data that starts with the 8-byte PNG signature reaches Windows. Shorter or different data
  // gives a null handle.
  if (png.size() < sizeof signature || !std::equal(std::begin(signature), std::end(signature), png.begin())) {
    return icon_handle();
  }
  // Icon resources may hold PNG images; Windows scales them to the size asked for.
  auto* bytes = const_cast<PBYTE>(png.data());
  return icon_handle(::CreateIconFromResourceEx(bytes, static_cast<DWORD>(png.size()), TRUE, 0x00030000, size,
                                                size, LR_DEFAULTCOLOR));
}

icon_handle icon_from_png_file(const std::string& path, int size) {
  // The UTF-8 path is widened so that non-ASCII names open. The whole file is then read into
  // memory.
  std::ifstream file(std::filesystem::path(widen(path)), std::ios::binary);
  if (!file) return icon_handle();
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return icon_from_png(bytes, size);
}

}  // namespace tapquarry::platform::win32
