// Feeds arbitrary page messages to the bridge parser, the caller check, the reply writer and the
// address and navigation rules.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge_message.hpp"
#include "caller_policy.hpp"
#include "link_policy.hpp"
#include "navigation_policy.hpp"

// Every routine gets the same bytes whether or not they parse, so the address and navigation rules
// also see text that is not a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // A failed parse still carries a failure message, which goes to the error reply, so the reply
  // writer also sees text the parser produced.
  auto parsed = tapquarry::parse_bridge_message(text);
  (void)tapquarry::is_openable_uri(text);
  (void)tapquarry::decide_navigation(tapquarry::navigation_kind::main_frame_document, text);
  (void)tapquarry::decide_navigation(tapquarry::navigation_kind::frame_navigation, text);
  if (parsed) {
    (void)tapquarry::check_caller(parsed.value().frame, parsed.value().token, "0123456789abcdef0123456789abcdef");
    // The is_string check keeps get<std::string>() from being reached with a value of another
    // type.
    if (auto url = parsed.value().args.find("url"); url != parsed.value().args.end() && url->is_string()) {
      (void)tapquarry::is_openable_uri(url->get<std::string>());
    }
    (void)tapquarry::bridge_reply_ok(parsed.value().args);
    (void)tapquarry::bridge_reply_error(parsed.value().command);
  } else {
    (void)tapquarry::bridge_reply_error(parsed.failure().message);
  }
  // Results are discarded; only crashes or sanitizer reports inside the called routines count as
  // findings.
  return 0;
}
