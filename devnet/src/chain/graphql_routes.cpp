/*
 * Binds /graphql on both transports: POSTs run through execute_graphql with the fault roller as
 * reject dice, and graphql-ws upgrades are handed to the hub.
 */
#include "chain/graphql_routes.hpp"

#include "chain/graphql.hpp"

namespace devnet::chain {

void register_graphql_routes(http::router& routes, services& s) {
    routes.post("/graphql", [&s](const http::request& req) {
        auto answer = execute_graphql(s.network, req.body, [&s] { return s.faults.roll_reject(); });
        return http::response::json(answer.status, answer.body);
    });
    routes.websocket("/graphql", "graphql-ws", [&s](const http::request&) { return s.hub.connect(); });
}

}  // namespace devnet::chain
