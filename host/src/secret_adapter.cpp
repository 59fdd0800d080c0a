// The page's secret store over the per-user key file and SecretBox.
#include <optional>

#include "secret/secret_box.hpp"
#include "secret_factory.hpp"

namespace tapquarry {

namespace {

class secret_box_service final : public secret_service {
 public:
  explicit secret_box_service(std::string app_identifier) : m_app_identifier(std::move(app_identifier)) {}

  result<std::string> protect(std::string_view plain_text) override {
    auto box = open_box();
    if (!box) return box.failure();
    auto sealed = box.value()->protect(plain_text);
    if (!sealed) return error{sealed.error().message};
    return sealed.value();
  }

  result<std::string> unprotect(std::string_view protected_text) override {
    auto box = open_box();
    if (!box) return box.failure();
    auto plain = box.value()->unprotect(protected_text);
    if (!plain) return error{plain.error().message};
    return plain.value();
  }

 private:
  // Opened on first use, so that an unusable key file fails the call, not the start-up.
  result<const secret::SecretBox*> open_box() {
    if (m_box) return &*m_box;
    auto key_file = secret::default_key_file(m_app_identifier);
    if (!key_file) return error{key_file.error().message};
    auto box = secret::SecretBox::open(key_file.value());
    if (!box) return error{box.error().message};
    m_box.emplace(std::move(box.value()));
    return &*m_box;
  }

  std::string m_app_identifier;
  std::optional<secret::SecretBox> m_box;
};

}  // namespace

std::unique_ptr<secret_service> make_secret_service(const std::string& app_identifier) {
  return std::make_unique<secret_box_service>(app_identifier);
}

}  // namespace tapquarry
