/*
 * Turns the relay's JSON text into a bridge_message, failing on the first missing or mistyped
 * field, and builds the compact JSON reply texts. Only the frame is optional: when it is absent or
 * malformed, the message keeps a default caller_frame.
 */
#include "bridge_message.hpp"

namespace tapquarry {

namespace {
constexpr std::size_t max_command_length = 128;
}

result<bridge_message> parse_bridge_message(std::string_view text) {
  // With exceptions turned off, bad JSON gives a discarded value instead of throwing, and the next
  // check turns that into an error.
  auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) {
    return error{"bridge message is not a JSON object"};
  }
  bridge_message message;

  auto token = document.find("token");
  if (token == document.end() || !token->is_string()) {
    return error{"bridge message has no token"};
  }
  message.token = token->get<std::string>();

  auto command = document.find("command");
  if (command == document.end() || !command->is_string()) {
    return error{"bridge message has no command name"};
  }
  message.command = command->get<std::string>();
  // A command name must be 1 to 128 characters long, so a 129-character name is refused before any
  // lookup.
  if (message.command.empty() || message.command.size() > max_command_length) {
    return error{"bridge message has an invalid command name"};
  }

  auto args = document.find("args");
  if (args == document.end() || args->is_null()) {
    message.args = nlohmann::json::object();
  } else if (args->is_object()) {
    message.args = std::move(*args);
  } else {
    return error{"bridge arguments must be an object"};
  }

  auto frame = document.find("frame");
  // A frame that lacks either field keeps top false and an empty url, and check_caller then
  // refuses it as a foreign frame.
  if (frame != document.end() && frame->is_object()) {
    auto top = frame->find("top");
    auto url = frame->find("url");
    if (top != frame->end() && top->is_boolean() && url != frame->end() && url->is_string()) {
      message.frame = {.top = top->get<bool>(), .url = url->get<std::string>()};
    }
  }
  return message;
}

std::string bridge_reply_ok(const nlohmann::json& value) {
  // The replace handler turns invalid UTF-8 in a result into replacement characters instead of
  // letting dump throw.
  return nlohmann::json{{"ok", true}, {"result", value}}.dump(-1, ' ', false,
                                                              nlohmann::json::error_handler_t::replace);
}

std::string bridge_reply_error(std::string_view message) {
  return nlohmann::json{{"ok", false}, {"error", std::string(message)}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tapquarry
