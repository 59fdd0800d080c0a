#pragma once

#include <string>
#include <string_view>

namespace devnet::catalog {

// Content type by the extension after the last '.', compared in lower case; unknown ones are
// application/octet-stream. Text types carry charset=utf-8.
std::string content_type_for(std::string_view path);

} // namespace devnet::catalog
