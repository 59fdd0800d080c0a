/*
 * Tests serve_from, which strips the query and fragment from a request, percent-decodes it,
 * refuses dot segments and NULs, and then looks the key up in an AssetSource, falling back to
 * key.html, key/index.html and finally /index.html. One group serves from the packed table of a
 * fixture build folder and compares the answers with the folder's real files. A counting MapSource
 * shows the fallback order alone and checks that DecodedCache loads each file once within its
 * per-file and total caps. The last groups check PackedTable's size checks on blobs and
 * ContentServer's decoding of the start page ahead of time.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include "assets/decoded_cache.hpp"
#include "assets/packed_table.hpp"
#include "assets/serve.hpp"

namespace tapquarry::assets::fixture {
// The packed table for the fixture build, whose files fixture_file reads from FIXTURE_DIST for
// comparison.
const PackedTable& table();
}

namespace {
using tapquarry::assets::serve_from;

// Returns the whole file as bytes; if the file cannot be opened, a failed expectation is recorded
// and an empty string is returned.
std::string fixture_file(const std::string& relative) {
    // Names are UTF-8 (on Windows a narrow path would be read in the ANSI code page).
    const std::u8string name(relative.begin(), relative.end());
    std::ifstream in(std::filesystem::path(FIXTURE_DIST) / std::filesystem::path(name), std::ios::binary);
    EXPECT_TRUE(in) << relative;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One request, the fixture file whose bytes must come back, and the content type expected for it.
struct ServeCase {
    const char* request;
    const char* file;  // inside the fixture folder
    const char* content_type;
    // gtest prints a failing parameter with this, so the failure shows the request string instead
    // of raw struct bytes.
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

// Both upper- and lower-case hex escapes decode to the same file with "é" in its name.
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

// Each pair of keys names identical content, so both entries must point at the same blob offset
// and serve equal bodies.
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
    // files_ is taken by value and moved in, so each test's map is owned by its source.
    explicit MapSource(std::map<std::string, std::string, std::less<>> files) : files_(std::move(files)) {}
    bool contains(std::string_view key) const override { return files_.find(key) != files_.end(); }
    // Every call counts as a load, including misses. The returned view points into files_, so it
    // is valid only while this MapSource lives.
    tapquarry::assets::AssetBytes load(std::string_view key) const override {
        ++loads;
        auto it = files_.find(key);
        if (it == files_.end()) return nullptr;
        return std::make_shared<const std::string_view>(it->second);
    }
    // mutable so that the const load can still count calls.
    mutable int loads = 0;

private:
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, std::string, std::less<>> files_;
};

TEST(ServeFallbacks, FirstPresentKeyWinsInOrder) {
    struct Case {
        std::map<std::string, std::string, std::less<>> files;
        const char* request;
        std::optional<std::string> body;
    };
    // The order is: exact key, then key + ".html", then key + "/index.html" (here for "/a/"), then
    // "/index.html". Each case removes the winner of the case before it.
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
        // Bodies are copied into optionals so that "no answer" and "this text" compare in one
        // expectation.
        EXPECT_EQ(served ? std::optional(std::string(*served->body)) : std::nullopt, c.body) << c.request;
    }
}

}  // namespace

namespace {

// Trace: "/app.js" (40 bytes, within max_file 64) loads once and the request with a query reuses
// it, so loads is 1. "/games/x" falls back to /index.html and loads it, so loads is 2, and "/"
// shares that entry. "/big.mp3" (100 bytes) is over the cap, so each of its two requests loads it,
// giving 4. Only 40 + 5 ("start") = 45 bytes are kept.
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

// "/a" (30 bytes) fits in the total of 40. Keeping "/b" as well would need 60, so it is loaded on
// each of its two requests: 3 loads, and 30 bytes kept.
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

namespace {
using tapquarry::assets::PackedEntry;
using tapquarry::assets::PackedTable;

// A stored entry's body is a view into the table's own blob bytes, so two loads must give the same
// data pointer.
TEST(PackedTable, StoredFilesAreHandedOutInPlace) {
    const PackedTable& table = tapquarry::assets::fixture::table();
    int stored = 0;
    for (const PackedEntry& entry : table.entries()) {
        if (!entry.stored) continue;
        ++stored;
        const auto body = table.load(entry.key);
        ASSERT_TRUE(body) << entry.key;
        EXPECT_EQ(*body, fixture_file(std::string(entry.key.substr(1)))) << entry.key;
        // The same bytes each time, with no copy made.
        EXPECT_EQ(body->data(), table.load(entry.key)->data()) << entry.key;
    }
    EXPECT_GT(stored, 0) << "audio/chime.ogg is incompressible";
}

TEST(PackedTable, EntriesThatDoNotFitTheirBlobsAreNotServed) {
    // "hi" as a Brotli stream, then the same two bytes stored.
    const unsigned char blobs[] = {0x8f, 0x00, 0x80, 0x68, 0x69, 0x03, 'h', 'i'};
    // The numbers in each entry are used as blob offset, blob length, original size and stored
    // flag, as the cases show. Every entry that fails is refused outright rather than cut short: a
    // stream whose decoded length differs from the size given, a range that runs past the 8-byte
    // buffer (6 + 3 > 8), or a stored blob whose two sizes differ.
    const PackedEntry entries[] = {
        {"/brotli", 0, 6, 2, false},
        {"/brotli-longer-than-said", 0, 6, 1, false},
        {"/brotli-shorter-than-said", 0, 6, 3, false},
        {"/past-the-end", 6, 3, 3, true},
        {"/stored", 6, 2, 2, true},
        {"/stored-sizes-differ", 6, 2, 1, true},
    };
    // sizeof gives the buffer length, 8 bytes, against which ranges such as /past-the-end are
    // checked.
    const PackedTable table(entries, blobs, sizeof blobs);
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/brotli", "hi"},
        {"/brotli-longer-than-said", std::nullopt},
        {"/brotli-shorter-than-said", std::nullopt},
        {"/past-the-end", std::nullopt},
        {"/stored", "hi"},
        {"/stored-sizes-differ", std::nullopt},
        {"/absent", std::nullopt},
    };
    for (const auto& [key, expected] : cases) {
        const auto body = table.load(key);
        EXPECT_EQ(body ? std::optional(std::string(*body)) : std::nullopt, expected) << key;
    }
}

// Only local paths the start page names and the source contains are listed, each once even though
// app.js is named twice. The external link, "/missing.json" and the unnamed lazy.js are left out.
// The expected order puts the script before the favicon link that comes earlier in the HTML. A
// source with no /index.html gives an empty list.
TEST(ContentServer, StartPageFilesAreTheOnesItNamesThatExist) {
    const MapSource files({{"/index.html",
                            R"(<link rel="icon" href="/favicon.svg"><script type="module" src="/assets/app.js"></script>)"
                            R"(<link rel="modulepreload" href="/assets/app.js"><link href="/assets/app.css" rel="stylesheet">)"
                            R"(<link rel="manifest" href="/missing.json"><a href="https://example.com/x">x</a>)"},
                           {"/favicon.svg", "<svg/>"},
                           {"/assets/app.js", "js"},
                           {"/assets/app.css", "css"},
                           {"/assets/lazy.js", "lazy"}});
    EXPECT_EQ(tapquarry::assets::start_page_files(files),
              (std::vector<std::string>{"/index.html", "/assets/app.js", "/favicon.svg", "/assets/app.css"}));
    EXPECT_TRUE(tapquarry::assets::start_page_files(MapSource({{"/app.js", "js"}, {"/app.css", "css"}})).empty());
}

// finish_ahead waits for the ahead-of-time decoding, so loads_ahead is stable. The kept bytes are
// index.html plus 2 for "js". Serving "/", "/app.js" and "/index.html" then needs no new load,
// while "/lazy.js", which the start page does not name, costs exactly one.
TEST(ContentServer, TheStartPageIsDecodedAheadAndNotAgain) {
    const MapSource files({{"/index.html", R"(<script src="/app.js"></script>)"}, {"/app.js", "js"}, {"/lazy.js", "lazy"}});
    tapquarry::assets::ContentServer server(files);
    server.decode_start_page_ahead();
    server.finish_ahead();
    const int loads_ahead = files.loads;
    EXPECT_EQ(server.cache().kept_bytes(), std::string_view(R"(<script src="/app.js"></script>)").size() + 2);
    for (const char* request : {"/", "/app.js", "/index.html"}) EXPECT_TRUE(server.serve(request)) << request;
    EXPECT_EQ(files.loads, loads_ahead);
    EXPECT_EQ(std::string(*server.serve("/lazy.js")->body), "lazy");
    EXPECT_EQ(files.loads, loads_ahead + 1);
}

}  // namespace
