#pragma once
// Who may call host commands: only the main window's top frame while it shows our private origin.
// The bridge token lives only in the top frame's injected script, so a frame of another origin
// (a game) cannot produce it; the page address rules out a top frame that navigated away.
#include <string>
#include <string_view>

namespace tapquarry {

inline constexpr std::string_view private_scheme = "tapquarry";
inline constexpr std::string_view private_origin_prefix = "tapquarry://app/";
inline constexpr std::string_view start_page_uri = "tapquarry://app/";

enum class caller_verdict { trusted, foreign_page, bad_token };

bool is_private_origin(std::string_view uri);

caller_verdict check_caller(std::string_view page_uri, std::string_view token,
                            std::string_view expected_token);

// A fresh random token for this process (32 hex digits).
std::string make_bridge_token();

}  // namespace tapquarry
