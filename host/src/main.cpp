// The desktop host's entry point on Linux: the GTK backend under the app.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "embedded.hpp"
#include "host_content.hpp"
#include "lib.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "secret_factory.hpp"
#include "update/signed_update_service.hpp"

#ifndef TAPQUARRY_APP_IDENTIFIER
#error "TAPQUARRY_APP_IDENTIFIER must be set by the build"
#endif
#ifndef TAPQUARRY_APP_VERSION
#error "TAPQUARRY_APP_VERSION must be set by the build"
#endif
#if !defined(TAPQUARRY_SERVER_ORIGIN) || !defined(TAPQUARRY_UPDATE_PUBKEY) || !defined(TAPQUARRY_DEVNET_BUILD)
#error "TAPQUARRY_SERVER_ORIGIN, TAPQUARRY_UPDATE_PUBKEY and TAPQUARRY_DEVNET_BUILD must be set by the build"
#endif

int main(int argc, char** argv) {
  // No command-line options: the arguments are only handed on (second launch, restart).
  const std::vector<std::string> arguments(argv, argv + argc);
  // Declared outside the block below so that they outlive the platform, the update service and the
  // app.
  int exit_code = 0;
  bool restart = false;
  std::optional<tapquarry::restart_target> restart_target;
  {
    auto platform = tapquarry::platform::gtk::gtk_platform::create();
    auto secrets = tapquarry::make_secret_service(TAPQUARRY_APP_IDENTIFIER);
    // The loop's poster lets the update service queue its work onto the GTK main loop.
    tapquarry::update::signed_update_service updates(
        {.manifest_url = std::string(TAPQUARRY_SERVER_ORIGIN) + "/api/version/deskapp-latest",
         .public_key = TAPQUARRY_UPDATE_PUBKEY,
         .running_version = TAPQUARRY_APP_VERSION,
         .loopback_http = TAPQUARRY_DEVNET_BUILD != 0},
        "/proc/self/exe", platform->loop().poster());

    tapquarry::app_config config;
    config.version = TAPQUARRY_APP_VERSION;
    config.app_identifier = TAPQUARRY_APP_IDENTIFIER;
    config.window_icon = tapquarry::embedded::window_icon_png();
    tapquarry::prepare_host_content();
    config.serve = tapquarry::serve_host_content;
    {
      // Its own scope ends the app before the restart state is read, and before the update
      // service, secrets and platform it refers to are destroyed.
      tapquarry::app app(*platform, std::move(config), *secrets, updates);
      exit_code = app.run();
    }
    // True only after the process service's restart() was called, which also quits the main loop.
    restart = platform->restart_requested();
    // When this stays empty, the running executable is started again.
    if (restart) restart_target = updates.restart_from();
  }
  if (restart) {
    const char* executable = "/proc/self/exe";
    // After an update the new version starts, from its own folder (the tray icon is read from there).
    if (restart_target && ::chdir(restart_target->directory.c_str()) == 0) {
      executable = restart_target->executable.c_str();
    }
    auto restarted = tapquarry::platform::gtk::exec_self(arguments, executable);
    // exec_self returns only when execv failed, so reaching this line is always a failure.
    std::fprintf(stderr, "[deskapp] restart failed: %s\n", restarted.failure().message.c_str());
    return 1;
  }
  return exit_code;
}
