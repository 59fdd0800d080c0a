#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tapquarry::assets {

// Where resolved keys are looked up. Keys are absolute paths ("/index.html"); lookup is exact.
class AssetSource {
public:
    virtual ~AssetSource() = default;
    virtual bool contains(std::string_view key) const = 0;
    // The file's bytes, or nothing when the key is absent or its entry cannot be read.
    virtual std::optional<std::string> load(std::string_view key) const = 0;
};

}  // namespace tapquarry::assets
