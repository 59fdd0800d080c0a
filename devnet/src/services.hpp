#pragma once
// What route modules get to work with. Everything here lives for the whole process and is used on
// the server's single I/O thread, so handlers need no locking.
#include "chain/clock.hpp"
#include "chain/network.hpp"
#include "faults/fault_injector.hpp"
#include "http/cors.hpp"
#include "options.hpp"
#include "store/database.hpp"
#include "ws/session_hub.hpp"

namespace devnet {

struct services {
    store::database& db;
    const chain::clock& clock;
    chain::network& network;
    ws::session_hub& hub;
    faults::fault_injector& faults;
    http::cors_policy& cors;
    const options& opts;
    std::string sdk_dir;  // resolved: --sdk-dir or the built-in default
};

}  // namespace devnet
