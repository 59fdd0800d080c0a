#pragma once

#include <string_view>

namespace tapquarry::assets {

// MIME type of a served file: from the key's extension, or sniffed from the leading bytes when
// the extension says nothing.
std::string_view content_type_for(std::string_view key, std::string_view body);

// MIME type recognised from leading bytes alone; nothing recognised yields text/plain for text
// and application/octet-stream for binary data.
std::string_view sniff_content_type(std::string_view body);

}  // namespace tapquarry::assets
