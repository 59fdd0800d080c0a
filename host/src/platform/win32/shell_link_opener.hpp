#pragma once
#include "../services.hpp"

namespace tapquarry::platform::win32 {

// Opens web, mail and telephone addresses with the user's default handler (ShellExecuteW). Nothing
// else gets through: a file path or another scheme could start a program.
class shell_link_opener final : public link_opener {
 public:
  result<void> open(std::string_view uri) override;
};

}  // namespace tapquarry::platform::win32
