/*
 * String rules for the WebView2 layer. They map private-origin addresses to content paths, wrap
 * scripts so they run only in the top frame of private pages, and translate relay messages to and
 * from the bridge handler's form.
 */
#include "web_view_rules.hpp"

#include <nlohmann/json.hpp>

namespace tapquarry::platform::win32 {

std::optional<std::string> private_request_path(std::string_view uri, std::string_view private_origin) {
  // The origin ends with the "/" that starts the path.
  if (private_origin.empty() || uri.substr(0, private_origin.size()) != private_origin) return std::nullopt;
  // Keeps the origin's trailing "/" as the start of the path. For example, the origin followed by
  // "assets/a.js?v=2" gives "/assets/a.js".
  auto path = uri.substr(private_origin.size() - 1);
  path = path.substr(0, path.find_first_of("?#"));
  return std::string(path);
}

std::string top_frame_only(std::string_view script, std::string_view private_origin) {
  // Dumped as JSON so that quotes and backslashes in the origin form a valid script string
  // literal.
  const auto origin = nlohmann::json(std::string(private_origin)).dump();
  return "if (window === window.top && String(document.URL).startsWith(" + origin + ")) {\n" +
         std::string(script) + "\n}\n";
}

std::optional<relayed_call> read_relayed_call(std::string_view text, std::string_view source_uri) {
  // Parsing without exceptions: malformed text gives a discarded value, which fails the object
  // check.
  auto call = nlohmann::json::parse(text, nullptr, false);
  if (!call.is_object()) return std::nullopt;
  auto id = call.find("reply_to");
  if (id == call.end() || !id->is_number_integer()) return std::nullopt;
  relayed_call relayed;
  relayed.reply_to = id->get<long long>();
  call.erase("reply_to");
  // Replaces any frame field the page sent with the one WebView2 reported.
  call["frame"] = {{"top", true}, {"url", std::string(source_uri)}};
  relayed.message = call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return relayed;
}

std::string relay_reply(long long reply_to, std::string_view reply_json) {
  // The reply JSON travels as a string value, so the relay gets it back unparsed.
  return nlohmann::json{{"reply_to", reply_to}, {"reply", std::string(reply_json)}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tapquarry::platform::win32
