/*
 * Decides which addresses may be passed to the link opener. An address qualifies if it has an
 * allowed scheme with something after it, or if it is a store listing with a plain package name.
 * Either way it may hold no spaces or control characters.
 */
#include "link_policy.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tapquarry {

namespace {
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_store_listing_retry(std::string_view uri) {
  constexpr std::string_view prefix = "market://details?id=";
  if (uri.substr(0, prefix.size()) != prefix || uri.size() == prefix.size()) {
    return false;
  }
  auto package = uri.substr(prefix.size());
  return std::all_of(package.begin(), package.end(),
                     [](char c) { return is_alpha(c) || is_digit(c) || c == '.' || c == '_'; });
}
}  // namespace

std::string uri_scheme(std::string_view uri) {
  if (uri.empty() || !is_alpha(uri.front())) {
    return {};
  }
  std::string scheme;
  for (char c : uri) {
    if (c == ':') {
      return scheme;
    }
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') {
      return {};
    }
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return {};
}

bool is_openable_uri(std::string_view uri) {
  // Control characters and spaces have no place in an address we pass on.
  if (std::any_of(uri.begin(), uri.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
    return false;
  }
  static constexpr std::array<std::string_view, 4> allowed = {"http", "https", "mailto", "tel"};
  auto scheme = uri_scheme(uri);
  if (std::find(allowed.begin(), allowed.end(), scheme) != allowed.end()) {
    // The address must go past "scheme:", so "tel:" on its own (4 characters against 3 + 1) is
    // refused.
    return uri.size() > scheme.size() + 1;
  }
  return is_store_listing_retry(uri);
}

}  // namespace tapquarry
