/*
 * Serves assets through a DecodedCache. The cache can be warmed on a worker thread that loads the
 * start page and the absolute src and href targets it names. serve and the destructor call
 * finish_ahead first, so the worker and the serving thread never touch the cache at once.
 */
#include <algorithm>
#include <system_error>

#include "assets/serve.hpp"

namespace tapquarry::assets {

std::vector<std::string> start_page_files(const AssetSource& source) {
    const std::string start = "/index.html";
    const AssetBytes html = source.load(start);
    if (!html) return {};
    std::vector<std::string> files{start};
    const std::string_view text = *html;
    for (const std::string_view attribute : {"src=\"/", "href=\"/"}) {
        for (std::size_t at = text.find(attribute); at != std::string_view::npos; at = text.find(attribute, at + 1)) {
            // Subtracting one keeps the leading slash, so src="/app.js" yields the key "/app.js".
            const std::size_t begin = at + attribute.size() - 1;
            const std::size_t end = text.find('"', begin);
            if (end == std::string_view::npos) break;
            std::string key(text.substr(begin, end - begin));
            if (source.contains(key) && std::find(files.begin(), files.end(), key) == files.end()) {
                files.push_back(std::move(key));
            }
        }
    }
    return files;
}

void ContentServer::decode_start_page_ahead() {
    // Starts nothing while an earlier worker has not been joined, even if it has already finished.
    if (ahead_.joinable()) return;
    try {
        ahead_ = std::thread([this] {
            for (const std::string& key : start_page_files(cache_)) cache_.load(key);
        });
    } catch (const std::system_error&) {
        // No thread to spare: the files are decoded when first asked for.
    }
}

void ContentServer::finish_ahead() {
    if (ahead_.joinable()) ahead_.join();
}

std::optional<ServedAsset> ContentServer::serve(std::string_view request_path) {
    finish_ahead();
    return serve_from(cache_, request_path);
}

}  // namespace tapquarry::assets
