#pragma once
#include <memory>
#include <string>

#include "secret_service.hpp"

namespace tapquarry {

// The per-user secret store for this application identifier.
std::unique_ptr<secret_service> make_secret_service(const std::string& app_identifier);

}  // namespace tapquarry
