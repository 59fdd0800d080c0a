#include "assets/content_type.hpp"
#include "assets/resolve_path.hpp"
#include "assets/serve.hpp"

namespace tapquarry::assets {

std::optional<ServedAsset> serve_from(const AssetSource& source, std::string_view request_path) {
    const std::optional<std::string> key = resolve_key(source, request_path);
    if (!key) return std::nullopt;
    AssetBytes body = source.load(*key);
    if (!body) return std::nullopt;
    // Typed by the file actually served: a fallback to the start page is HTML whatever was asked for.
    std::string content_type(content_type_for(*key, *body));
    return ServedAsset{std::move(body), std::move(content_type)};
}

}  // namespace tapquarry::assets
