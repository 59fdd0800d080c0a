/*
 * Adapts the packaged asset server to the platform's served_content type, and starts decoding the
 * start page ahead of the first request.
 */
#include "assets/serve.hpp"
#include "host_content.hpp"

namespace tapquarry {

std::optional<platform::served_content> serve_host_content(std::string_view request_path) {
  auto asset = assets::serve(request_path);
  if (!asset) return std::nullopt;
  return platform::served_content{std::move(asset->body), std::move(asset->content_type)};
}

void prepare_host_content() { assets::decode_start_page_ahead(); }

}  // namespace tapquarry
