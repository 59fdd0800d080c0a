#pragma once
// Files served from a directory, never from outside it.
#include <optional>
#include <string>
#include <string_view>

#include "http/message.hpp"

namespace devnet::content {

// `relative` is a decoded URL path below `root`; ".." segments, backslashes and NULs are refused.
std::optional<std::string> read_file_under(const std::string& root, std::string_view relative);

// A 200 answer with the file's content type, or nothing when the file does not exist.
std::optional<http::response> file_response(const std::string& root, std::string_view relative);

}  // namespace devnet::content
