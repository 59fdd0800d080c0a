#pragma once
// The application server's REST API under /api. Add handlers in this folder and register them here;
// see devnet/README.md ("Adding /api endpoints").
#include "http/router.hpp"
#include "services.hpp"

namespace devnet::api {

// `game_origin`: the routes of games' own origin, when they have one.
void register_routes(http::router& routes, services& s, http::router* game_origin = nullptr);

}  // namespace devnet::api
