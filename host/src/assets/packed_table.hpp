#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "assets/asset_source.hpp"

namespace tapquarry::assets {

// One key of a packed table. Keys naming identical files share one blob.
struct PackedEntry {
    std::string_view key;
    std::size_t blob_offset;
    std::size_t compressed_size;
    std::size_t original_size;
    bool stored;  // the blob is the file itself, not Brotli
};

// Read-only table produced by the asset packer: entries sorted bytewise by key, blobs concatenated
// in one block. A stored entry is handed out in place, without a copy; a Brotli entry is decoded
// on every load (DecodedCache keeps it).
class PackedTable final : public AssetSource {
public:
    PackedTable(std::span<const PackedEntry> entries, const unsigned char* blobs, std::size_t blobs_size);

    bool contains(std::string_view key) const override;
    AssetBytes load(std::string_view key) const override;

    const PackedEntry* find(std::string_view key) const;
    std::span<const PackedEntry> entries() const { return entries_; }

private:
    std::span<const PackedEntry> entries_;
    const unsigned char* blobs_;
    std::size_t blobs_size_;
};

}  // namespace tapquarry::assets
