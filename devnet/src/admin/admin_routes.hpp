#pragma once
// /devnet/*: loopback-only control of the stand-in (wallets, key approval, faults, outage).
#include "http/router.hpp"
#include "services.hpp"

namespace devnet::admin {

void register_routes(http::router& routes, services& s);

}  // namespace devnet::admin
