#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tapquarry::platform {

struct second_launch {
  std::vector<std::string> arguments;
  std::string working_directory;
};

enum class instance_role { primary, secondary };

using second_launch_handler = std::function<void(const second_launch&)>;

// Keeps this process the single running instance per user while it lives.
class instance_guard {
 public:
  virtual ~instance_guard() = default;
  virtual instance_role role() const = 0;
};

}  // namespace tapquarry::platform
