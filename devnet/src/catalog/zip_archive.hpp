// Store-only ZIP archives: the bundles are small and mostly already-compressed media, so entries are
// stored as they are. The reader understands only what the writer produces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devnet::catalog {

struct zip_entry {
    std::string path; // relative, '/'-separated
    std::string data;
};

// A path a bundle may hold: relative, '/'-separated, no empty, "." or ".." segment, no backslash or NUL.
bool is_safe_entry_path(std::string_view path);

std::uint32_t crc32(std::string_view data);

// nullopt when an entry path is unsafe, duplicated, or the archive would exceed the classic ZIP limits.
std::optional<std::string> write_zip(const std::vector<zip_entry>& entries);

// The entries of a stored ZIP; nullopt when it is malformed, compressed or has an unsafe path.
std::optional<std::vector<zip_entry>> read_stored_zip(std::string_view archive);

} // namespace devnet::catalog
