#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "../result.hpp"

namespace tapquarry::platform {

// Opens an address with the system's default handler.
class link_opener {
 public:
  virtual ~link_opener() = default;
  virtual result<void> open(std::string_view uri) = 0;
  // Opens the address and answers, on the main thread, once it is known whether the handler came
  // up: one that ends at once with a failure (a browser refusing to run) did not open it. By
  // default the answer is open()'s, at once.
  virtual void open_watched(std::string_view uri, std::function<void(result<void>)> done) {
    done(open(uri));
  }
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
