#include "assets/packed_table.hpp"

#include <algorithm>

#include <brotli/decode.h>

namespace tapquarry::assets {

PackedTable::PackedTable(std::span<const PackedEntry> entries, const unsigned char* blobs, std::size_t blobs_size)
    : entries_(entries), blobs_(blobs), blobs_size_(blobs_size) {}

const PackedEntry* PackedTable::find(std::string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const PackedEntry& e, std::string_view k) { return e.key < k; });
    if (it == entries_.end() || it->key != key) return nullptr;
    return &*it;
}

bool PackedTable::contains(std::string_view key) const { return find(key) != nullptr; }

std::optional<std::string> PackedTable::load(std::string_view key) const {
    const PackedEntry* entry = find(key);
    if (entry == nullptr) return std::nullopt;
    if (entry->blob_offset > blobs_size_ || entry->compressed_size > blobs_size_ - entry->blob_offset) {
        return std::nullopt;
    }
    std::string body(entry->original_size, '\0');
    std::size_t decoded_size = body.size();
    // A zero-length buffer still needs a valid pointer for the decoder.
    auto* out = reinterpret_cast<std::uint8_t*>(body.data());
    const auto result = BrotliDecoderDecompress(entry->compressed_size, blobs_ + entry->blob_offset, &decoded_size, out);
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != entry->original_size) return std::nullopt;
    return body;
}

}  // namespace tapquarry::assets
