// The end-to-end build serves a small fixture page packed like the product's web UI.
#include "assets/packed_table.hpp"
#include "assets/serve.hpp"
#include "host_content.hpp"

namespace tapquarry {

namespace e2e_fixture {
const assets::PackedTable& table();
}

namespace {
assets::ContentServer& server() {
  static assets::ContentServer content(e2e_fixture::table());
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
