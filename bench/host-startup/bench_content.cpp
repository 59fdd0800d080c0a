// The benchmark host serves the web UI copy that reports readiness.
#include "assets/decoded_cache.hpp"
#include "assets/packed_table.hpp"
#include "assets/serve.hpp"
#include "host_content.hpp"

namespace tapquarry {

namespace bench_ui {
const assets::PackedTable& table();
}

std::optional<platform::served_content> serve_host_content(std::string_view request_path) {
  static const assets::DecodedCache cache(bench_ui::table());
  auto asset = assets::serve_from(cache, request_path);
  if (!asset) return std::nullopt;
  return platform::served_content{std::move(asset->body), std::move(asset->content_type)};
}

}  // namespace tapquarry
