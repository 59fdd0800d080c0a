#pragma once

#include "store/database.hpp"

namespace devnet::api {

// Creates the application server's tables (all prefixed "api_") when missing.
void create_schema(store::database& db);

} // namespace devnet::api
