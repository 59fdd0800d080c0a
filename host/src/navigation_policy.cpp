#include "navigation_policy.hpp"

#include "caller_policy.hpp"
#include "link_policy.hpp"

namespace tapquarry {

namespace {

bool is_web_address(std::string_view uri) {
  auto scheme = uri_scheme(uri);
  return scheme == "http" || scheme == "https";
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// What a frame inside the app may show: its own origin, web pages, and the blank and inline
// documents frames start with.
bool is_frame_content(std::string_view uri) {
  return is_private_origin(uri) || is_web_address(uri) || uri == "about:blank" ||
         uri == "about:srcdoc" || starts_with(uri, "blob:");
}

}  // namespace

navigation_verdict decide_navigation(navigation_kind kind, std::string_view uri) {
  switch (kind) {
    case navigation_kind::main_frame_document:
      if (is_private_origin(uri)) return navigation_verdict::allow;
      return is_web_address(uri) ? navigation_verdict::open_in_browser : navigation_verdict::refuse;
    case navigation_kind::frame_navigation:
      return is_frame_content(uri) ? navigation_verdict::allow : navigation_verdict::refuse;
    case navigation_kind::new_window:
      return is_openable_uri(uri) ? navigation_verdict::open_in_browser : navigation_verdict::refuse;
  }
  return navigation_verdict::refuse;
}

}  // namespace tapquarry
