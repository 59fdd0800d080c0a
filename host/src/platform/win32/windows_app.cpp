/*
 * Runs the app with the Windows secret store and update service, then decides whether to start a
 * new copy. The app, its services and its single-instance guard live in an inner scope. That scope
 * ends before start_new_copy runs, so the new copy can claim the instance.
 */
#include "windows_app.hpp"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "../../embedded.hpp"
#include "../../lib.hpp"
#include "../../update_service.hpp"
#include "dpapi_secret_service.hpp"
#include "windows_update_service.hpp"

#ifndef TAPQUARRY_APP_IDENTIFIER
#error "TAPQUARRY_APP_IDENTIFIER must be set by the build"
#endif
#ifndef TAPQUARRY_APP_VERSION
#error "TAPQUARRY_APP_VERSION must be set by the build"
#endif

namespace tapquarry::platform::win32 {

int run_app_on(win32_platform& platform, content_source serve, const update::update_settings& update_settings) {
  // Log lines end with "\n" as on Linux, not "\r\n".
  ::_setmode(::_fileno(stdout), _O_BINARY);
  int exit_code = 0;
  bool installer_took_over = false;
  {
    auto secrets = make_dpapi_secret_service(TAPQUARRY_APP_IDENTIFIER);
    windows_update_service updates(update_settings, platform.loop().poster(),
                                   [&platform] { platform.process().exit(0); });
    app_config config;
    config.version = TAPQUARRY_APP_VERSION;
    config.app_identifier = TAPQUARRY_APP_IDENTIFIER;
    config.window_icon = embedded::window_icon_png();
    config.serve = std::move(serve);
    app running(platform, std::move(config), *secrets, updates);
    exit_code = running.run();
    // This is read before `updates` is destroyed at the end of the scope.
    installer_took_over = updates.installer_started();
  }
  // The app and its single-instance guard are gone: the new copy can take over.
  if (platform.restart_requested() && !installer_took_over) {
    // A failed restart is reported on stderr and turns the exit code into 1.
    if (auto started = start_new_copy(); !started) {
      std::fprintf(stderr, "[deskapp] restart failed: %s\n", started.failure().message.c_str());
      return 1;
    }
  }
  return exit_code;
}

}  // namespace tapquarry::platform::win32
