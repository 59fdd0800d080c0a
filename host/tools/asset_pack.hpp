#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tapquarry::tools {

struct PackedFileRef {
    std::string key;   // "/" + path inside the packed directory
    std::size_t blob;  // index into Pack::blobs
};

struct PackedBlob {
    std::string compressed;
    std::size_t original_size = 0;
};

struct Pack {
    std::vector<PackedFileRef> files;  // sorted bytewise by key
    std::vector<PackedBlob> blobs;     // one per distinct file content
};

struct PackOptions {
    int quality = 11;
    unsigned jobs = 1;
};

struct PackResult {
    std::optional<Pack> pack;
    std::string error;
};

// Reads every regular file under `dir` (folder symlinks are not followed), stores identical
// contents once and compresses each distinct content with Brotli.
PackResult pack_directory(const std::filesystem::path& dir, const PackOptions& options);

}  // namespace tapquarry::tools
