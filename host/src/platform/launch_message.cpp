/*
 * Converts a second_launch to and from JSON text for the single-instance socket: encoding always
 * yields text, and parsing accepts any input.
 */
#include "launch_message.hpp"

#include <nlohmann/json.hpp>

namespace tapquarry::platform {

std::string encode_launch_message(const second_launch& launch) {
  nlohmann::json message{{"arguments", launch.arguments}, {"working_directory", launch.working_directory}};
  // Compact output. With error_handler_t::replace, invalid UTF-8 in an argument or in the
  // directory becomes U+FFFD instead of throwing.
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

second_launch parse_launch_message(std::string_view text) {
  second_launch launch;
  // Parses without exceptions. Malformed text yields a discarded value, which is not an object, so
  // an empty launch comes back.
  auto message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return launch;
  if (auto found = message.find("arguments"); found != message.end() && found->is_array()) {
    for (const auto& argument : *found) {
      // Elements that are not strings are skipped; the remaining arguments keep their order.
      if (argument.is_string()) launch.arguments.push_back(argument.get<std::string>());
    }
  }
  if (auto found = message.find("working_directory"); found != message.end() && found->is_string()) {
    launch.working_directory = found->get<std::string>();
  }
  return launch;
}

}  // namespace tapquarry::platform
