#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace tapquarry::assets {

// A file's bytes, shared and never changed: a cached file is handed out without copying. The
// pointer keeps whatever holds the bytes alive; bytes built into the program need no holder.
using AssetBytes = std::shared_ptr<const std::string_view>;

// Bytes that live as long as the program (the packed table's own), handed out in place.
AssetBytes bytes_in_place(std::string_view bytes);

// A buffer of a known size for a file being decoded, then shared as AssetBytes. Its bytes are
// not cleared first: the decoder writes every one.
class DecodedBytes {
public:
    explicit DecodedBytes(std::size_t size);
    char* data() { return data_.get(); }
    std::size_t size() const { return size_; }
    AssetBytes share() &&;

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_;
};

// Where resolved keys are looked up. Keys are absolute paths ("/index.html"); lookup is exact.
class AssetSource {
public:
    virtual ~AssetSource() = default;
    virtual bool contains(std::string_view key) const = 0;
    // The file's bytes, or null when the key is absent or its entry cannot be read.
    virtual AssetBytes load(std::string_view key) const = 0;
};

}  // namespace tapquarry::assets
