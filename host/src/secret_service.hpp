#pragma once
// Protects short secrets (the mining key) at rest for the page, which cannot reach such a store itself.
#include <string>
#include <string_view>

#include "result.hpp"

namespace tapquarry {

class secret_service {
 public:
  virtual ~secret_service() = default;
  virtual result<std::string> protect(std::string_view plain_text) = 0;
  virtual result<std::string> unprotect(std::string_view protected_text) = 0;
};

}  // namespace tapquarry
