// A benchmark host serves its own copy of the web UI; BENCH_UI names the packed table's namespace.
#include "assets/decoded_cache.hpp"
#include "assets/packed_table.hpp"
#include "assets/serve.hpp"
#include "host_content.hpp"

namespace tapquarry {

namespace BENCH_UI {
const assets::PackedTable& table();
}

std::optional<platform::served_content> serve_host_content(std::string_view request_path) {
  static const assets::DecodedCache cache(BENCH_UI::table());
  auto asset = assets::serve_from(cache, request_path);
  if (!asset) return std::nullopt;
  return platform::served_content{std::move(asset->body), std::move(asset->content_type)};
}

}  // namespace tapquarry
