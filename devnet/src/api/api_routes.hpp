#pragma once
// The application server's REST API under /api. Add handlers in this folder and register them here;
// see devnet/README.md ("Adding /api endpoints").
#include "http/router.hpp"
#include "services.hpp"

namespace devnet::api {

void register_routes(http::router& routes, services& s);

}  // namespace devnet::api
