/*
 * Builds an in-memory pack of a web build folder. Every regular file is read, identical contents
 * share one blob, and each distinct content is Brotli-compressed on up to `jobs` threads.
 * Compressed results can be kept in a cache folder, named by content hash and quality. A cached
 * result is reused only when it still decodes to the same bytes, and entries this run did not use
 * are deleted after a successful run. Files are sorted by key, so their order does not depend on
 * how the folder is listed.
 */
#include "asset_pack.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <sodium.h>

namespace tapquarry::tools {
namespace fs = std::filesystem;
namespace {

// Gives nullopt when the file cannot be opened or a read error occurs. An empty file gives an
// empty string.
std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Media that barely compresses (audio, images, fonts) is stored as it is: served straight from
// the table, where decoding would cost a copy of the whole file on its first request, for a
// saving of a few percent.
constexpr double kStoreAboveRatio = 0.95;
// Example: a 10000-byte file that compresses to 9600 bytes (ratio 0.96) is stored as it is, while
// one that compresses to 9000 bytes stays compressed. Files under 4096 bytes always stay
// compressed.
constexpr std::size_t kStoreFromSize = 4096;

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
    // size now holds the number of bytes actually written, and the rest of the capacity is
    // dropped.
    out.resize(size);
    return out;
}

bool worth_storing_plain(const std::string& content, const std::string& compressed) {
    return content.size() >= kStoreFromSize &&
           static_cast<double>(compressed.size()) > kStoreAboveRatio * static_cast<double>(content.size());
}

std::string cache_name(const std::string& content, int quality) {
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(content.data()), content.size(), nullptr, 0);
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    // The quality is part of the name, so a run at another quality never reuses a blob. Example:
    // quality 11 gives "<64 hex digits>-q11.br".
    return std::string(hex) + "-q" + std::to_string(quality) + ".br";
}

// A cached blob is used only if it still decodes to exactly this content.
bool decodes_to(const std::string& compressed, const std::string& content) {
    // The buffer is exactly the content's size. A blob that decodes to more bytes fails, and one
    // that decodes to fewer fails the size check.
    std::string decoded(content.size(), '\0');
    std::size_t size = decoded.size();
    const auto result = BrotliDecoderDecompress(compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()),
                                                &size, reinterpret_cast<std::uint8_t*>(decoded.data()));
    return result == BROTLI_DECODER_RESULT_SUCCESS && size == content.size() && decoded == content;
}

void store_in_cache(const fs::path& file, const std::string& compressed) {
    // Writes a ".tmp" file beside the target and renames it over the target, so no reader sees a
    // half-written entry. Errors are ignored, and the content is simply compressed again on the
    // next run.
    const fs::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(compressed.data(), static_cast<std::streamsize>(compressed.size()));
        if (!out) return;
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
}

std::optional<std::string> compress_cached(const std::string& content, const PackOptions& options) {
    if (options.cache_dir.empty()) return compress(content, options.quality);
    const fs::path file = options.cache_dir / cache_name(content, options.quality);
    if (std::optional<std::string> cached = read_file(file); cached && decodes_to(*cached, content)) return cached;
    std::optional<std::string> compressed = compress(content, options.quality);
    if (compressed) store_in_cache(file, *compressed);
    return compressed;
}

void prune_cache(const PackOptions& options, const std::vector<std::string>& contents) {
    if (options.cache_dir.empty()) return;
    std::unordered_map<std::string, bool> used;
    // Only names made from this run's contents survive. Any other file in the folder, leftover
    // ".tmp" files included, is removed.
    for (const std::string& content : contents) used[cache_name(content, options.quality)] = true;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(options.cache_dir, ec)) {
        if (!used.contains(entry.path().filename().string())) fs::remove(entry.path(), ec);
    }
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

    if (!options.cache_dir.empty()) {
        // libsodium is needed only for cache names, so it is set up only when a cache is used.
        if (sodium_init() < 0) return {std::nullopt, "libsodium could not be initialised"};
        fs::create_directories(options.cache_dir, ec);
        if (ec) return {std::nullopt, "cannot create " + options.cache_dir.string() + ": " + ec.message()};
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
        // The file's bytes are the map key, and the value is its blob index, which is also its
        // index in `contents`. Example: two identical images both point at blob 0.
        auto [found, inserted] = blob_of_content.try_emplace(*bytes, contents.size());
        if (inserted) {
            pack.blobs.push_back({{}, bytes->size(), false});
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
        // Each thread takes the next index from the shared counter, so each content is compressed
        // once and each thread writes only its own blob slot. After a failure, the other threads
        // stop at their next take.
        for (std::size_t i = next++; i < contents.size() && !failed; i = next++) {
            std::optional<std::string> compressed = compress_cached(contents[i], options);
            if (!compressed) {
                failed = true;
                return;
            }
            PackedBlob& blob = pack.blobs[i];
            blob.stored = worth_storing_plain(contents[i], *compressed);
            blob.data = blob.stored ? contents[i] : std::move(*compressed);
        }
    };
    // The thread count is clamped to between 1 and the number of contents; with jobs 2 and one
    // content, no extra thread starts. The calling thread works as one of them.
    const unsigned jobs = std::max(1u, std::min<unsigned>(options.jobs, static_cast<unsigned>(contents.size())));
    std::vector<std::jthread> threads;
    for (unsigned j = 1; j < jobs; ++j) threads.emplace_back(worker);
    worker();
    // Destroying the jthreads joins them, so every blob is filled before the failure check.
    threads.clear();
    if (failed) return {std::nullopt, "Brotli compression failed"};
    prune_cache(options, contents);
    return {std::move(pack), {}};
}

}  // namespace tapquarry::tools
