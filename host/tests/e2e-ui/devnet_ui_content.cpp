// The devnet sign-in test's host serves the web UI built for that test's devnet port.
#include "assets/decoded_cache.hpp"
#include "assets/packed_table.hpp"
#include "assets/serve.hpp"
#include "host_content.hpp"

namespace tapquarry {

namespace e2e_devnet_ui {
const assets::PackedTable& table();
}

std::optional<platform::served_content> serve_host_content(std::string_view request_path) {
  static const assets::DecodedCache cache(e2e_devnet_ui::table());
  auto asset = assets::serve_from(cache, request_path);
  if (!asset) return std::nullopt;
  return platform::served_content{std::move(asset->body), std::move(asset->content_type)};
}

}  // namespace tapquarry
