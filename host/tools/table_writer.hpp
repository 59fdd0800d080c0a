#pragma once

#include <filesystem>
#include <string>

#include "asset_pack.hpp"

namespace tapquarry::tools {

// Writes `blobs_file` (every blob back to back) and `source_file`, a C++ source that defines
// `const tapquarry::assets::PackedTable& <ns>::table()` over it. The blobs are pulled in with the
// assembler's .incbin, which keeps compile time flat however large the web build grows.
// Returns an error text, empty on success.
std::string write_table(const Pack& pack, const std::filesystem::path& source_file,
                        const std::filesystem::path& blobs_file, const std::string& cpp_namespace);

// A C++ string literal holding `bytes` exactly.
std::string cpp_string_literal(std::string_view bytes);

}  // namespace tapquarry::tools
