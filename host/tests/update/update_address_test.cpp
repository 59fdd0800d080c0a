// The address rule as each download backend applies it (libcurl's parser on Linux, WinHTTP's on
// Windows): both builds run this table.
#include <gtest/gtest.h>

#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

#include "update/http_fetch.hpp"

namespace tapquarry::update {
namespace {

// Wine's WinHTTP cannot read a bracketed IPv6 host (it refuses the address, which is safe);
// Windows' own can.
bool parser_reads_ipv6_literals() {
#ifdef _WIN32
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
#else
  return true;
#endif
}

TEST(update_address_test, plain_http_only_to_a_loopback_literal_and_only_when_allowed) {
  struct address_case {
    const char* url;
    bool with_loopback_http;
    bool without;
  };
  const address_case cases[] = {
      {"https://updates.example/api/version/deskapp-latest", true, true},
      {"http://127.0.0.1:8787/download/x.tar.gz", true, false},
      {"http://127.1.2.3/x", true, false},
      {"http://localhost:8787/x", true, false},
      {"http://[::1]:8787/x", true, false},
      {"http://127.evil.example/x", false, false},
      {"http://127.0.0.1.evil.example/x", false, false},
      {"http://127.0.0.1@evil.example/x", false, false},
      {"http://128.0.0.1/x", false, false},
      {"http://127.0.0.256/x", false, false},
      {"http://updates.example/x", false, false},
      {"ftp://127.0.0.1/x", false, false},
      {"file:///etc/passwd", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    if (std::string_view(c.url).find('[') != std::string_view::npos && !parser_reads_ipv6_literals()) continue;
    EXPECT_EQ(is_allowed_update_address(c.url, true), c.with_loopback_http);
    EXPECT_EQ(is_allowed_update_address(c.url, false), c.without);
  }
}

}  // namespace
}  // namespace tapquarry::update
