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
    std::string data;  // Brotli, or the file itself when `stored`
    std::size_t original_size = 0;
    bool stored = false;
};

struct Pack {
    std::vector<PackedFileRef> files;  // sorted bytewise by key
    std::vector<PackedBlob> blobs;     // one per distinct file content
};

struct PackOptions {
    int quality = 11;
    unsigned jobs = 1;
    // Where compressed contents are kept between runs, by content hash; empty: no cache. A web
    // build mostly changes its scripts, while fonts, images and audio stay as they were.
    std::filesystem::path cache_dir{};
};

struct PackResult {
    std::optional<Pack> pack;
    std::string error;
};

// Reads every regular file under `dir` (folder symlinks are not followed), stores identical
// contents once and compresses each distinct content with Brotli, or keeps it as it is when
// Brotli barely shrinks it (audio, images, fonts). Cache entries not used by this
// run are removed.
PackResult pack_directory(const std::filesystem::path& dir, const PackOptions& options);

}  // namespace tapquarry::tools
