/*
 * Tells whether a Host header value names the loopback address. An optional numeric port is
 * stripped, then the rest must equal one of three names, ignoring case.
 */
#include "http/loopback_host.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace devnet::http {

bool is_loopback_host(const std::optional<std::string>& host_header) {
    if (!host_header) return false;
    std::string_view host = *host_header;
    // An optional ":port" after the name (after the bracket for IPv6).
    auto colon = host.rfind(':');
    if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
        auto port = host.substr(colon + 1);
        // The port must be one to five digits. "localhost:" and "localhost:http" are refused
        // outright rather than compared without the port.
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return false;
        host = host.substr(0, colon);
    }
    constexpr std::array<std::string_view, 3> names = {"127.0.0.1", "localhost", "[::1]"};
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
        return host.size() == name.size() &&
               std::equal(host.begin(), host.end(), name.begin(), [](char a, char b) {
                   // Only the header side is lowered, which works because every listed name is
                   // already lower case; "LocalHost" matches.
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    });
}

}  // namespace devnet::http
