// Feeds arbitrary page messages to the bridge parser and the reply writer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = tapquarry::parse_bridge_message(text);
  if (parsed) {
    (void)tapquarry::bridge_reply_ok(parsed.value().args);
    (void)tapquarry::bridge_reply_error(parsed.value().command);
  } else {
    (void)tapquarry::bridge_reply_error(parsed.failure().message);
  }
  return 0;
}
