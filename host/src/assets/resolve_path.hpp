#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_source.hpp"

namespace tapquarry::assets {

// Percent-decodes a path. Malformed escapes stay as written; invalid UTF-8 in the result is
// replaced by U+FFFD, one per maximal invalid subsequence.
std::string percent_decode(std::string_view path);

// The request's path without its query string and fragment.
std::string_view strip_query_and_fragment(std::string_view request_path);

// The key that answers a request: the path itself, then with ".html", then with "/index.html",
// then "/index.html" (the single-page fallback). Nothing when not even the start page exists.
std::optional<std::string> resolve_key(const AssetSource& source, std::string_view request_path);

}  // namespace tapquarry::assets
