#pragma once
// Files compiled into the executable (generated at build time).
#include <span>
#include <string_view>

namespace tapquarry::embedded {

extern const std::string_view bridge_script;
extern const std::string_view bridge_relay_script;
extern const std::string_view link_rules_script;
extern const std::string_view link_interception_script;
extern const std::string_view remove_service_workers_script;

// The application's window icon (PNG); also the tray's fallback image.
std::span<const unsigned char> window_icon_png();

}  // namespace tapquarry::embedded
