/*
 * A kept body is returned without touching the source. Otherwise the body is loaded, and it is
 * kept only while it fits both the per-file and the total limit.
 */
#include "assets/decoded_cache.hpp"

namespace tapquarry::assets {

AssetBytes DecodedCache::load(std::string_view key) const {
    if (auto it = kept_.find(key); it != kept_.end()) return it->second;
    AssetBytes body = source_.load(key);
    if (body && body->size() <= limits_.max_file && kept_bytes_ + body->size() <= limits_.max_total) {
        kept_bytes_ += body->size();
        kept_.emplace(std::string(key), body);
    }
    return body;
}

}  // namespace tapquarry::assets
