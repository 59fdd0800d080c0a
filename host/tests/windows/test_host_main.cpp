// The Win32 host with the console stand-in for the web view: what Wine can run of the product. Its
// update service asks the server and trusts the key the test names (TAPQUARRY_TEST_UPDATE_ORIGIN,
// TAPQUARRY_TEST_UPDATE_PUBKEY), over plain http to loopback as a devnet build does.
#include <cstdlib>

#include "console_view.hpp"
#include "windows_app.hpp"

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

int main() {
  using namespace tapquarry::platform::win32;
  win32_platform* running = nullptr;
  // Closing its input quits it, as the tray menu's Quit would.
  win32_platform platform(testing::console_view_factory([&running] { return running->loop().poster(); },
                                                        [&running] { running->process().exit(0); }));
  running = &platform;
  const auto origin = environment("TAPQUARRY_TEST_UPDATE_ORIGIN");
  // The page's content is never asked for.
  return run_app_on(platform, [](std::string_view) { return std::nullopt; },
                    {.manifest_url = origin.empty() ? "" : origin + "/api/version/deskapp-latest",
                     .public_key = environment("TAPQUARRY_TEST_UPDATE_PUBKEY"),
                     .running_version = TAPQUARRY_APP_VERSION,
                     .loopback_http = true});
}
