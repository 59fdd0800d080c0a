#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace tapquarry {

// Receives one host log line (without its newline). May be called from the reward-tick thread.
using log_sink = std::function<void(std::string_view line)>;

// Writes the line and a newline to stdout and flushes, so that a reader sees each line at once.
void log_to_stdout(std::string_view line);

// Text from a page, made safe to put into one log line: control characters become '?', so that a
// page cannot end the line and forge one of its own.
std::string printable(std::string_view text);

}  // namespace tapquarry
