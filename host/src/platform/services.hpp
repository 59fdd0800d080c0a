#pragma once
#include <string>
#include <string_view>

#include "../result.hpp"

namespace tapquarry::platform {

// Opens an address with the system's default handler.
class link_opener {
 public:
  virtual ~link_opener() = default;
  virtual result<void> open(std::string_view uri) = 0;
};

class process_service {
 public:
  virtual ~process_service() = default;
  // Ends the process; only a test double returns.
  virtual void exit(int code) = 0;
  // Replaces the process with a fresh copy of itself; returns only on failure.
  virtual result<void> restart() = 0;
};

}  // namespace tapquarry::platform
