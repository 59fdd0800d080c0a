#pragma once
// Whether a request's Host header names this machine's loopback: 127.0.0.1, localhost or [::1],
// with or without a port. Admin and wallet pages check it so that a foreign page cannot reach
// them through a name of its own that resolves to 127.0.0.1 (DNS rebinding).
#include <optional>
#include <string>
#include <string_view>

namespace devnet::http {

bool is_loopback_host(const std::optional<std::string>& host_header);

}  // namespace devnet::http
