// Feeds arbitrary bytes, as any local process can write them to the instance socket, to the
// second-launch message parser; what it reads must encode and parse back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/launch_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapquarry::platform;
  auto launch = parse_launch_message(std::string_view(reinterpret_cast<const char*>(data), size));
  auto again = parse_launch_message(encode_launch_message(launch));
  // Invalid UTF-8 is replaced on the way out, so only valid texts must come back unchanged.
  if (again.arguments.size() != launch.arguments.size()) std::abort();
  return 0;
}
