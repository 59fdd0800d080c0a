#include "asset_pack.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <brotli/encode.h>

namespace tapquarry::tools {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::optional<std::string> compress(const std::string& input, int quality) {
    std::size_t capacity = BrotliEncoderMaxCompressedSize(input.size());
    if (capacity == 0) capacity = input.size() + 1024;
    std::string out(capacity, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, input.size(),
                               reinterpret_cast<const std::uint8_t*>(input.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

}  // namespace

PackResult pack_directory(const fs::path& dir, const PackOptions& options) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return {std::nullopt, "folder " + dir.string() + " does not exist"};
    }
    if (!fs::is_regular_file(dir / "index.html", ec)) {
        return {std::nullopt, "folder " + dir.string() + " has no index.html"};
    }

    Pack pack;
    std::vector<std::string> contents;  // distinct contents, parallel to pack.blobs
    std::unordered_map<std::string, std::size_t> blob_of_content;

    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        if (!entry.is_regular_file(ec)) continue;
        std::optional<std::string> bytes = read_file(entry.path());
        if (!bytes) return {std::nullopt, "cannot read " + entry.path().string()};

        const std::string key = "/" + entry.path().lexically_relative(dir).generic_string();
        auto [found, inserted] = blob_of_content.try_emplace(*bytes, contents.size());
        if (inserted) {
            pack.blobs.push_back({{}, bytes->size()});
            contents.push_back(std::move(*bytes));
        }
        pack.files.push_back({key, found->second});
    }
    if (ec) return {std::nullopt, "cannot list " + dir.string() + ": " + ec.message()};
    blob_of_content.clear();

    std::sort(pack.files.begin(), pack.files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });

    // Quality 11 is slow; distinct contents compress independently.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto worker = [&] {
        for (std::size_t i = next++; i < contents.size() && !failed; i = next++) {
            std::optional<std::string> compressed = compress(contents[i], options.quality);
            if (!compressed) {
                failed = true;
                return;
            }
            pack.blobs[i].compressed = std::move(*compressed);
        }
    };
    const unsigned jobs = std::max(1u, std::min<unsigned>(options.jobs, static_cast<unsigned>(contents.size())));
    std::vector<std::jthread> threads;
    for (unsigned j = 1; j < jobs; ++j) threads.emplace_back(worker);
    worker();
    threads.clear();
    if (failed) return {std::nullopt, "Brotli compression failed"};
    return {std::move(pack), {}};
}

}  // namespace tapquarry::tools
