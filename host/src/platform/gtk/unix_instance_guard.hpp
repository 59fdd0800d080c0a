#pragma once
// Single instance per user: an flock()ed lock file decides who runs; the running instance listens
// on a UNIX socket in the user's private runtime directory, where a second launch hands over its
// command line and working directory. Needs no session bus.
#include <memory>
#include <string>

#include "../../result.hpp"
#include "../instance_guard.hpp"

namespace tapquarry::platform::gtk {

struct instance_paths {
  std::string lock_file;
  std::string socket_file;
};

// Chooses the per-user directory ($XDG_RUNTIME_DIR, else a private folder under /tmp) and the
// file names for this application identifier.
result<instance_paths> default_instance_paths(const std::string& app_identifier);

// Becomes the primary instance, or hands over to the running one (role secondary).
// The second-launch handler runs on the GLib main context of the calling thread.
result<std::unique_ptr<instance_guard>> claim_instance(const instance_paths& paths,
                                                       second_launch_handler on_second_launch);

}  // namespace tapquarry::platform::gtk
