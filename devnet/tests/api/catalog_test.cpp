// Bundles and the files around them: ZIP writing and reading, safe entry names, byte ranges, the
// catalog built from a games folder, and the releases folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "content/content_types.hpp"
#include "catalog/file_reply.hpp"
#include "catalog/game_catalog.hpp"
#include "catalog/releases.hpp"
#include "catalog/zip_archive.hpp"

namespace devnet::testing {
namespace {

namespace fs = std::filesystem;

// Makes a fresh folder under the system temp directory, named with a random_device suffix so runs
// do not share state, and deletes the whole tree when the object goes out of scope.
class temp_dir {
public:
    temp_dir() : path_(fs::temp_directory_path() / ("devnet-catalog-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(path_);
    }
    ~temp_dir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

    void write(const std::string& relative, const std::string& content) const {
        auto file = path_ / relative;
        fs::create_directories(file.parent_path());
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before any later code reads it; binary mode keeps bytes unchanged.
        std::ofstream(file, std::ios::binary) << content;
    }

private:
    fs::path path_;
};

// Each name is checked twice: against the path predicate and through write_zip, which must refuse
// exactly the names the predicate rejects. "file..name" passes because ".." is not a whole
// segment, while "dir/" fails on its empty last segment.
TEST(zip_archive, entry_paths) {
    const std::pair<const char*, bool> cases[] = {
        {"index.html", true},        {"assets/sub/a.png", true}, {"file..name", true},
        {"../escape", false},        {"a/../b", false},          {"/absolute", false},
        {"a\\b", false},             {"a//b", false},            {"./a", false},
        {"", false},                 {"c:drive", false},         {"dir/", false},
    };
    for (const auto& [path, safe] : cases) {
        EXPECT_EQ(catalog::is_safe_entry_path(path), safe) << path;
        auto zip = catalog::write_zip({{path, "x"}});
        EXPECT_EQ(zip.has_value(), safe) << path;
    }
}

TEST(zip_archive, round_trip_and_refusals) {
    // The length argument keeps the leading NUL byte, which the C-string constructor would stop
    // at; the data also holds the local header signature bytes, so the round trip must return them
    // as plain data.
    std::string binary("\x00\x01\xff\x50\x4b\x03\x04", 7);
    std::vector<catalog::zip_entry> entries = {{"index.html", "<p>hi</p>"}, {"a/b/c.bin", binary}, {"empty.txt", ""}};
    auto zip = catalog::write_zip(entries);
    ASSERT_TRUE(zip);
    auto back = catalog::read_stored_zip(*zip);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ((*back)[i].path, entries[i].path);
        EXPECT_EQ((*back)[i].data, entries[i].data);
    }
    EXPECT_EQ(catalog::write_zip(entries), zip) << "bundles are reproducible";
    // Two entries with the same path make the writer return no archive.
    EXPECT_FALSE(catalog::write_zip({{"same", "1"}, {"same", "2"}}));
    // 0xCBF43926 is the standard CRC-32 check value for the ASCII digits 1 to 9.
    EXPECT_EQ(catalog::crc32("123456789"), 0xCBF43926u);

    std::string corrupted = *zip;
    // A local header is 30 fixed bytes followed by the name, so with "index.html" (10 bytes)
    // offset 40 is the first data byte; flipping one bit there must fail the CRC check.
    corrupted[40] ^= 0x20; // inside the first entry's data
    EXPECT_FALSE(catalog::read_stored_zip(corrupted));

    // A local header offset near 2^32 wrapped past the bounds check and read far outside.
    std::string far = *zip;
    auto central = far.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // Offset 42 in a central directory record holds the local header offset, stored little-endian,
    // so these bytes give 0xFFFFFFF0, 16 below 2^32.
    for (int i = 0; i < 4; ++i) far[central + 42 + i] = i == 0 ? '\xf0' : '\xff';
    EXPECT_FALSE(catalog::read_stored_zip(far));
}

TEST(byte_ranges, parsing) {
    struct row {
        const char* header;
        std::uint64_t size;
        catalog::range_kind kind;
        std::uint64_t first;
        std::uint64_t last;
    };
    using k = catalog::range_kind;
    // Suffix forms count from the end: "-10" of 100 bytes gives 90-99, "-500" clamps to 0-99, and
    // an end past the size clamps to 99. A start at or past the size, a zero suffix, or any range
    // on an empty file is unsatisfiable. A reversed range, a list of ranges, another unit or junk
    // is ignored and the whole file is served.
    const row rows[] = {
        {"bytes=0-9", 100, k::partial, 0, 9},
        {"bytes=90-", 100, k::partial, 90, 99},
        {"bytes=-10", 100, k::partial, 90, 99},
        {"bytes=-500", 100, k::partial, 0, 99},
        {"bytes=95-200", 100, k::partial, 95, 99},
        {"BYTES=1-1", 100, k::partial, 1, 1},
        {"bytes=100-", 100, k::unsatisfiable, 0, 0},
        {"bytes=100-200", 100, k::unsatisfiable, 0, 0},
        {"bytes=-0", 100, k::unsatisfiable, 0, 0},
        {"bytes=0-", 0, k::unsatisfiable, 0, 0},
        {"bytes=5-2", 100, k::whole, 0, 0},
        {"bytes=0-1,5-6", 100, k::whole, 0, 0},
        {"items=0-1", 100, k::whole, 0, 0},
        {"bytes=abc", 100, k::whole, 0, 0},
        {"bytes=1-x", 100, k::whole, 0, 0},
    };
    for (const auto& r : rows) {
        catalog::byte_range range;
        // The out-parameter is compared only for partial results; for the other kinds its contents
        // are not checked.
        EXPECT_EQ(catalog::parse_range(r.header, r.size, range), r.kind) << r.header;
        if (r.kind == k::partial) {
            EXPECT_EQ(range.first, r.first) << r.header;
            EXPECT_EQ(range.last, r.last) << r.header;
        }
    }
}

TEST(byte_ranges, replies) {
    std::string data = "0123456789";
    struct row {
        std::optional<std::string> range;
        int status;
        std::string body;
        std::optional<std::string> content_range;
    };
    const row rows[] = {
        {std::nullopt, 200, data, std::nullopt},
        {"bytes=2-4", 206, "234", "bytes 2-4/10"},
        {"bytes=-3", 206, "789", "bytes 7-9/10"},
        {"bytes=10-", 416, R"({"error":"requested range not satisfiable"})", "bytes */10"},
    };
    for (const auto& r : rows) {
        http::request req;
        req.method = "GET";
        if (r.range) req.headers.emplace_back("range", *r.range);
        auto res = catalog::file_reply(req, data, "audio/mpeg");
        EXPECT_EQ(res.status, r.status) << r.range.value_or("none");
        EXPECT_EQ(res.body, r.body);
        EXPECT_EQ(res.header("content-range"), r.content_range);
        if (r.status != 416) {
            EXPECT_EQ(res.header("content-type"), "audio/mpeg");
            EXPECT_EQ(res.header("accept-ranges"), "bytes");
        }
    }
}

TEST(content_types, by_extension) {
    // Only the last extension counts and it is matched without regard to case, so "index.js.map"
    // is JSON and "JS" is JavaScript; a dot inside a folder name does not make an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"index.html", "text/html; charset=utf-8"}, {"dir/app.JS", "text/javascript; charset=utf-8"},
        {"manifest.json", "application/json; charset=utf-8"}, {"track-1.MP3", "audio/mpeg"},
        {"loop.ogg", "audio/ogg"}, {"hero.png", "image/png"}, {"core.wasm", "application/wasm"},
        {"font.woff2", "font/woff2"}, {"clip.webm", "video/webm"}, {"README", "application/octet-stream"},
        {"a.tar.unknown", "application/octet-stream"}, {"dots.in.dir/noext", "application/octet-stream"},
        {"assets/index.js.map", "application/json; charset=utf-8"}, {"site.webmanifest", "application/manifest+json"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(content::content_type_for(path), type) << path;
}

TEST(game_catalog, built_from_folders) {
    temp_dir games;
    games.write("arcade/manifest.json",
                R"({"name":"Arcade","version":"2.1.0","categories":["action",7],"author":"Ann","icon":"icon.png"})");
    games.write("arcade/index.html", "<html></html>");
    games.write("arcade/icon.png", "PNG");
    games.write("arcade/js/game.js", "ready()");
    games.write("arcade/.secret", "left out");
    games.write("tunes/manifest.json",
                R"({"name":"Tunes","version":"1.0.0","author":7,"tracks":[{"filename":"track-1.mp3","title":"One"}]})");
    games.write("tunes/track-1.mp3", "ID3");
    games.write("nomanifest/index.html", "x");
    games.write("Bad_Id/manifest.json", R"({"name":"Bad","version":"1"})");
    games.write("noversion/manifest.json", R"({"name":"No version"})");
    games.write("badversion/manifest.json", R"({"name":"Bad version","version":"1.0 beta"})");
    games.write("lost-icon/manifest.json", R"({"name":"Lost","version":"1","icon":"none.png"})");
    games.write("outside.txt", "not in any bundle");
    fs::create_symlink(games.path() / "outside.txt", games.path() / "arcade" / "link.txt");

    std::vector<std::string> problems;
    // Of the seven folders written, two load as games and the test expects five problems; loose
    // files such as outside.txt are not folders and give no game.
    auto catalog = catalog::game_catalog::load(games.path(), problems);
    EXPECT_EQ(problems.size(), 5u);

    auto json = catalog.catalog_json();
    ASSERT_EQ(json["games"].size(), 2u);
    const auto& arcade = json["games"][0];
    EXPECT_EQ(arcade["id"], "arcade");
    EXPECT_EQ(arcade["name"], "Arcade");
    EXPECT_EQ(arcade["version"], "2.1.0");
    // The numeric 7 in the categories list is dropped and only text values remain.
    EXPECT_EQ(arcade["categories"], nlohmann::json::array({"action"}));
    EXPECT_EQ(arcade["author"], "Ann");
    EXPECT_EQ(arcade["icon"], "/games/arcade/icon.png");
    // The bundle URL carries the version as a query value, so a new version gives a new URL.
    EXPECT_EQ(arcade["bundleUrl"], "/bundles/arcade.zip?v=2.1.0");
    // trackCount appears only for a manifest with tracks.
    EXPECT_FALSE(arcade.contains("trackCount"));
    const auto& tunes = json["games"][1];
    EXPECT_EQ(tunes["trackCount"], 1);
    EXPECT_EQ(tunes["author"], "Tapquarry");  // an author that is not text reads as ours
    EXPECT_EQ(tunes["categories"], nlohmann::json::array());

    const auto* bundle = catalog.find("arcade");
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(arcade["bundleSize"], bundle->zip.size());
    auto entries = catalog::read_stored_zip(bundle->zip);
    ASSERT_TRUE(entries);
    std::vector<std::string> paths;
    for (const auto& e : *entries) paths.push_back(e.path);
    // Entries come out in sorted path order, and the hidden .secret file and link.txt, a symlink
    // to a file outside the folder, are left out of the bundle.
    EXPECT_EQ(paths, (std::vector<std::string>{"icon.png", "index.html", "js/game.js", "manifest.json"}));
    EXPECT_EQ(bundle->files.at("js/game.js"), "ready()");
    EXPECT_EQ(catalog.find("nomanifest"), nullptr);
}

// version.json fails first when missing and then when it lacks minSupported, and unknown keys such
// as "x" are dropped from the result. A missing desktop manifest gives no result and leaves the
// problem empty, while one without platforms sets a problem.
TEST(release_shelf, documents_and_downloads) {
    temp_dir dir;
    catalog::release_shelf shelf(dir.path());
    std::string problem;

    EXPECT_FALSE(shelf.version_info(problem));
    EXPECT_EQ(problem, "version information is not published");
    dir.write("version.json", R"({"deskapp":"1.6.33","apk":"1.6.30","web":"1.6.33","notes":"- fixes"})");
    EXPECT_FALSE(shelf.version_info(problem));
    EXPECT_EQ(problem, "version information lacks minSupported");
    dir.write("version.json",
              R"({"deskapp":"1.6.33","apk":"1.6.30","web":"1.6.33","minSupported":"1.0.0","notes":"- fixes","x":1})");
    auto info = shelf.version_info(problem);
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["minSupported"], "1.0.0");
    EXPECT_FALSE(info->contains("x"));

    problem.clear();
    EXPECT_FALSE(shelf.desktop_manifest(problem));
    EXPECT_TRUE(problem.empty()) << "no manifest means no update";
    dir.write("deskapp-latest.json", R"({"version":"1.6.33"})");
    EXPECT_FALSE(shelf.desktop_manifest(problem));
    EXPECT_FALSE(problem.empty());
    dir.write("deskapp-latest.json",
              R"({"version":"1.6.33","platforms":{"windows-x86_64":{"url":"https://x/setup.exe","signature":"s"}}})");
    problem.clear();
    ASSERT_TRUE(shelf.desktop_manifest(problem));

    dir.write("downloads/Tapquarry-latest-setup.exe", "MZ");
    dir.write("secret.txt", "outside downloads");
    fs::create_symlink(dir.path() / "secret.txt", dir.path() / "downloads" / "link.exe");
    // Only plain names of regular files directly inside downloads are served; traversal, dot
    // names, spaces, subpaths and a symlink pointing outside all give nothing.
    const std::pair<const char*, bool> names[] = {
        {"Tapquarry-latest-setup.exe", true}, {"missing.apk", false}, {"../secret.txt", false},
        {"..", false}, {".hidden", false}, {"a b.exe", false}, {"sub/x.exe", false}, {"link.exe", false},
    };
    for (const auto& [name, found] : names) EXPECT_EQ(shelf.download(name).has_value(), found) << name;
}

TEST(game_catalog, test_bundle_climbs_out_of_its_folder) {
    temp_dir games;
    std::vector<std::string> problems;
    auto catalog = catalog::game_catalog::load(games.path(), problems);
    // Only known test bundle names are accepted.
    EXPECT_FALSE(catalog.add_test_bundle("unknown"));
    ASSERT_TRUE(catalog.add_test_bundle("zip-slip"));
    const auto* bundle = catalog.find("zip-slip");
    ASSERT_NE(bundle, nullptr);
    // The bundle holds an entry whose path climbs out of its folder, so the reader refuses it, yet
    // the catalog still lists it with a bundleSize equal to its stored bytes.
    EXPECT_NE(bundle->zip.find("../escape.js"), std::string::npos);
    EXPECT_FALSE(catalog::read_stored_zip(bundle->zip)) << "our own reader refuses it too";
    auto json = catalog.catalog_json();
    ASSERT_EQ(json["games"].size(), 1u);
    EXPECT_EQ(json["games"][0]["bundleSize"], bundle->zip.size());
}

} // namespace
} // namespace devnet::testing
