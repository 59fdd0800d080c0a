/*
 * Tests parse_bridge_message and the two reply builders. A message must be a single JSON object
 * with nothing after it, a string token, and a non-empty string command that is not too long; args
 * may be an object, or absent or null, which both become {}. Arrays, strings, numbers or objects
 * in the wrong field are refused with a failure message. bridge_reply_ok and bridge_reply_error
 * wrap a result or an error text in an object with an "ok" flag, and the reply must stay parseable
 * JSON even when the result contains bytes that are not valid UTF-8.
 */
#include "bridge_message.hpp"

#include <gtest/gtest.h>

namespace tapquarry {
namespace {

// command and args are read only when ok is true; refused cases leave them empty.
struct parse_case {
  const char* name;
  const char* text;
  bool ok;
  const char* command;  // when ok
  const char* args;     // when ok, as JSON
};

class bridge_message_parse : public ::testing::TestWithParam<parse_case> {};

TEST_P(bridge_message_parse, accepts_or_refuses) {
  const auto& c = GetParam();
  auto parsed = parse_bridge_message(c.text);
  // The failure message is printed only when parsing failed, which helps to see why an accepted
  // case was refused.
  ASSERT_EQ(parsed.ok(), c.ok) << (parsed.ok() ? "" : parsed.failure().message);
  if (c.ok) {
    EXPECT_EQ(parsed.value().command, c.command);
    EXPECT_EQ(parsed.value().token, "t0k");
    EXPECT_EQ(parsed.value().args, nlohmann::json::parse(c.args));
  }
}

// The lambda names each instance after its name field, so failures read "cases/args_null" rather
// than an index.
INSTANTIATE_TEST_SUITE_P(
    cases, bridge_message_parse,
    ::testing::Values(
        parse_case{"with_args", R"({"token":"t0k","command":"update_tray_status","args":{"status":"⛏ Mining: Active"}})", true, "update_tray_status", R"({"status":"⛏ Mining: Active"})"},
        parse_case{"args_missing", R"({"token":"t0k","command":"window_ready"})", true, "window_ready", "{}"},
        parse_case{"args_null", R"({"token":"t0k","command":"window_ready","args":null})", true, "window_ready", "{}"},
        parse_case{"args_array", R"({"token":"t0k","command":"x","args":[1]})", false, "", ""},
        parse_case{"args_text", R"({"token":"t0k","command":"x","args":"s"})", false, "", ""},
        parse_case{"no_token", R"({"command":"window_ready"})", false, "", ""},
        parse_case{"token_number", R"({"token":5,"command":"window_ready"})", false, "", ""},
        parse_case{"no_command", R"({"token":"t0k"})", false, "", ""},
        parse_case{"empty_command", R"({"token":"t0k","command":""})", false, "", ""},
        parse_case{"command_object", R"({"token":"t0k","command":{}})", false, "", ""},
        parse_case{"not_object", R"(["window_ready"])", false, "", ""},
        parse_case{"not_json", R"({"token":"t0k","command":)", false, "", ""},
        parse_case{"empty", "", false, "", ""},
        parse_case{"trailing_garbage", R"({"token":"t0k","command":"a"} x)", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(bridge_message_parse, refuses_an_overlong_command_name) {
  // A 129-character command must be refused; the test does not pin the exact limit below that.
  std::string text = R"({"token":"t0k","command":")" + std::string(129, 'a') + R"("})";
  EXPECT_FALSE(parse_bridge_message(text).ok());
}

TEST(bridge_reply, carries_result_or_error) {
  EXPECT_EQ(nlohmann::json::parse(bridge_reply_ok("1.6.32")),
            (nlohmann::json{{"ok", true}, {"result", "1.6.32"}}));
  EXPECT_EQ(nlohmann::json::parse(bridge_reply_ok(nullptr)),
            (nlohmann::json{{"ok", true}, {"result", nullptr}}));
  EXPECT_EQ(nlohmann::json::parse(bridge_reply_error("unknown command: x")),
            (nlohmann::json{{"ok", false}, {"error", "unknown command: x"}}));
}

TEST(bridge_reply, survives_invalid_utf8_in_a_result) {
  // The bytes 0xFF 0xFE are not valid UTF-8; the test requires only that the reply is still
  // accepted as JSON, not any particular text.
  auto reply = bridge_reply_ok(std::string("\xff\xfe"));
  EXPECT_TRUE(nlohmann::json::accept(reply));
}

}  // namespace
}  // namespace tapquarry
