#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "assets/asset_source.hpp"

namespace tapquarry::assets {

// Keeps each file's decoded bytes after its first load, so that later requests neither decode nor
// allocate, in whatever order they come. The packaged UI is about a megabyte decoded; files above
// `max_file` (long audio) and anything past `max_total` are decoded afresh each time instead.
// Not thread-safe: one thread serves the private origin.
class DecodedCache final : public AssetSource {
public:
    struct Limits {
        std::size_t max_file = 4u << 20;
        std::size_t max_total = 32u << 20;
    };

    explicit DecodedCache(const AssetSource& source) : DecodedCache(source, Limits{}) {}
    DecodedCache(const AssetSource& source, Limits limits) : source_(source), limits_(limits) {}

    bool contains(std::string_view key) const override { return source_.contains(key); }
    AssetBytes load(std::string_view key) const override;

    std::size_t kept_bytes() const { return kept_bytes_; }

private:
    const AssetSource& source_;
    Limits limits_;
    // Loading through a const source still fills the cache.
    mutable std::map<std::string, AssetBytes, std::less<>> kept_;
    mutable std::size_t kept_bytes_ = 0;
};

}  // namespace tapquarry::assets
