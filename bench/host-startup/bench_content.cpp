// A benchmark host serves its own copy of the web UI; BENCH_UI names the packed table's namespace.
#include "assets/packed_table.hpp"
#include "assets/serve.hpp"
#include "host_content.hpp"

namespace tapquarry {

namespace BENCH_UI {
const assets::PackedTable& table();
}

namespace {
assets::ContentServer& server() {
  static assets::ContentServer content(BENCH_UI::table());
  return content;
}
}  // namespace

std::optional<platform::served_content> serve_host_content(std::string_view request_path) {
  auto asset = server().serve(request_path);
  if (!asset) return std::nullopt;
  return platform::served_content{std::move(asset->body), std::move(asset->content_type)};
}

void prepare_host_content() { server().decode_start_page_ahead(); }

}  // namespace tapquarry
