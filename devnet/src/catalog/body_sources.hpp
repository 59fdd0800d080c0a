// Where streamed answers read from: a file opened once and read a chunk at a time, or bytes already in
// memory that something else keeps alive.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "http/message.hpp"

namespace devnet::catalog {

// The file as it is when opened (its size then); nullptr when it cannot be opened.
std::shared_ptr<const http::body_source> open_file_source(const std::filesystem::path& path);

// `data` stays valid as long as `owner` lives; the source holds `owner`.
std::shared_ptr<const http::body_source> memory_source(std::shared_ptr<const void> owner, std::string_view data);

} // namespace devnet::catalog
