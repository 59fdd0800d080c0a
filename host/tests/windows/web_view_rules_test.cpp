/*
 * Tests the web view rules. It checks which request URIs belong to the private origin and what
 * path each maps to. It checks how a call relayed from the page is rebuilt with the frame the web
 * view reported. It checks how a reply is wrapped with its id.
 */
#include "web_view_rules.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bridge_message.hpp"

namespace tapquarry::platform::win32 {
namespace {

using nlohmann::json;
constexpr std::string_view origin = "tapquarry://app/";

TEST(web_view_rules, request_paths_of_the_private_origin) {
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"tapquarry://app/", "/"},
      {"tapquarry://app/assets/index.js", "/assets/index.js"},
      {"tapquarry://app/assets/index.js?v=3#top", "/assets/index.js"},
      {"tapquarry://app/notes/caf%C3%A9%20menu.txt", "/notes/caf%C3%A9%20menu.txt"},
      {"tapquarry://app", std::nullopt},
      {"tapquarry://application/index.html", std::nullopt},
      {"tapquarry://other/index.html", std::nullopt},
      {"https://app/index.html", std::nullopt},
  };
  // The query and fragment are cut off and percent escapes are kept. The origin without its final
  // slash, a longer host, or another scheme gives no path.
  for (const auto& c : cases) {
    EXPECT_EQ(private_request_path(c.uri, origin), c.path) << c.uri;
  }
}

TEST(web_view_rules, relayed_call_carries_what_the_web_view_reported) {
  // The page claims to be another frame on another origin; the web view said otherwise.
  const auto text = R"({"token":"t1","command":"get_app_version","args":{"a":1},"reply_to":7,
                        "frame":{"top":false,"url":"https://evil.example/"}})";
  // The frame the page sent is discarded: top becomes true and url becomes the given origin.
  // reply_to is taken out of the forwarded message.
  auto call = read_relayed_call(text, "tapquarry://app/");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->reply_to, 7);
  auto message = parse_bridge_message(call->message);
  ASSERT_TRUE(message);
  EXPECT_EQ(message.value().command, "get_app_version");
  EXPECT_EQ(message.value().token, "t1");
  EXPECT_EQ(message.value().args, json({{"a", 1}}));
  EXPECT_TRUE(message.value().frame.top);
  EXPECT_EQ(message.value().frame.url, "tapquarry://app/");
  EXPECT_EQ(json::parse(call->message).count("reply_to"), 0u);
}

TEST(web_view_rules, relayed_calls_without_a_reply_id_are_dropped) {
  // reply_to must be an integer, so the string "7" and the number 1.5 are refused. So is anything
  // that is not a JSON object.
  for (const char* text : {"", "[]", "not json", R"({"command":"x"})", R"({"command":"x","reply_to":"7"})",
                           R"({"command":"x","reply_to":1.5})"}) {
    EXPECT_FALSE(read_relayed_call(text, "tapquarry://app/")) << text;
  }
}

TEST(web_view_rules, reply_goes_back_as_text_with_its_id) {
  // The inner reply stays a JSON string field and is not nested as an object.
  auto reply = json::parse(relay_reply(7, R"({"ok":true,"result":"1.6.32"})"));
  EXPECT_EQ(reply["reply_to"], 7);
  EXPECT_EQ(reply["reply"], R"({"ok":true,"result":"1.6.32"})");
}

}  // namespace
}  // namespace tapquarry::platform::win32
