// The desktop host's entry point on Linux: the GTK backend under the app.
#include <cstdio>
#include <string>
#include <vector>

#include "embedded.hpp"
#include "host_content.hpp"
#include "lib.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "secret_factory.hpp"

#ifndef TAPQUARRY_APP_IDENTIFIER
#error "TAPQUARRY_APP_IDENTIFIER must be set by the build"
#endif
#ifndef TAPQUARRY_APP_VERSION
#error "TAPQUARRY_APP_VERSION must be set by the build"
#endif

int main(int argc, char** argv) {
  // No command-line options: the arguments are only handed on (second launch, restart).
  const std::vector<std::string> arguments(argv, argv + argc);
  int exit_code = 0;
  bool restart = false;
  {
    auto platform = tapquarry::platform::gtk::gtk_platform::create();
    auto secrets = tapquarry::make_secret_service(TAPQUARRY_APP_IDENTIFIER);
    tapquarry::unavailable_update_service updates;

    tapquarry::app_config config;
    config.version = TAPQUARRY_APP_VERSION;
    config.app_identifier = TAPQUARRY_APP_IDENTIFIER;
    config.window_icon = tapquarry::embedded::window_icon_png();
    config.serve = tapquarry::serve_host_content;
    {
      tapquarry::app app(*platform, std::move(config), *secrets, updates);
      exit_code = app.run();
    }
    restart = platform->restart_requested();
  }
  if (restart) {
    auto restarted = tapquarry::platform::gtk::exec_self(arguments);
    std::fprintf(stderr, "[deskapp] restart failed: %s\n", restarted.failure().message.c_str());
    return 1;
  }
  return exit_code;
}
