#pragma once

#include <array>
#include <filesystem>

#include "secret/result.hpp"

namespace tapquarry::secret {

// Key bytes that are wiped when they go out of scope.
struct KeyBytes {
    std::array<unsigned char, 32> bytes{};

    KeyBytes() = default;
    KeyBytes(const KeyBytes&) = default;
    KeyBytes& operator=(const KeyBytes&) = default;
    ~KeyBytes();
};

// Reads the per-user key file, or creates it with fresh random bytes when it is missing. Creation
// is atomic: the key is written to a private temporary file and hard-linked into place, so two
// processes starting together agree on one key and no reader sees a half-written file.
Result<KeyBytes> load_or_create_key(const std::filesystem::path& key_file);

}  // namespace tapquarry::secret
