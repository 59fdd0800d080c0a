#pragma once
// Which addresses the update service may fetch: https anywhere; plain http only to a loopback
// literal (an IPv4 address in 127.0.0.0/8, ::1) or localhost, and only in builds for devnet. Each
// download backend parses the address with the library that connects, then asks this rule.
#include <string_view>

namespace tapquarry::update {

// `host` as the address writes it; "[::1]" and "::1" both count.
bool is_loopback_host(std::string_view host);

bool is_allowed_update_target(std::string_view scheme, std::string_view host, bool loopback_http);

}  // namespace tapquarry::update
