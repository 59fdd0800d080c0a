#pragma once
// The SDK files, and the built web UI when --ui-dir is given.
#include "http/router.hpp"
#include "services.hpp"

namespace devnet::content {

void register_sdk_routes(http::router& routes, services& s);
// A catch-all GET: keep it the last registration (the router tries "*" routes last anyway).
void register_ui_routes(http::router& routes, services& s);

}  // namespace devnet::content
