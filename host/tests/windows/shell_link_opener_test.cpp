#include "shell_link_opener.hpp"

#include <gtest/gtest.h>

namespace tapquarry::platform::win32 {
namespace {

// Only refusals are tried here: an accepted address would start the user's browser.
TEST(shell_link_opener, refuses_what_could_start_a_program) {
  const char* refused[] = {
      "C:\\Windows\\System32\\calc.exe",
      "calc.exe",
      "file:///C:/Windows/System32/calc.exe",
      "\\\\server\\share\\setup.exe",
      "ftp://example.com/file",
      "javascript:alert(1)",
      "shell:startup",
      "ms-settings:privacy",
      "market://details?id=net.example",
      "https:calc.exe",
      "https://example.com/a b",
      "https://example.com/\"calc.exe",
      "https://example.com/\n",
      "",
  };
  shell_link_opener opener;
  for (const char* uri : refused) {
    EXPECT_FALSE(opener.open(uri)) << uri;
  }
}

}  // namespace
}  // namespace tapquarry::platform::win32
