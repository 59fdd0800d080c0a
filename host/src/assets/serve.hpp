#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_source.hpp"

namespace tapquarry::assets {

struct ServedAsset {
    AssetBytes body;
    std::string content_type;
};

// Answers a request to the private origin from the web content built into the host, each file
// decoded once for the life of the process. The path may carry a query string or fragment.
// Nothing means not found. Called on one thread only (the window's main loop).
std::optional<ServedAsset> serve(std::string_view request_path);

// The same over any source; `serve` uses the packed table.
std::optional<ServedAsset> serve_from(const AssetSource& source, std::string_view request_path);

}  // namespace tapquarry::assets
