// The devnet sign-in test's host serves the web UI built for that test's devnet port.
#include "assets/packed_table.hpp"
#include "assets/serve.hpp"
#include "host_content.hpp"

namespace tapquarry {

namespace e2e_devnet_ui {
const assets::PackedTable& table();
}

namespace {
assets::ContentServer& server() {
  static assets::ContentServer content(e2e_devnet_ui::table());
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
