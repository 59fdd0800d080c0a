/*
 * Tests pack_directory, which walks a web build folder and returns a pack: file entries keyed by
 * their slash-led path, each pointing into a list of blobs that are either Brotli-compressed or
 * stored raw, with their original size. TempDir gives each test its own scratch folder, and
 * decompress turns any blob back into bytes so contents can be compared exactly. The tests cover
 * sharing of identical files and key order, the choice to store noise raw, refusal of folders that
 * are not web builds, and the on-disk cache, which must ignore damaged entries and drop unused
 * ones.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include "asset_pack.hpp"

namespace {
namespace fs = std::filesystem;
using tapquarry::tools::pack_directory;

// Owns a scratch folder under the system temp directory for one test; the destructor removes it
// with everything inside, so files from one test never reach another.
class TempDir {
public:
    TempDir() : path_(fs::temp_directory_path() / ("asset-pack-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    // Parent folders are made first because an ofstream does not create them, e.g.
    // "assets/index.js" needs "assets". Binary mode keeps bytes such as '\x7f' and '\0' unchanged.
    void write(const std::string& relative, const std::string& content) const {
        fs::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary) << content;
    }

private:
    fs::path path_;
};

// A stored blob is its own content. Otherwise the output is sized to original_size, the decoder
// writes at most that many bytes and puts the count it wrote back in size, and the resize trims to
// that count. A stream that would decode past original_size fails the expectation.
std::string decompress(const tapquarry::tools::PackedBlob& blob) {
    if (blob.stored) return blob.data;
    std::string out(blob.original_size, '\0');
    std::size_t size = out.size();
    const auto result = BrotliDecoderDecompress(blob.data.size(), reinterpret_cast<const std::uint8_t*>(blob.data.data()),
                                                &size, reinterpret_cast<std::uint8_t*>(out.data()));
    EXPECT_EQ(result, BROTLI_DECODER_RESULT_SUCCESS);
    out.resize(size);
    return out;
}

// Five files, two of them the same 300 bytes, must give four blobs. Keys sort as plain strings, so
// "/assets/..." comes before "/brand-kit-game/..." and "/empty.txt" before "/index.html".
TEST(AssetPack, StoresIdenticalFilesOnceUnderSortedAbsoluteKeys) {
    TempDir dir;
    const std::string image(300, '\x7f');
    dir.write("index.html", "<!doctype html>");
    dir.write("brand-kit-game/cover.webp", image);
    dir.write("assets/cover-1a2b.webp", image);
    dir.write("assets/index.js", "console.log(1)");
    // An empty file still gets a key and a blob that decodes to "".
    dir.write("empty.txt", "");

    const auto result = pack_directory(dir.path(), {.quality = 11, .jobs = 2});
    ASSERT_TRUE(result.pack) << result.error;
    const auto& pack = *result.pack;

    std::vector<std::string> keys;
    for (const auto& file : pack.files) keys.push_back(file.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"/assets/cover-1a2b.webp", "/assets/index.js", "/brand-kit-game/cover.webp",
                                              "/empty.txt", "/index.html"}));
    ASSERT_EQ(pack.blobs.size(), 4u);
    // In sorted order, indices 0 and 2 are "/assets/cover-1a2b.webp" and
    // "/brand-kit-game/cover.webp", the two copies of the image.
    EXPECT_EQ(pack.files[0].blob, pack.files[2].blob);

    const std::map<std::string, std::string> expected{{"/assets/cover-1a2b.webp", image}, {"/assets/index.js", "console.log(1)"},
                                                      {"/brand-kit-game/cover.webp", image}, {"/empty.txt", ""},
                                                      {"/index.html", "<!doctype html>"}};
    // expected.at throws on a key the pack should not have, so an extra file fails the test
    // instead of being skipped.
    for (const auto& file : pack.files) EXPECT_EQ(decompress(pack.blobs[file.blob]), expected.at(file.key)) << file.key;
}

TEST(AssetPack, IncompressibleMediaIsStoredAsItIs) {
    TempDir dir;
    // A fixed seed gives the same noise on every run, so whether each file is stored or compressed
    // does not change from run to run.
    std::mt19937 random(7);
    auto noise = [&](std::size_t size) {
        std::string bytes(size, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        return bytes;
    };
    // Noise from the store threshold up is kept as it is; below it and text are compressed.
    const std::map<std::string, std::pair<std::string, bool>> files{{"/index.html", {"<!doctype html>", false}},
                                                                    {"/audio/small.ogg", {noise(1000), false}},
                                                                    {"/audio/one-block.ogg", {noise(1 << 16), true}},
                                                                    {"/audio/track.ogg", {noise((3 << 16) + 5), true}},
                                                                    {"/script.js", {std::string(8000, 'x'), false}}};
    // substr(1) drops the leading slash to get the path relative to the folder.
    for (const auto& [key, file] : files) dir.write(key.substr(1), file.first);

    const auto result = pack_directory(dir.path(), {.quality = 5, .jobs = 1});
    ASSERT_TRUE(result.pack) << result.error;
    for (const auto& file : result.pack->files) {
        const auto& blob = result.pack->blobs[file.blob];
        const auto& [content, stored] = files.at(file.key);
        EXPECT_EQ(blob.stored, stored) << file.key;
        EXPECT_EQ(decompress(blob), content) << file.key;
    }
}

// Each case checks only that the error contains the expected phrase, not the whole message.
TEST(AssetPack, RefusesAFolderThatIsNotAWebBuild) {
    TempDir dir;
    dir.write("assets/index.js", "x");
    const std::pair<fs::path, std::string> cases[] = {
        {dir.path() / "missing", "does not exist"},
        {dir.path(), "has no index.html"},
    };
    for (const auto& [path, message] : cases) {
        const auto result = pack_directory(path, {});
        EXPECT_FALSE(result.pack);
        EXPECT_NE(result.error.find(message), std::string::npos) << result.error;
    }
}

// Two source files give two cache entries. Every entry is then overwritten with garbage and
// index.html is changed. The second pack must still decode correctly, and the count must be two
// again: the stale entry for the old index.html is gone and fresh entries stand in for the damaged
// ones.
TEST(AssetPack, CacheIsReusedOnlyWhenItStillMatchesAndKeepsOnlyWhatIsUsed) {
    TempDir dir;
    const fs::path cache = dir.path() / "cache";
    fs::create_directories(dir.path() / "dist");
    dir.write("dist/index.html", "<!doctype html><p>one</p>");
    dir.write("dist/audio/theme.ogg", std::string(500, 'o'));
    const tapquarry::tools::PackOptions options{.quality = 11, .jobs = 1, .cache_dir = cache};
    // Counts the entries directly inside the cache folder; it is not recursive.
    auto cache_entries = [&] { return std::distance(fs::directory_iterator(cache), fs::directory_iterator()); };

    ASSERT_TRUE(pack_directory(dir.path() / "dist", options).pack);
    EXPECT_EQ(cache_entries(), 2);

    // A damaged entry is not trusted; a changed file leaves its old entry behind, then pruned.
    for (const auto& entry : fs::directory_iterator(cache)) std::ofstream(entry.path(), std::ios::binary) << "garbage";
    dir.write("dist/index.html", "<!doctype html><p>two</p>");
    const auto result = pack_directory(dir.path() / "dist", options);
    ASSERT_TRUE(result.pack) << result.error;
    for (const auto& file : result.pack->files) {
        const std::string expected = file.key == "/index.html" ? "<!doctype html><p>two</p>" : std::string(500, 'o');
        EXPECT_EQ(decompress(result.pack->blobs[file.blob]), expected) << file.key;
    }
    EXPECT_EQ(cache_entries(), 2);
}

}  // namespace
