#pragma once
#include <functional>
#include <string_view>

namespace tapquarry {

// Receives one host log line (without its newline). May be called from the reward-tick thread.
using log_sink = std::function<void(std::string_view line)>;

// Writes the line and a newline to stdout and flushes, so that a reader sees each line at once.
void log_to_stdout(std::string_view line);

}  // namespace tapquarry
