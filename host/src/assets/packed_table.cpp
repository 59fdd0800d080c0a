#include "assets/packed_table.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <brotli/decode.h>

namespace tapquarry::assets {
namespace {

// The decoder allocates a ring buffer about the size of the file on every call. Handing back the
// same block each time on this thread keeps a large script from paying fresh page faults (and heap
// trimming) per request; blocks above the cap are left to malloc so fonts and audio retain nothing.
class ScratchAllocator {
public:
    static constexpr std::size_t max_kept = 2u << 20;

    void* allocate(std::size_t size) {
        if (size <= max_kept) {
            for (Block& block : blocks_) {
                if (!block.in_use && block.size >= size) {
                    block.in_use = true;
                    return block.data.get();
                }
            }
            for (Block& block : blocks_) {
                if (!block.in_use) {
                    block.data.reset(static_cast<unsigned char*>(std::malloc(size)));
                    if (!block.data) return nullptr;
                    block.size = size;
                    block.in_use = true;
                    return block.data.get();
                }
            }
        }
        return std::malloc(size);
    }

    void release(void* address) {
        for (Block& block : blocks_) {
            if (block.data.get() == address) {
                block.in_use = false;
                return;
            }
        }
        std::free(address);
    }

private:
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    struct Block {
        std::unique_ptr<unsigned char, Free> data;
        std::size_t size = 0;
        bool in_use = false;
    };
    // The ring buffer and a few small tables are live at once.
    Block blocks_[4];
};

void* scratch_alloc(void* opaque, std::size_t size) { return static_cast<ScratchAllocator*>(opaque)->allocate(size); }
void scratch_free(void* opaque, void* address) {
    if (address != nullptr) static_cast<ScratchAllocator*>(opaque)->release(address);
}

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

bool decompress(const std::uint8_t* input, std::size_t input_size, std::uint8_t* output, std::size_t output_size) {
    thread_local ScratchAllocator scratch;
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
        BrotliDecoderCreateInstance(scratch_alloc, scratch_free, &scratch));
    if (!state) return false;
    std::size_t available_in = input_size;
    std::size_t available_out = output_size;
    const auto result =
        BrotliDecoderDecompressStream(state.get(), &available_in, &input, &available_out, &output, nullptr);
    // Success means the stream ended exactly here, neither short of nor beyond the recorded size.
    return result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0 && available_out == 0;
}

}  // namespace

PackedTable::PackedTable(std::span<const PackedEntry> entries, const unsigned char* blobs, std::size_t blobs_size)
    : entries_(entries), blobs_(blobs), blobs_size_(blobs_size) {}

const PackedEntry* PackedTable::find(std::string_view key) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const PackedEntry& e, std::string_view k) { return e.key < k; });
    if (it == entries_.end() || it->key != key) return nullptr;
    return &*it;
}

bool PackedTable::contains(std::string_view key) const { return find(key) != nullptr; }

AssetBytes PackedTable::load(std::string_view key) const {
    const PackedEntry* entry = find(key);
    if (entry == nullptr) return nullptr;
    if (entry->blob_offset > blobs_size_ || entry->compressed_size > blobs_size_ - entry->blob_offset) {
        return nullptr;
    }
    const unsigned char* blob = blobs_ + entry->blob_offset;
    if (entry->stored) {
        if (entry->compressed_size != entry->original_size) return nullptr;
        return bytes_in_place(std::string_view(reinterpret_cast<const char*>(blob), entry->original_size));
    }
    DecodedBytes body(entry->original_size);
    if (!decompress(blob, entry->compressed_size, reinterpret_cast<std::uint8_t*>(body.data()), body.size())) {
        return nullptr;
    }
    return std::move(body).share();
}

}  // namespace tapquarry::assets
