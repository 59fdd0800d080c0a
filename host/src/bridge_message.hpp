#pragma once
// The page's bridge calls arrive through the relay as JSON text:
// {"token": "...", "command": "...", "args": {...}, "frame": {"top": true, "url": "..."}}.
// Replies go back as JSON text: {"ok": true, "result": ...} or {"ok": false, "error": "..."}.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "caller_policy.hpp"
#include "result.hpp"

namespace tapquarry {

struct bridge_message {
  std::string token;
  std::string command;
  nlohmann::json args;  // always an object
  caller_frame frame;   // a missing or malformed frame counts as a foreign one
};

result<bridge_message> parse_bridge_message(std::string_view text);

std::string bridge_reply_ok(const nlohmann::json& value);
std::string bridge_reply_error(std::string_view message);

}  // namespace tapquarry
