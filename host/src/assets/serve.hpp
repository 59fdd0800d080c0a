#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "assets/asset_source.hpp"
#include "assets/decoded_cache.hpp"

namespace tapquarry::assets {

struct ServedAsset {
    AssetBytes body;
    std::string content_type;
};

// Answers requests to the private origin from one source, each file decoded once for the life of
// the process. Serving happens on one thread only (the window's main loop).
class ContentServer {
public:
    explicit ContentServer(const AssetSource& source) : cache_(source) {}
    ~ContentServer() { finish_ahead(); }
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Decodes the start page and the files it names on a worker thread, so that the web view's
    // first requests, made while the window is still being built, find them decoded. Serving
    // waits for the worker before it touches the cache.
    void decode_start_page_ahead();
    void finish_ahead();

    // The path may carry a query string or fragment. Nothing means not found.
    std::optional<ServedAsset> serve(std::string_view request_path);

    const DecodedCache& cache() const { return cache_; }

private:
    DecodedCache cache_;
    std::thread ahead_;
};

// The start page ("/index.html") and the files of the source its src and href attributes name.
std::vector<std::string> start_page_files(const AssetSource& source);

// The web content built into the host, served and decoded ahead as above.
std::optional<ServedAsset> serve(std::string_view request_path);
void decode_start_page_ahead();

// Serving over any source, with nothing kept.
std::optional<ServedAsset> serve_from(const AssetSource& source, std::string_view request_path);

}  // namespace tapquarry::assets
