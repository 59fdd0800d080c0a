// Used only while the build has no secret store; every request fails without touching the text.
#include "secret_factory.hpp"

namespace tapquarry {

namespace {
class unavailable_secret_service final : public secret_service {
 public:
  result<std::string> protect(std::string_view) override {
    return error{"secret protection not available in this build"};
  }
  result<std::string> unprotect(std::string_view) override {
    return error{"secret protection not available in this build"};
  }
};
}  // namespace

std::unique_ptr<secret_service> make_secret_service(const std::string&) {
  return std::make_unique<unavailable_secret_service>();
}

}  // namespace tapquarry
