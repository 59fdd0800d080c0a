// The Win32 host with the console stand-in for the web view: what Wine can run of the product.
#include "console_view.hpp"
#include "windows_app.hpp"

int main() {
  using namespace tapquarry::platform::win32;
  win32_platform* running = nullptr;
  win32_platform platform(testing::console_view_factory([&running] { return running->loop().poster(); }));
  running = &platform;
  // The page's content is never asked for.
  return run_app_on(platform, [](std::string_view) { return std::nullopt; });
}
