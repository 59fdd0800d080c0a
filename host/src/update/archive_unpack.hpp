#pragma once
// Unpacks a release archive (tar, optionally gzip) into an empty directory. Every entry is untrusted:
// absolute paths, "..", links that are absolute or name "..", hard links, devices and oversized archives are
// refused. Files are written and fsynced one by one; the directories are fsynced at the end.
#include <cstdint>
#include <filesystem>
#include <functional>

#include "../result.hpp"

namespace tapquarry::update {

struct unpack_limits {
  std::uint64_t total_bytes = 1ull << 30;
  std::uint64_t entries = 20000;
};

result<void> unpack_archive(const std::filesystem::path& archive, const std::filesystem::path& into,
                            const unpack_limits& limits = {},
                            const std::function<void()>& after_first_file = {});

}  // namespace tapquarry::update
