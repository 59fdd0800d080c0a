#include "shell_link_opener.hpp"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>

#include "../../link_policy.hpp"
#include "wide_text.hpp"

namespace tapquarry::platform::win32 {

namespace {

bool is_allowed_address(std::string_view uri) {
  const auto scheme = uri_scheme(uri);
  const bool web = scheme == "http" || scheme == "https";
  if (!web && scheme != "mailto" && scheme != "tel") return false;
  // "https:x" would be read as a relative path by some handlers.
  if (web && uri.substr(scheme.size(), 3) != "://") return false;
  // No spaces, quotes or control characters: the shell splits and interprets those.
  return std::none_of(uri.begin(), uri.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f || c == '"';
  });
}

}  // namespace

result<void> shell_link_opener::open(std::string_view uri) {
  if (!is_allowed_address(uri)) return error{"not a web, mail or telephone address"};
  const auto wide = widen(uri);
  const auto started = reinterpret_cast<std::intptr_t>(
      ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (started <= 32) return error{last_error_text("no program opens this address")};
  return {};
}

}  // namespace tapquarry::platform::win32
