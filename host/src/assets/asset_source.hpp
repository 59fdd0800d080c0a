#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tapquarry::assets {

// A file's bytes, shared and never changed: a cached file is handed out without copying.
using AssetBytes = std::shared_ptr<const std::string>;

// Where resolved keys are looked up. Keys are absolute paths ("/index.html"); lookup is exact.
class AssetSource {
public:
    virtual ~AssetSource() = default;
    virtual bool contains(std::string_view key) const = 0;
    // The file's bytes, or null when the key is absent or its entry cannot be read.
    virtual AssetBytes load(std::string_view key) const = 0;
};

}  // namespace tapquarry::assets
