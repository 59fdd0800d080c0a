#include "windows_app.hpp"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "../../embedded.hpp"
#include "../../lib.hpp"
#include "../../update_service.hpp"
#include "dpapi_secret_service.hpp"

#ifndef TAPQUARRY_APP_IDENTIFIER
#error "TAPQUARRY_APP_IDENTIFIER must be set by the build"
#endif
#ifndef TAPQUARRY_APP_VERSION
#error "TAPQUARRY_APP_VERSION must be set by the build"
#endif

namespace tapquarry::platform::win32 {

int run_app_on(win32_platform& platform, content_source serve) {
  // Log lines end with "\n" as on Linux, not "\r\n".
  ::_setmode(::_fileno(stdout), _O_BINARY);
  int exit_code = 0;
  {
    auto secrets = make_dpapi_secret_service(TAPQUARRY_APP_IDENTIFIER);
    // Until this build can update itself it answers as a copy that was not installed does, and the
    // page offers the download instead.
    unavailable_update_service updates;
    app_config config;
    config.version = TAPQUARRY_APP_VERSION;
    config.app_identifier = TAPQUARRY_APP_IDENTIFIER;
    config.window_icon = embedded::window_icon_png();
    config.serve = std::move(serve);
    app running(platform, std::move(config), *secrets, updates);
    exit_code = running.run();
  }
  // The app and its single-instance guard are gone: the new copy can take over.
  if (platform.restart_requested()) {
    if (auto started = start_new_copy(); !started) {
      std::fprintf(stderr, "[deskapp] restart failed: %s\n", started.failure().message.c_str());
      return 1;
    }
  }
  return exit_code;
}

}  // namespace tapquarry::platform::win32
