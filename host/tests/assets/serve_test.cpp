#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include "assets/decoded_cache.hpp"
#include "assets/packed_table.hpp"
#include "assets/serve.hpp"

namespace tapquarry::assets::fixture {
const PackedTable& table();
}

namespace {
using tapquarry::assets::serve_from;

std::string fixture_file(const std::string& relative) {
    // Names are UTF-8 (on Windows a narrow path would be read in the ANSI code page).
    const std::u8string name(relative.begin(), relative.end());
    std::ifstream in(std::filesystem::path(FIXTURE_DIST) / std::filesystem::path(name), std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ServeCase {
    const char* request;
    const char* file;  // inside the fixture folder
    const char* content_type;
    friend void PrintTo(const ServeCase& c, std::ostream* os) { *os << '"' << c.request << '"'; }
};

class ServeFixture : public testing::TestWithParam<ServeCase> {};

TEST_P(ServeFixture, AnswersWithTheResolvedFile) {
    const ServeCase& c = GetParam();
    const auto served = serve_from(tapquarry::assets::fixture::table(), c.request);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(*served->body, fixture_file(c.file));
    EXPECT_EQ(served->content_type, c.content_type);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ServeFixture,
    testing::Values(
        ServeCase{"/", "index.html", "text/html"},
        ServeCase{"", "index.html", "text/html"},
        ServeCase{"/index", "index.html", "text/html"},
        ServeCase{"/index.html", "index.html", "text/html"},
        ServeCase{"/mining/dashboard", "index.html", "text/html"},
        ServeCase{"/?lang=ru", "index.html", "text/html"},
        ServeCase{"/#settings", "index.html", "text/html"},
        ServeCase{"/offline", "offline.html", "text/html"},
        ServeCase{"/offline.html/", "offline.html", "text/html"},
        ServeCase{"/guide", "guide/index.html", "text/html"},
        ServeCase{"/guide/", "guide/index.html", "text/html"},
        ServeCase{"/assets/index-Bx12.js", "assets/index-Bx12.js", "text/javascript"},
        ServeCase{"/assets/index-Bx12.js?v=3#top", "assets/index-Bx12.js", "text/javascript"},
        ServeCase{"/assets/index-C9a.css", "assets/index-C9a.css", "text/css"},
        ServeCase{"/manifest.json", "manifest.json", "application/json"},
        ServeCase{"/favicon.svg", "favicon.svg", "image/svg+xml"},
        ServeCase{"/brand-kit-game/cover.webp", "brand-kit-game/cover.webp", "image/webp"},
        ServeCase{"/emoji/hero.png", "emoji/hero.png", "image/png"},
        ServeCase{"/fonts/woff2/inter-latin.woff2", "fonts/woff2/inter-latin.woff2", "font/woff2"},
        ServeCase{"/audio/theme.ogg", "audio/theme.ogg", "audio/ogg"},
        ServeCase{"/quill-sdk/quill_sdk_bg.wasm", "quill-sdk/quill_sdk_bg.wasm", "application/wasm"},
        ServeCase{"/fonts/download-fonts", "fonts/download-fonts", "text/plain"},  // no extension: sniffed
        ServeCase{"/notes/caf%C3%A9%20menu.txt", "notes/café menu.txt", "text/plain"},
        ServeCase{"/notes/caf%c3%a9%20menu.txt", "notes/café menu.txt", "text/plain"},
        // A fallback is typed by what is served, not by the extension asked for.
        ServeCase{"/assets/missing-chunk.js", "index.html", "text/html"},
        // Dot segments and NULs never reach another file, encoded or not.
        ServeCase{"/../index.html", "index.html", "text/html"},
        ServeCase{"/assets/../manifest.json", "index.html", "text/html"},
        ServeCase{"/%2e%2e/%2E%2E/etc/passwd", "index.html", "text/html"},
        ServeCase{"/./favicon.svg", "index.html", "text/html"},
        ServeCase{"/favicon.svg%00.png", "index.html", "text/html"},
        ServeCase{"/%zz", "index.html", "text/html"}));

TEST(ServeFixture, SharedImageIsStoredOnceAndServedIdenticallyUnderBothKeys) {
    const auto& table = tapquarry::assets::fixture::table();
    for (const auto& [a, b] : {std::pair{"/assets/cover-4f2a9c.webp", "/brand-kit-game/cover.webp"},
                               std::pair{"/emoji/hero.png", "/brand-kit-game/hero.png"}}) {
        const auto* first = table.find(a);
        const auto* second = table.find(b);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->blob_offset, second->blob_offset) << a;
        EXPECT_EQ(*serve_from(table, a)->body, *serve_from(table, b)->body) << a;
    }
}

// A small map-backed source shows the fallback order on its own.
class MapSource final : public tapquarry::assets::AssetSource {
public:
    explicit MapSource(std::map<std::string, std::string, std::less<>> files) : files_(std::move(files)) {}
    bool contains(std::string_view key) const override { return files_.find(key) != files_.end(); }
    tapquarry::assets::AssetBytes load(std::string_view key) const override {
        ++loads;
        auto it = files_.find(key);
        if (it == files_.end()) return nullptr;
        return std::make_shared<const std::string>(it->second);
    }
    mutable int loads = 0;

private:
    std::map<std::string, std::string, std::less<>> files_;
};

TEST(ServeFallbacks, FirstPresentKeyWinsInOrder) {
    struct Case {
        std::map<std::string, std::string, std::less<>> files;
        const char* request;
        std::optional<std::string> body;
    };
    const Case cases[] = {
        {{{"/a", "plain"}, {"/a.html", "html"}, {"/a/index.html", "folder"}, {"/index.html", "start"}}, "/a", "plain"},
        {{{"/a.html", "html"}, {"/a/index.html", "folder"}, {"/index.html", "start"}}, "/a", "html"},
        {{{"/a/index.html", "folder"}, {"/index.html", "start"}}, "/a/", "folder"},
        {{{"/index.html", "start"}}, "/a", "start"},
        // Without a start page there is nothing to fall back to.
        {{{"/a", "plain"}}, "/b", std::nullopt},
        {{}, "/", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto served = serve_from(MapSource(c.files), c.request);
        EXPECT_EQ(served ? std::optional(*served->body) : std::nullopt, c.body) << c.request;
    }
}

}  // namespace

namespace {

TEST(DecodedCache, DecodesEachFileOnceAndHandsOutTheSameBytes) {
    const MapSource files({{"/index.html", "start"}, {"/app.js", std::string(40, 'j')}, {"/big.mp3", std::string(100, 'm')}});
    const tapquarry::assets::DecodedCache cache(files, {.max_file = 64, .max_total = 1024});
    const auto first = serve_from(cache, "/app.js");
    const auto again = serve_from(cache, "/app.js?v=2");
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->body.get(), again->body.get());
    EXPECT_EQ(files.loads, 1);
    // The start-page fallback of a client-side route shares the start page's entry.
    EXPECT_EQ(serve_from(cache, "/games/x")->body.get(), serve_from(cache, "/")->body.get());
    EXPECT_EQ(files.loads, 2);

    // Above the per-file cap a file is decoded again on each request and nothing is kept.
    ASSERT_TRUE(serve_from(cache, "/big.mp3"));
    ASSERT_TRUE(serve_from(cache, "/big.mp3"));
    EXPECT_EQ(files.loads, 4);
    EXPECT_EQ(cache.kept_bytes(), 45u);
}

TEST(DecodedCache, StopsKeepingAtItsTotal) {
    const MapSource files({{"/a", std::string(30, 'a')}, {"/b", std::string(30, 'b')}, {"/index.html", "s"}});
    const tapquarry::assets::DecodedCache cache(files, {.max_file = 64, .max_total = 40});
    serve_from(cache, "/a");
    serve_from(cache, "/b");
    serve_from(cache, "/b");
    EXPECT_EQ(cache.kept_bytes(), 30u);
    EXPECT_EQ(files.loads, 3);
}

}  // namespace
