#pragma once

#include <string>
#include <string_view>

namespace devnet::content {

// One table for everything devnet serves from files: the web UI, the SDK, game files and downloads.
// By the extension after the last '.' of the last path segment, compared in lower case; unknown
// ones are application/octet-stream. Text types carry charset=utf-8.
std::string content_type_for(std::string_view path);

} // namespace devnet::content
