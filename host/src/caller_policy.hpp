#pragma once
// Who may call host commands: only the app's own top frame, on the private origin, holding the
// token of its current page load. The frame facts come from the bridge relay, which runs in a
// script world of its own that page code cannot reach, and only in documents of the private
// origin; the token is handed to the relay after each load of the main frame.
#include <string>
#include <string_view>

namespace tapquarry {

inline constexpr std::string_view private_scheme = "tapquarry";
inline constexpr std::string_view private_origin_prefix = "tapquarry://app/";
inline constexpr std::string_view start_page_uri = "tapquarry://app/";

// The frame that sent a bridge call, as its relay saw its committed document.
struct caller_frame {
  bool top = false;
  std::string url;
};

enum class caller_verdict { trusted, foreign_frame, wrong_token };

bool is_private_origin(std::string_view uri);

caller_verdict check_caller(const caller_frame& frame, std::string_view token,
                            std::string_view expected_token);

// A fresh random token (32 hex digits).
std::string make_bridge_token();

}  // namespace tapquarry
