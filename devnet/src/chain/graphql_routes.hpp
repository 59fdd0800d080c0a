#pragma once
// POST /graphql and the "graphql-ws" socket on the same path.
#include "http/router.hpp"
#include "services.hpp"

namespace devnet::chain {

void register_graphql_routes(http::router& routes, services& s);

}  // namespace devnet::chain
