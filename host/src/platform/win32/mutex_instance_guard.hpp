#pragma once
#include <memory>
#include <string>

#include "../../result.hpp"
#include "../instance_guard.hpp"

namespace tapquarry::platform::win32 {

// One process per user: a named mutex in the user's session ("Local\" namespace). The first
// process also opens a message-only window named after the identifier; a later launch finds it and
// hands over its command line and working directory with WM_COPYDATA, then ends.
result<std::unique_ptr<instance_guard>> claim_instance(const std::string& app_identifier,
                                                       second_launch_handler on_second_launch);

}  // namespace tapquarry::platform::win32
