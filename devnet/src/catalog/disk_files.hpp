// Files on disk below a fixed root: the releases directory and the built UI.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace devnet::catalog {

// The regular file at root/relative when relative is a safe relative path that stays inside root
// after resolving links; nullopt otherwise.
std::optional<std::filesystem::path> resolve_under(const std::filesystem::path& root, std::string_view relative);

std::optional<std::string> read_whole_file(const std::filesystem::path& path);

} // namespace devnet::catalog
