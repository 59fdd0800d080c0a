/*
 * Covers three policy functions with tables: which addresses may be handed to the system opener,
 * which frames may call the host bridge, and which media permissions a page gets, along with the
 * log line describing that decision. Each row runs in a loop with its inputs streamed into the
 * failure message, so a failing row can be found.
 */
#include <gtest/gtest.h>

#include "caller_policy.hpp"
#include "link_policy.hpp"
#include "permission_policy.hpp"

namespace tapquarry {
namespace {

TEST(link_policy, opens_only_allowed_schemes) {
  struct {
    const char* uri;
    bool openable;
  } cases[] = {
      {"https://example.org/x", true},
      {"HTTPS://example.org/", true},
      {"http://127.0.0.1:8787/download/bv-wallet.apk", true},
      {"mailto:help@example.org", true},
      {"tel:+441234", true},
      {"market://details?id=net.brenvale.wallet", true},
      {"market://details?id=", false},
      {"market://details?id=a&b=c", false},
      {"market://search?q=x", false},
      {"ftp://example.org/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"tapquarry://app/", false},
      {"https:", false},
      {"//example.org", false},
      {"", false},
      {"https://example.org/\nx", false},
      {" https://example.org/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_openable_uri(c.uri), c.openable) << c.uri;
  }
}

TEST(link_policy, reads_the_scheme) {
  // The scheme comes back lower-cased; one that starts with a digit is not a scheme, so the result
  // is empty.
  EXPECT_EQ(uri_scheme("HTTPS://x"), "https");
  EXPECT_EQ(uri_scheme("svn+ssh://x"), "svn+ssh");
  EXPECT_EQ(uri_scheme("no scheme"), "");
  EXPECT_EQ(uri_scheme("1http://x"), "");
}

TEST(caller_policy, trusts_only_the_apps_top_frame_with_the_token) {
  struct {
    bool top;
    const char* uri;
    const char* token;
    caller_verdict verdict;
  } cases[] = {
      {true, "tapquarry://app/", "secret", caller_verdict::trusted},
      {true, "tapquarry://app/index.html#/mining", "secret", caller_verdict::trusted},
      {true, "tapquarry://app/", "secreT", caller_verdict::wrong_token},
      {true, "tapquarry://app/", "", caller_verdict::wrong_token},
      {true, "tapquarry://app/", "secret-and-more", caller_verdict::wrong_token},
      {false, "tapquarry://app/", "secret", caller_verdict::foreign_frame},
      {false, "http://127.0.0.1:8787/game/index.html", "secret", caller_verdict::foreign_frame},
      {true, "tapquarry://app.evil/", "secret", caller_verdict::foreign_frame},
      {true, "tapquarry://app", "secret", caller_verdict::foreign_frame},
      {true, "tapquarry://other/", "secret", caller_verdict::foreign_frame},
      {true, "https://evil.example/", "secret", caller_verdict::foreign_frame},
      {true, "http://127.0.0.1:8787/game/index.html", "wrong", caller_verdict::foreign_frame},
      {true, "about:blank", "secret", caller_verdict::foreign_frame},
      {true, "", "secret", caller_verdict::foreign_frame},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_caller({.top = c.top, .url = c.uri}, c.token, "secret"), c.verdict)
        << c.top << " " << c.uri << " " << c.token;
  }
}

TEST(caller_policy, tokens_are_fresh_hex) {
  // Two calls must differ, and each must be 32 lowercase hex characters.
  auto a = make_bridge_token();
  auto b = make_bridge_token();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}


TEST(permission_policy, grants_the_camera_only_to_our_page_and_logs_both) {
  struct {
    permission_kind kind;
    const char* page;
    bool allowed;
    const char* line;
  } cases[] = {
      {permission_kind::camera, "tapquarry://app/", true, "[deskapp] permission camera allowed for tapquarry://app/"},
      // The scanner asks for video only: the microphone is never granted, alone or with the camera.
      {permission_kind::camera_and_microphone, "tapquarry://app/#x", false,
       "[deskapp] permission camera+microphone denied for tapquarry://app/#x"},
      {permission_kind::microphone, "tapquarry://app/", false, "[deskapp] permission microphone denied for tapquarry://app/"},
      {permission_kind::camera, "http://127.0.0.1:8787/games/snake/index.html", false,
       "[deskapp] permission camera denied for http://127.0.0.1:8787/games/snake/index.html"},
      {permission_kind::camera, "tapquarry://appx/", false, nullptr},
      {permission_kind::screen_capture, "tapquarry://app/", false,
       "[deskapp] permission screen capture denied for tapquarry://app/"},
      {permission_kind::other, "tapquarry://app/", false, "[deskapp] permission other denied for tapquarry://app/"},
      {permission_kind::microphone, "", false, nullptr},
      {permission_kind::camera, "https://evil.example/\nforged", false,
       "[deskapp] permission camera denied for https://evil.example/?forged"},
  };
  for (const auto& c : cases) {
    auto decision = decide_permission(c.kind, c.page);
    EXPECT_EQ(decision.allowed, c.allowed) << c.page;
    if (c.line) {
      EXPECT_EQ(decision.log_line, c.line);
    }
  }
  // Even with "[deskapp]" after the newline, the log line stays on one line.
  EXPECT_EQ(decide_permission(permission_kind::camera, "https://x/\n[deskapp] fake").log_line.find('\n'),
            std::string::npos);
}

}  // namespace
}  // namespace tapquarry
