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

std::string printable(std::string_view text) {
  std::string shown(text);
  for (auto& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

}  // namespace tapquarry
