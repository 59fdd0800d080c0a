/*
 * Tests the DPAPI secret service. Protecting the key must give a "dpapi1:" text with no plain copy
 * of the key in it, and unprotecting must restore it. Unprotect must refuse texts it did not make
 * and texts protected under another program identifier.
 */
#include "dpapi_secret_service.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tapquarry::platform::win32 {
namespace {

const std::string secret_key = "9f22c748db1db11b167095775e3b622e3dc0446795ed6acc8cb83972e4f97119";

TEST(dpapi_secret_service, round_trips_without_the_secret_in_the_stored_form) {
  auto service = make_dpapi_secret_service(TAPQUARRY_TEST_APP_IDENTIFIER);
  auto stored = service->protect(secret_key);
  ASSERT_TRUE(stored) << stored.failure().message;
  EXPECT_EQ(stored.value().rfind("dpapi1:", 0), 0u);
  EXPECT_EQ(stored.value().find(secret_key), std::string::npos);
  // Also checks the first 16 characters, so even a partial copy of the key fails the test.
  EXPECT_EQ(stored.value().find(secret_key.substr(0, 16)), std::string::npos);

  auto again = service->protect(secret_key);
  ASSERT_TRUE(again);
  // Two protections of the same key must differ as text.
  EXPECT_NE(again.value(), stored.value()) << "each protection is salted";

  auto plain = service->unprotect(stored.value());
  ASSERT_TRUE(plain) << plain.failure().message;
  EXPECT_EQ(plain.value(), secret_key);
}

TEST(dpapi_secret_service, refuses_what_it_did_not_protect) {
  auto service = make_dpapi_secret_service(TAPQUARRY_TEST_APP_IDENTIFIER);
  auto stored = service->protect(secret_key);
  ASSERT_TRUE(stored);
  std::string tampered = stored.value();
  // Inside the blob's integrity check (the last bytes; the final characters may be padding).
  const std::size_t at = tampered.size() - 8;
  // Flipping between 'A' and 'B' always changes the character at size − 8, whatever it was.
  tampered[at] = tampered[at] == 'A' ? 'B' : 'A';

  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain text", secret_key},
      {"empty", ""},
      {"prefix only", "dpapi1:"},
      {"not base64", "dpapi1:***"},
      {"base64 of nothing DPAPI made", "dpapi1:aGVsbG8gd29ybGQh"},
      {"the Linux store's form", "tqs1:AAAA"},
      {"one changed character", tampered},
  };
  // Every case must fail, including well-formed base64 after the right prefix and the other
  // store's prefix.
  for (const auto& c : cases) {
    auto plain = service->unprotect(c.text);
    EXPECT_FALSE(plain) << c.what;
  }
}

TEST(dpapi_secret_service, another_program_identifier_cannot_unprotect) {
  auto ours = make_dpapi_secret_service(TAPQUARRY_TEST_APP_IDENTIFIER);
  auto other = make_dpapi_secret_service("com.example.other");
  auto stored = ours->protect(secret_key);
  ASSERT_TRUE(stored);
  // The same blob, read under a different identifier, must not unprotect.
  EXPECT_FALSE(other->unprotect(stored.value()));
}

}  // namespace
}  // namespace tapquarry::platform::win32
