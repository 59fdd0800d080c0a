#include "assets/asset_source.hpp"

namespace tapquarry::assets {

AssetBytes bytes_in_place(std::string_view bytes) { return std::make_shared<const std::string_view>(bytes); }

DecodedBytes::DecodedBytes(std::size_t size) : data_(new char[size]), size_(size) {}

AssetBytes DecodedBytes::share() && {
    // One allocation holds the buffer and the view of it that callers see.
    struct Held {
        std::unique_ptr<char[]> data;
        std::string_view view;
    };
    auto held = std::make_shared<Held>();
    held->view = std::string_view(data_.get(), size_);
    held->data = std::move(data_);
    size_ = 0;
    return AssetBytes(held, &held->view);
}

}  // namespace tapquarry::assets
