#pragma once
// What a second launch sends the running instance: its command line and working directory as
// JSON text. The running instance reads whatever arrives on its socket, so parsing takes any text.
#include <string>
#include <string_view>

#include "instance_guard.hpp"

namespace tapquarry::platform {

std::string encode_launch_message(const second_launch& launch);
// Fields that are missing or of the wrong type stay empty.
second_launch parse_launch_message(std::string_view text);

}  // namespace tapquarry::platform
