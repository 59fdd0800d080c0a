#pragma once
// Which addresses the link opener hands to the system: http, https, mailto and tel, plus the
// store-listing retry "market://details?id=<package>". Everything else is refused.
#include <string>
#include <string_view>

namespace tapquarry {

// The address's scheme in lower case, or empty when it has none.
std::string uri_scheme(std::string_view uri);

bool is_openable_uri(std::string_view uri);

}  // namespace tapquarry
