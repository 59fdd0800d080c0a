/*
 * Decides which schemes and hosts the updater may contact. The scheme and the name localhost are
 * compared without regard to ASCII case.
 */
#include "update_address.hpp"

#include <string>

namespace tapquarry::update {

namespace {

// Exactly four decimal parts of 0-255, the first 127: a literal, never a name that looks like one.
bool is_ipv4_loopback_literal(std::string_view host) {
  int parts = 0;
  while (true) {
    auto dot = host.find('.');
    auto part = host.substr(0, dot);
    // Each part must be one to three digits, so the stoi below sees at most 999 and cannot
    // overflow.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    int value = std::stoi(std::string(part));
    if (value > 255 || (parts == 0 && value != 127)) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return parts == 4;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only `a` is lowered, so `b` must be written in lower case, as every caller here does.
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
  return equals_ignoring_case(host, "localhost") || host == "[::1]" || host == "::1" ||
         is_ipv4_loopback_literal(host);
}

bool is_allowed_update_target(std::string_view scheme, std::string_view host, bool loopback_http) {
  // https accepts any non-empty host. Anything else needs http, loopback_http set, and a loopback
  // host.
  if (equals_ignoring_case(scheme, "https")) return !host.empty();
  return equals_ignoring_case(scheme, "http") && loopback_http && is_loopback_host(host);
}

}  // namespace tapquarry::update
