// The end-to-end build serves a small fixture page packed like the product's web UI.
#include "assets/decoded_cache.hpp"
#include "assets/packed_table.hpp"
#include "assets/serve.hpp"
#include "host_content.hpp"

namespace tapquarry {

namespace e2e_fixture {
const assets::PackedTable& table();
}

std::optional<platform::served_content> serve_host_content(std::string_view request_path) {
  static const assets::DecodedCache cache(e2e_fixture::table());
  auto asset = assets::serve_from(cache, request_path);
  if (!asset) return std::nullopt;
  return platform::served_content{std::move(asset->body), std::move(asset->content_type)};
}

}  // namespace tapquarry
