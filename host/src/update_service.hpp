#pragma once
// The update service's place in the host. The signed-update implementation plugs in here; until
// then every request answers that updates are not available.
#include <nlohmann/json.hpp>

#include "result.hpp"

namespace tapquarry {

class update_service {
 public:
  virtual ~update_service() = default;
  virtual result<nlohmann::json> check(const nlohmann::json& args) = 0;
  virtual result<nlohmann::json> install(const nlohmann::json& args) = 0;
};

inline constexpr const char* updates_unavailable_message = "updates not available in this build";

class unavailable_update_service final : public update_service {
 public:
  result<nlohmann::json> check(const nlohmann::json&) override {
    return error{updates_unavailable_message};
  }
  result<nlohmann::json> install(const nlohmann::json&) override {
    return error{updates_unavailable_message};
  }
};

}  // namespace tapquarry
