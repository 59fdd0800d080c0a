#pragma once
// The network's GraphQL-shaped operations: dispatch on operationName, JSON in, JSON out.
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "chain/network.hpp"

namespace devnet::chain {

struct graphql_answer {
    int status = 200;
    nlohmann::json body;
};

// `reject_dice` says whether a valid session should be rejected anyway (fault injection).
graphql_answer execute_graphql(network& net, std::string_view body, const std::function<bool()>& reject_dice);

// {"errors":[{"message": ..., "extensions": {"exit_code": N}}]}, extensions only for contract refusals.
nlohmann::json graphql_errors(const error& e);

}  // namespace devnet::chain
