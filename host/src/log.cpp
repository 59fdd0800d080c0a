#include "log.hpp"

#include <cstdio>
#include <string>

namespace tapquarry {

void log_to_stdout(std::string_view line) {
  // One write per line: stdio's own lock keeps lines from two threads apart.
  std::string text(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace tapquarry
