// Feeds arbitrary text to the SDK's hex reader (keys, signatures and roots arrive as hex from the
// page and the network): it decodes or refuses, and what it decodes encodes back to the same digits.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hex.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto bytes = quill::hex_decode(text);
  if (bytes) {
    std::string lower(text);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (quill::hex_encode(quill::byte_view(bytes->data(), bytes->size())) != lower) std::abort();
  }
  auto key = quill::hex_decode_fixed<32>(text);
  if (key.has_value() != (bytes.has_value() && bytes->size() == 32)) std::abort();
  return 0;
}
