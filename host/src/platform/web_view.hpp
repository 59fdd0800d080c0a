#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tapquarry::platform {

// What the private origin serves for one request path.
struct served_content {
  // Shared with the host's cache of decoded files: answering a request copies nothing.
  // Null or a view of bytes the pointer keeps alive.
  std::shared_ptr<const std::string_view> body;
  std::string content_type;
};
using content_source = std::function<std::optional<served_content>(std::string_view path)>;

// Answers one bridge call with JSON reply text.
using bridge_reply = std::function<void(std::string reply_json)>;
// One bridge call: the message text as sent by the bridge relay.
using bridge_handler = std::function<void(std::string_view message, bridge_reply reply)>;

class web_view {
 public:
  virtual ~web_view() = default;
  // Runs script in the top frame's page; failures are ignored.
  virtual void evaluate_script(std::string_view script) = 0;
  // The same in one of the host's own script worlds, which page code cannot reach.
  virtual void evaluate_script_in_world(std::string_view world, std::string_view script) = 0;
  virtual void open_devtools() = 0;
  virtual void load_uri(std::string_view uri) = 0;
};

}  // namespace tapquarry::platform
