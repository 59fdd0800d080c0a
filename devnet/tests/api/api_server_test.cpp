// The /api endpoints and the files around them over HTTP, against a devnet process started with
// small fixture folders for games, releases and the web UI. Rules that need time to pass are tested
// on the modules with a manual clock (hours_rules_test and friends).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>

#include "catalog/zip_archive.hpp"
#include "support/devnet_process.hpp"
#include "support/http_client.hpp"

namespace devnet::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Builds a throwaway tree under the system temp folder holding one game, the release files and a
// web UI. The random suffix keeps runs that overlap from sharing a folder.
fs::path make_fixture_dirs() {
    fs::path root = fs::temp_directory_path() / ("devnet-api-" + std::to_string(std::random_device{}()));
    auto write = [&](const std::string& relative, const std::string& content) {
        // Parent folders are made on each write, so files can be written in any order.
        fs::create_directories((root / relative).parent_path());
        // Binary mode writes the bytes exactly as given.
        std::ofstream(root / relative, std::ios::binary) << content;
    };
    // The icon and single track here are what catalog_bundles_and_game_files expects back as
    // "/games/tiny/hero.png" and trackCount 1.
    write("games/tiny/manifest.json",
          R"({"name":"Tiny","version":"0.3.0","categories":["arcade"],"author":"Test","icon":"hero.png",)"
          R"("tracks":[{"filename":"track-1.mp3","title":"One"}]})");
    // 34 bytes long, the length the game-file table checks.
    write("games/tiny/index.html", "<!doctype html><title>tiny</title>");
    write("games/tiny/hero.png", "\x89PNG fixture");
    std::string audio(1000, '\0');
    // Byte i holds i % 251, so the first byte of any range can be predicted from its offset:
    // offset 900 holds 147.
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i % 251);
    write("games/tiny/track-1.mp3", audio);
    // /api/version must return this object unchanged.
    write("releases/version.json",
          R"({"deskapp":"1.6.33","apk":"1.6.31","web":"1.6.33","minSupported":"1.0.0","notes":"- faster | - safer"})");
    // The only file under downloads; other download names must answer 404.
    write("releases/downloads/Tapquarry-latest-setup.exe", "MZ installer");
    write("ui/index.html", "<!doctype html><div id=root></div>");
    write("ui/assets/app.js", "console.log(1)");
    return root;
}

class api_server : public ::testing::Test {
protected:
    // One devnet process serves the whole suite, so state carries over between tests. Each test
    // uses its own wallet names to stay independent of the others.
    static void SetUpTestSuite() {
        dirs = new fs::path(make_fixture_dirs());
        // The whitelist entry has spaces and capitals, yet the hours test expects both "vip" and
        // "VIP" to be whitelisted. Epochs of 20 seconds are what the epoch test relies on.
        devnet = new devnet_process({"--games-dir", (*dirs / "games").string(), "--releases-dir",
                                     (*dirs / "releases").string(), "--ui-dir", (*dirs / "ui").string(),
                                     "--whitelist", " VIP ", "--notify-bot-url", "https://t.me/test_bot",
                                     "--epoch-seconds", "20"});
    }
    // The process is stopped before its folders are removed.
    static void TearDownTestSuite() {
        delete devnet;
        fs::remove_all(*dirs);
        delete dirs;
    }

    // Raw statics, since they live from SetUpTestSuite to TearDownTestSuite rather than per test.
    static inline devnet_process* devnet = nullptr;
    static inline fs::path* dirs = nullptr;

    // Sends no body.
    static http_reply get(const std::string& target, std::vector<std::pair<std::string, std::string>> headers = {}) {
        return http_request(devnet->port(), {.method = "GET", .target = target, .body = "", .headers = headers});
    }
    static http_reply send(const std::string& method, const std::string& target,
                           std::vector<std::pair<std::string, std::string>> headers = {}) {
        return http_request(devnet->port(), {.method = method, .target = target, .body = "", .headers = headers});
    }
    static http_reply post(const std::string& target, const json& body) { return post_raw(target, body.dump()); }
    // The type parameter lets a test send a body under the wrong Content-Type.
    static http_reply post_raw(const std::string& target, const std::string& body,
                               const std::string& type = "application/json") {
        return http_request(devnet->port(), {.method = "POST", .target = target, .body = body,
                                             .headers = {{"Content-Type", type}}});
    }
};

// Each step's answer must carry exactly these values; "~" marks a value checked only for its type.
struct api_step {
    std::string method;
    std::string target;
    // Sent only when the method is POST.
    json body;
    int status;
    // Keys of the answer not listed here are not checked.
    json expect;
};

// Steps run in order against one process, so each step sees the effects of those before it.
void run_steps(const std::vector<api_step>& steps, unsigned short port) {
    for (const auto& s : steps) {
        // Names the step in any failure message.
        SCOPED_TRACE(s.method + " " + s.target + " " + s.body.dump());
        http_call call{.method = s.method, .target = s.target, .body = "", .headers = {}};
        // Only POST steps send their body and a JSON Content-Type.
        if (s.method == "POST") {
            call.body = s.body.dump();
            call.headers = {{"Content-Type", "application/json"}};
        }
        auto reply = http_request(port, call);
        EXPECT_EQ(reply.status, s.status) << reply.body;
        // Every answer must be JSON, errors included.
        EXPECT_NE(reply.header("content-type").value_or("").find("application/json"), std::string::npos);
        json answer = reply.json();
        ASSERT_TRUE(answer.is_object()) << reply.body;
        for (const auto& [key, value] : s.expect.items()) {
            ASSERT_TRUE(answer.contains(key)) << key << " missing in " << reply.body;
            // Starts-with test. "~number" passes for any number, since nlohmann reports "number"
            // for integers and floats alike.
            if (value.is_string() && value.get<std::string>().rfind("~", 0) == 0) {
                std::string type = value.get<std::string>().substr(1);
                EXPECT_EQ(answer[key].type_name(), type) << key;
            } else {
                EXPECT_EQ(answer[key], value) << key;
            }
        }
    }
}

TEST_F(api_server, hours) {
    // The steps trace the daily cap of 48. Earning 1.5 leaves 46.5, a request for 50 is cut to
    // 46.5 for a balance of 48, and a further 0.25 earns nothing. Names are trimmed and
    // lowercased, so " NewUser ", "newuser" and "NEWUSER" are one wallet. The login bonus and
    // fortune cookie each still add 1 once the cap is reached.
    run_steps(
        {
            {"GET", "/api/hours/balance?wallet=%20NewUser%20", {}, 200,
             {{"wallet", "newuser"}, {"balance", 0}, {"totalEarned", 0}, {"earnedToday", 0}, {"dailyRemaining", 48},
              {"dailyCapResetAt", "~number"}, {"isWhitelisted", false}}},
            {"POST", "/api/hours/earn", {{"wallet", " NewUser "}, {"hours", 1.5}, {"source", "game"}}, 200,
             {{"ok", true}, {"earned", 1.5}, {"balance", 1.5}, {"dailyRemaining", 46.5}}},
            {"POST", "/api/hours/earn", {{"wallet", "newuser"}, {"hours", 50}, {"source", "game"}}, 200,
             {{"earned", 46.5}, {"balance", 48}, {"earnedToday", 48}, {"dailyRemaining", 0}}},
            {"POST", "/api/hours/earn", {{"wallet", "newuser"}, {"hours", 0.25}}, 200,
             {{"earned", 0}, {"balance", 48}}},
            {"POST", "/api/hours/mining-start", {{"wallet", "newuser"}}, 200,
             {{"ok", true}, {"isWhitelisted", false}, {"balance", 48}}},
            {"POST", "/api/hours/mining-stop", {{"wallet", "newuser"}}, 200,
             {{"ok", true}, {"balance", "~number"}, {"spent", "~number"}}},
            {"POST", "/api/hours/daily-login", {{"wallet", "newuser"}}, 200,
             {{"ok", true}, {"alreadyClaimedToday", false}, {"miningStreak", 1}, {"bonusHours", 1},
              {"isMilestone", false}, {"unlockedThemes", json::array()}, {"balance", "~number"}}},
            {"POST", "/api/hours/daily-login", {{"wallet", "NEWUSER"}}, 200,
             {{"alreadyClaimedToday", true}, {"miningStreak", 1}, {"bonusHours", 0}}},
            {"POST", "/api/hours/fortune-cookie", {{"wallet", "newuser"}}, 200,
             {{"ok", true}, {"alreadyClaimed", false}, {"streak", 0}, {"newStreak", 1}, {"earned", 1},
              {"dailyRemaining", 0}}},
            {"POST", "/api/hours/fortune-cookie", {{"wallet", "newuser"}}, 200,
             {{"alreadyClaimed", true}, {"newStreak", 1}, {"earned", 0}}},
            {"POST", "/api/hours/mining-start", {{"wallet", "vip"}}, 200, {{"isWhitelisted", true}, {"balance", 0}}},
            {"GET", "/api/hours/balance?wallet=VIP", {}, 200, {{"isWhitelisted", true}}},
            {"POST", "/api/hours/mining-start", {{"wallet", "broke"}, {"minerAddress", "0:" + std::string(64, 'A')}},
             200, {{"ok", true}, {"balance", 0}, {"isMining", false}}},
        },
        devnet->port());

    // Mining started and stopped at once costs (almost) nothing and never more than the elapsed time.
    double balance = get("/api/hours/balance?wallet=newuser").json()["balance"];
    // Expected 48 earned + 1 login bonus + 1 cookie = 50, less whatever the instant mining session
    // spent.
    EXPECT_GT(balance, 49.99);
    EXPECT_LE(balance, 50);
}

TEST_F(api_server, bad_input_is_refused_and_changes_nothing) {
    // Longer than the 16384-byte limit that the body-size row expects.
    const std::string huge(20'000, 'x');
    struct row {
        std::string target;
        std::string body;
        std::string type;
        int status;
        std::string error;
    };
    // Every body names the wallet "victim". The checks after both loops can then show that no
    // refused request stored anything.
    const row rows[] = {
        {"/api/hours/earn", R"({"hours":1})", "application/json", 400, "wallet is required"},
        {"/api/hours/earn", R"({"wallet":"victim","hours":"5"})", "application/json", 400, "hours must be a number"},
        {"/api/hours/earn", R"({"wallet":"victim","hours":-1})", "application/json", 400, "hours must be a positive number"},
        {"/api/hours/earn", R"({"wallet":"victim","hours":0})", "application/json", 400, "hours must be a positive number"},
        {"/api/hours/earn", R"({"wallet":"victim","hours":true})", "application/json", 400, "hours must be a number"},
        {"/api/hours/earn", R"({"wallet":"victim","hours":1e300})", "application/json", 400,
         "hours must not exceed 1000 per request"},
        {"/api/hours/earn", R"({"wallet":42,"hours":1})", "application/json", 400, "wallet must be a string"},
        {"/api/hours/earn", R"({"wallet":"victim'); DROP TABLE api_wallets;--","hours":1})", "application/json", 400,
         "wallet is not a valid wallet name (1-64 of a-z 0-9 . _ -)"},
        {"/api/hours/earn", R"({"wallet":"victim","hours":1,"minerAddress":"0:zz"})", "application/json", 400,
         "minerAddress must be \"0:\" followed by 64 hexadecimal digits"},
        {"/api/hours/earn", R"({"wallet":"victim","hours":1,"source":"<script>"})", "application/json", 400,
         "source must be a short word of a-z 0-9 . _ -"},
        {"/api/hours/earn", R"({"wallet":"victim",)", "application/json", 400, "malformed JSON body"},
        {"/api/hours/earn", R"(["victim",1])", "application/json", 400, "body must be a JSON object"},
        {"/api/hours/earn", R"({"wallet":"victim","hours":1})", "text/plain", 415, "Content-Type must be application/json"},
        {"/api/hours/earn", R"({"wallet":"victim","hours":1,"pad":")" + huge + R"("})", "application/json", 400,
         "request body too large (at most 16384 bytes)"},
        {"/api/hours/daily-login", "{}", "application/json", 400, "wallet is required"},
        {"/api/hours/fortune-cookie", R"({"wallet":"   "})", "application/json", 400, "wallet is required"},
        {"/api/scores", R"({"walletName":"victim","totalTaps":-5,"streak":0,"sessionTaps":1})", "application/json", 400,
         "totalTaps must not be negative"},
        {"/api/scores", R"({"walletName":"victim","totalTaps":1.5,"streak":0,"sessionTaps":1})", "application/json", 400,
         "totalTaps must be a whole number"},
        {"/api/scores", R"({"walletName":"victim","totalTaps":5,"streak":0})", "application/json", 400,
         "sessionTaps is required"},
        {"/api/leaders/payouts/ack", R"({"wallet":"victim","ids":"1"})", "application/json", 400,
         "ids must be an array of payout ids"},
        {"/api/leaders/payouts/ack", R"({"wallet":"victim","ids":["a"]})", "application/json", 400,
         "ids must be an array of payout ids"},
        {"/api/miner/report-balance", R"({"wallet":"victim","torq":-1})", "application/json", 400,
         "torq must not be negative"},
        {"/api/miner/report-wallet-addr", R"({"wallet":"victim"})", "application/json", 400, "walletAddress is required"},
        {"/api/game-scores", R"({"gameId":"nope","wallet":"victim","value":3})", "application/json", 400,
         "unknown game or board"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.body.substr(0, 80));
        // The body is sent raw, so malformed JSON and wrong types reach the server as written.
        auto reply = post_raw(r.target, r.body, r.type);
        EXPECT_EQ(reply.status, r.status);
        EXPECT_EQ(reply.json()["error"], r.error) << reply.body;
    }

    // Query-string inputs are refused the same way, with 400 and a message.
    const std::pair<std::string, std::string> queries[] = {
        {"/api/hours/balance", "wallet is required"},
        {"/api/hours/balance?wallet=a%20b", "wallet is not a valid wallet name (1-64 of a-z 0-9 . _ -)"},
        {"/api/leaders?period=year", "period must be one of all, today, week, month"},
        {"/api/leaders?metric=luck", "metric must be one of taps, hours, torq, streak"},
        {"/api/leaders?limit=0", "limit must be a whole number from 1 to 100"},
        {"/api/leaders?limit=ten", "limit must be a whole number from 1 to 100"},
        {"/api/miner/stats?wallet=demo&days=0", "days must be a whole number from 1 to 30"},
        {"/api/leaders/payouts", "wallet is required"},
    };
    for (const auto& [target, error] : queries) {
        auto reply = get(target);
        EXPECT_EQ(reply.status, 400) << target;
        EXPECT_EQ(reply.json()["error"], error) << target;
    }

    // No refusal above may have created a balance or a leaderboard entry for this wallet.
    auto victim = get("/api/hours/balance?wallet=victim").json();
    EXPECT_EQ(victim["balance"], 0);
    EXPECT_EQ(victim["totalEarned"], 0);
    EXPECT_TRUE(get("/api/leaders?wallet=victim").json()["entries"].empty());
}

TEST_F(api_server, unknown_paths_and_methods_answer_json) {
    struct row {
        std::string method;
        std::string target;
        int status;
        std::optional<std::string> allow;
    };
    // A known path with the wrong method gets 405, and its Allow header names the one method it
    // accepts. Unknown paths, games and boards all get 404.
    const row rows[] = {
        {"GET", "/api/nope", 404, std::nullopt},
        {"GET", "/api/nope/deeper", 404, std::nullopt},
        {"POST", "/api/nope", 404, std::nullopt},
        {"DELETE", "/api/nope/deeper", 404, std::nullopt},
        {"GET", "/api/hours/earn", 405, "POST"},
        {"DELETE", "/api/leaders", 405, "GET"},
        {"GET", "/api/unknown-game/leaderboard", 404, std::nullopt},
        {"GET", "/api/king-board/leaderboard?mode=ai_hard", 404, std::nullopt},
    };
    for (const auto& r : rows) {
        auto reply = send(r.method, r.target);
        EXPECT_EQ(reply.status, r.status) << r.method << " " << r.target;
        EXPECT_TRUE(reply.json()["error"].is_string()) << r.target << ": " << reply.body;
        // Allow is compared only where a row names one.
        if (r.allow) {
            EXPECT_EQ(reply.header("allow"), r.allow) << r.target;
        }
    }
}

TEST_F(api_server, scores_and_leaderboards) {
    // A score is taps plus ten per streak day: 300 + 20 = 320, 500 + 10 = 510, 100 + 0 = 100.
    const std::tuple<const char*, int, int> scores[] = {{"lb-ann", 300, 2}, {"lb-bob", 500, 1}, {"lb-cid", 100, 0}};
    for (const auto& [wallet, taps, streak] : scores) {
        auto reply = post("/api/scores", {{"walletName", wallet}, {"totalTaps", taps}, {"streak", streak},
                                          {"sessionTaps", taps}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(reply.json()["score"], taps + streak * 10);
    }
    // The same wallet in other case: 320 + 2 × 10 = 340, which ranks second behind lb-bob's 510.
    auto again = post("/api/scores", {{"walletName", "LB-ANN"}, {"totalTaps", 320}, {"streak", 2}, {"sessionTaps", 20}});
    EXPECT_EQ(again.json()["rank"], 2);
    EXPECT_EQ(again.json()["score"], 340);

    // With limit 2 the taps list is lb-bob 500 and lb-ann 320. lb-cid's 100 falls outside it, so
    // myRank is null while myValue still reports 100.
    auto leaders = get("/api/leaders?period=today&metric=taps&limit=2&wallet=lb-cid").json();
    EXPECT_EQ(leaders["period"], "today");
    EXPECT_EQ(leaders["metric"], "taps");
    ASSERT_EQ(leaders["entries"].size(), 2u);
    EXPECT_EQ(leaders["entries"][0]["walletName"], "lb-bob");
    EXPECT_EQ(leaders["entries"][0]["value"], 500);
    EXPECT_EQ(leaders["entries"][1]["walletName"], "lb-ann");
    EXPECT_EQ(leaders["entries"][1]["taps"], 320);
    for (const char* field : {"rank", "hoursTotal", "streak", "torqBalance"})
        EXPECT_TRUE(leaders["entries"][0][field].is_number()) << field;
    EXPECT_TRUE(leaders["myRank"].is_null()) << "outside the list";
    EXPECT_EQ(leaders["myValue"], 100);
    EXPECT_EQ(get("/api/leaders?wallet=lb-ann").json()["myRank"], 2);
    // A wallet name no board can hold (a play-only name such as "josé") has no place; the list stays.
    auto odd = get("/api/leaders?period=today&metric=taps&limit=2&wallet=jos%C3%A9");
    EXPECT_EQ(odd.status, 200) << odd.body;
    EXPECT_EQ(odd.json()["entries"].size(), 2u);
    EXPECT_TRUE(odd.json()["myRank"].is_null());

    // Per-game lists at the paths the hub asks for, filled through game score submissions.
    ASSERT_EQ(post("/api/game-scores", {{"gameId", "tile-merge"}, {"wallet", "lb-ann"}, {"value", 2048}}).status, 200);
    ASSERT_EQ(post("/api/game-scores", {{"gameId", "tile-merge"}, {"wallet", "lb-bob"}, {"value", 1024}}).status, 200);
    ASSERT_EQ(post("/api/game-scores", {{"gameId", "card-table"}, {"wallet", "lb-bob"}, {"value", 7}}).status, 200);
    // Card-table values add up: 7 + 5 gives the 12 listed under by-hands.
    ASSERT_EQ(post("/api/game-scores", {{"gameId", "card-table"}, {"wallet", "lb-bob"}, {"value", 5}}).status, 200);
    // Games post to their own list's path; the query picks the board as it does for reading.
    ASSERT_EQ(post("/api/block-stack/leaderboard?mode=marathon", {{"walletName", "lb-cid"}, {"score", 4200}}).status,
              200);
    // A lower score does not replace a higher one; the marathon board keeps 4200.
    ASSERT_EQ(post("/api/block-stack/leaderboard?mode=marathon", {{"walletName", "lb-cid"}, {"score", 900}}).status,
              200);
    // A mode with no board gets 404, and a negative score gets 400.
    EXPECT_EQ(post("/api/block-stack/leaderboard?mode=sprint", {{"walletName", "lb-cid"}, {"score", 1}}).status, 404);
    EXPECT_EQ(post("/api/block-stack/leaderboard?mode=marathon", {{"walletName", "lb-cid"}, {"score", -1}}).status,
              400);
    // Trivia keeps one board per question language.
    ASSERT_EQ(post("/api/trivia-run/leaderboard?mode=solo&language=ru", {{"walletName", "lb-ann"}, {"score", 1750}}).status,
              200);
    EXPECT_EQ(post("/api/trivia-run/leaderboard?mode=solo&language=de", {{"walletName", "lb-ann"}, {"score", 1}}).status,
              404);
    // Boards with no scores give empty arrays. The extra "_" parameter on tile-merge does not
    // change the answer.
    const std::pair<const char*, json> lists[] = {
        {"/api/king-board/leaderboard?mode=ai_normal&limit=50", json::array()},
        {"/api/gem-swap/leaderboard?metric=levels_completed&limit=50", json::array()},
        {"/api/trivia-run/leaderboard?mode=solo&language=en&limit=50", json::array()},
        {"/api/trivia-run/leaderboard?mode=solo&language=ru&limit=50",
         json::array({{{"rank", 1}, {"walletName", "lb-ann"}, {"value", 1750}}})},
        {"/api/tile-merge/leaderboard?mode=endless&limit=50&_=1734150000000_0",
         json::array({{{"rank", 1}, {"walletName", "lb-ann"}, {"value", 2048}},
                      {{"rank", 2}, {"walletName", "lb-bob"}, {"value", 1024}}})},
        {"/api/sea-grid/leaderboard?mode=daily&limit=50", json::array()},
        {"/api/block-stack/leaderboard?mode=marathon&limit=50",
         json::array({{{"rank", 1}, {"walletName", "lb-cid"}, {"value", 4200}}})},
        {"/api/orbit-guard/leaderboard?mode=total&metric=score&limit=50", json::array()},
        {"/api/card-table/leaderboard/by-hands?limit=50",
         json::array({{{"rank", 1}, {"walletName", "lb-bob"}, {"value", 12}}})},
    };
    for (const auto& [target, entries] : lists) {
        auto reply = get(target);
        EXPECT_EQ(reply.status, 200) << target;
        EXPECT_EQ(reply.json()["entries"], entries) << target;
    }

    auto champions = get("/api/leaders/games").json();
    // The first request to a fresh process is not served from a cache.
    EXPECT_EQ(champions["cached"], false);
    bool found = false;
    for (const auto& game : champions["games"]) {
        for (const char* field : {"gameId", "gameName", "metric"}) EXPECT_TRUE(game[field].is_string());
        if (game["gameId"] == "tile-merge") {
            found = true;
            EXPECT_EQ(game["champions"].size(), 2u);
            EXPECT_EQ(game["champions"][0]["walletName"], "lb-ann");
        }
    }
    EXPECT_TRUE(found);

    // Nothing finished yet on a fresh devnet: no payouts, and acknowledging nothing pays nothing.
    EXPECT_EQ(get("/api/leaders/payouts?wallet=lb-bob").json()["payouts"], json::array());
    // Ids that match no payout count for nothing.
    auto ack = post("/api/leaders/payouts/ack", {{"wallet", "lb-bob"}, {"ids", {1, 2}}});
    EXPECT_EQ(ack.status, 200);
    EXPECT_EQ(ack.json()["acknowledged"], 0);
}

TEST_F(api_server, mining_views_reports_and_notifications) {
    auto epoch = get("/api/epoch").json();
    ASSERT_TRUE(epoch["epoch_no"].is_number_integer()) << epoch;
    // Progress lies in the range [0, 100).
    double progress = epoch["progress_pct"];
    EXPECT_GE(progress, 0);
    EXPECT_LT(progress, 100);
    std::int64_t eta = epoch["eta_reset_at"];
    // eta is the start of the next epoch, a multiple of 20000 ms; eta 40000 means epoch 1 is
    // running.
    EXPECT_EQ(eta % 20000, 0) << "epochs of 20 s aligned to Unix time";
    EXPECT_EQ(eta / 20000 - 1, epoch["epoch_no"].get<std::int64_t>());

    // alice and ghost are refused notification links (409) while neither has an approved key.
    run_steps(
        {
            {"GET", "/api/miner/stats?wallet=Demo&days=1", {}, 200,
             {{"wallet", "demo"}, {"minerAddress", "~string"}, {"lockedTorq", 0}, {"currentTaps", 0}}},
            {"GET", "/api/miner/stats?wallet=ghost", {}, 200, {{"minerAddress", nullptr}, {"lockedTorq", 0}}},
            {"GET", "/api/miner/wallet-balance?wallet=demo", {}, 200, {{"wallet", "demo"}, {"liquid", 0}}},
            {"POST", "/api/miner/report-wallet-addr", {{"wallet", "rep"}, {"walletAddress", "0:" + std::string(64, 'b')}},
             200, {{"ok", true}}},
            {"POST", "/api/miner/report-balance", {{"wallet", "rep"}, {"torq", 2.5}, {"walletAddress", nullptr}}, 200,
             {{"ok", true}}},
            {"POST", "/api/miner/notify-token", {{"wallet", "alice"}}, 409, {{"error", "~string"}}},
            {"POST", "/api/miner/notify-token", {{"wallet", "ghost"}}, 409, {{"error", "~string"}}},
        },
        devnet->port());
    // Without days=1 the answer leaves currentTaps out.
    EXPECT_FALSE(get("/api/miner/stats?wallet=demo").json().contains("currentTaps")) << "only for days=1";

    auto torq = get("/api/leaders?metric=torq&wallet=rep").json();
    // The torq balance reported above becomes rep's value on the torq board.
    EXPECT_EQ(torq["myValue"], 2.5);

    // Approves a key for alice through the admin port, after which notify-token stops answering
    // 409.
    http_call approve{.method = "POST", .target = "/devnet/approve",
                      .body = json{{"walletName", "alice"}, {"publicKey", std::string(64, 'c')},
                                   {"appId", "0x" + std::string(64, 'd')}}.dump(),
                      .headers = {{"Content-Type", "application/json"}}};
    ASSERT_EQ(http_request(devnet->admin_port(), approve).status, 200);
    // The name is matched regardless of case.
    auto link = post("/api/miner/notify-token", {{"wallet", "Alice"}});
    ASSERT_EQ(link.status, 200) << link.body;
    // The link must be the configured bot URL with a start value of exactly 32 lowercase
    // hexadecimal digits.
    EXPECT_TRUE(std::regex_match(link.json()["deeplink"].get<std::string>(),
                                 std::regex(R"(https://t\.me/test_bot\?start=[0-9a-f]{32})")));
    // Each call issues a fresh link.
    EXPECT_NE(post("/api/miner/notify-token", {{"wallet", "alice"}}).json()["deeplink"], link.json()["deeplink"]);
    EXPECT_EQ(get("/api/miner/stats?wallet=alice").json()["keyRegistered"], true);
}

TEST_F(api_server, versions_and_downloads) {
    auto version = get("/api/version");
    EXPECT_EQ(version.status, 200);
    EXPECT_EQ(version.json(), (json{{"deskapp", "1.6.33"}, {"apk", "1.6.31"}, {"web", "1.6.33"},
                                    {"minSupported", "1.0.0"}, {"notes", "- faster | - safer"}}));

    // With no manifest file yet, the answer is 204 with an empty body.
    auto none = get("/api/version/deskapp-latest");
    EXPECT_EQ(none.status, 204);
    EXPECT_TRUE(none.body.empty());
    json manifest = {{"version", "1.6.33"}, {"notes", "fixes"}, {"pub_date", "2026-12-15T10:00:00Z"},
                     {"platforms", {{"windows-x86_64", {{"url", "https://example.test/setup.exe"}, {"signature", "sig"}}}}}};
    // Written while the process runs, and served by the very next request, so the file is read on
    // request.
    std::ofstream(*dirs / "releases" / "deskapp-latest.json") << manifest.dump();
    auto published = get("/api/version/deskapp-latest");
    EXPECT_EQ(published.status, 200);
    EXPECT_EQ(published.json(), manifest);
    // Removed so the releases folder is as the fixture left it.
    fs::remove(*dirs / "releases" / "deskapp-latest.json");

    // Encoded ".." forms must not reach files outside the downloads folder.
    const std::tuple<std::string, int, std::string> downloads[] = {
        {"/download/Tapquarry-latest-setup.exe", 200, "MZ installer"},
        {"/download/Tapquarry-latest.apk", 404, ""},
        {"/download/..%2Fversion.json", 404, ""},
        {"/download/%2e%2e", 404, ""},
    };
    for (const auto& [target, status, body] : downloads) {
        auto reply = get(target);
        EXPECT_EQ(reply.status, status) << target;
        if (status == 200) {
            EXPECT_EQ(reply.body, body);
            EXPECT_EQ(reply.header("content-type"), "application/vnd.microsoft.portable-executable");
        }
    }
}

TEST_F(api_server, catalog_bundles_and_game_files) {
    auto catalog = get("/api/games");
    ASSERT_EQ(catalog.status, 200);
    auto games = catalog.json()["games"];
    // The fixture tree holds one game.
    ASSERT_EQ(games.size(), 1u);
    const auto& tiny = games[0];
    EXPECT_EQ(tiny["id"], "tiny");
    EXPECT_EQ(tiny["name"], "Tiny");
    EXPECT_EQ(tiny["version"], "0.3.0");
    EXPECT_EQ(tiny["categories"], json::array({"arcade"}));
    EXPECT_EQ(tiny["author"], "Test");
    EXPECT_EQ(tiny["icon"], "/games/tiny/hero.png");
    EXPECT_EQ(tiny["trackCount"], 1);

    auto bundle = get(tiny["bundleUrl"]);
    ASSERT_EQ(bundle.status, 200);
    EXPECT_EQ(bundle.header("content-type"), "application/zip");
    // bundleSize in the catalog must match the bytes actually served.
    EXPECT_EQ(bundle.body.size(), tiny["bundleSize"].get<std::size_t>());
    auto entries = catalog::read_stored_zip(bundle.body);
    ASSERT_TRUE(entries);
    // The four fixture files: the manifest, the page, the icon and the track.
    EXPECT_EQ(entries->size(), 4u);
    // HEAD reports the same length as the GET body without sending any body.
    auto head = send("HEAD", tiny["bundleUrl"]);
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
    EXPECT_EQ(head.header("content-length"), std::to_string(bundle.body.size()));

    struct row {
        std::string method;
        std::string target;
        std::optional<std::string> range;
        int status;
        std::optional<std::string> type;
        std::optional<std::string> content_range;
        std::optional<std::size_t> length;
    };
    const row rows[] = {
        {"GET", "/games/tiny/index.html?v=1734150000000", std::nullopt, 200, "text/html; charset=utf-8", std::nullopt, 34},
        {"GET", "/games/tiny/hero.png", std::nullopt, 200, "image/png", std::nullopt, std::nullopt},
        {"GET", "/game-files/tiny/manifest.json", std::nullopt, 200, "application/json; charset=utf-8", std::nullopt,
         std::nullopt},
        {"HEAD", "/game-files/tiny/track-1.mp3", std::nullopt, 200, "audio/mpeg", std::nullopt, 1000},
        {"GET", "/games/tiny/track-1.mp3", "bytes=0-99", 206, "audio/mpeg", "bytes 0-99/1000", 100},
        {"GET", "/game-files/tiny/track-1.mp3", "bytes=900-", 206, "audio/mpeg", "bytes 900-999/1000", 100},
        {"HEAD", "/games/tiny/track-1.mp3", "bytes=-10", 206, "audio/mpeg", "bytes 990-999/1000", 10},
        {"GET", "/games/tiny/track-1.mp3", "bytes=5000-", 416, std::nullopt, "bytes */1000", std::nullopt},
        {"GET", "/games/tiny/missing.js", std::nullopt, 404, std::nullopt, std::nullopt, std::nullopt},
        {"GET", "/game-files/nope/index.html", std::nullopt, 404, std::nullopt, std::nullopt, std::nullopt},
        {"GET", "/games/tiny/%2e%2e/%2e%2e/etc/passwd", std::nullopt, 404, std::nullopt, std::nullopt, std::nullopt},
        {"GET", "/games/tiny/..%5c..%5cmanifest.json", std::nullopt, 404, std::nullopt, std::nullopt, std::nullopt},
        {"GET", "/bundles/nope.zip", std::nullopt, 404, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.method + " " + r.target + " " + r.range.value_or(""));
        std::vector<std::pair<std::string, std::string>> headers;
        if (r.range) headers.emplace_back("Range", *r.range);
        auto reply = send(r.method, r.target, headers);
        EXPECT_EQ(reply.status, r.status);
        if (r.type) {
            EXPECT_EQ(reply.header("content-type"), r.type);
        }
        EXPECT_EQ(reply.header("content-range"), r.content_range);
        if (r.length) {
            EXPECT_EQ(reply.header("content-length"), std::to_string(*r.length));
        }
        if (r.method == "HEAD") {
            EXPECT_TRUE(reply.body.empty());
        }
        if (r.status == 206 && r.method == "GET") {
            // substr(6) skips "bytes ", and stoul stops at the dash. "bytes 900-999/1000" gives
            // 900, whose byte is 900 % 251 = 147.
            std::size_t first = std::stoul(r.content_range->substr(6));
            EXPECT_EQ(static_cast<unsigned char>(reply.body[0]), first % 251);
        }
    }
}

TEST_F(api_server, web_ui_with_single_page_fallback) {
    // Paths outside /assets that match no file get the UI's index page; a missing file under
    // /assets gets 404 instead. "/games" here is a UI route, not the game folder.
    const std::tuple<std::string, int, std::string> rows[] = {
        {"/", 200, "text/html; charset=utf-8"},
        {"/leaders", 200, "text/html; charset=utf-8"},
        {"/games", 200, "text/html; charset=utf-8"},
        {"/assets/app.js", 200, "text/javascript; charset=utf-8"},
        {"/assets/missing.js", 404, ""},
    };
    for (const auto& [target, status, type] : rows) {
        auto reply = get(target);
        EXPECT_EQ(reply.status, status) << target;
        if (!type.empty()) {
            EXPECT_EQ(reply.header("content-type"), type) << target;
        }
    }
    // The fallback must return the index page's own content.
    EXPECT_EQ(get("/leaders").body, "<!doctype html><div id=root></div>");
}

TEST_F(api_server, cors_admits_only_the_app_and_devnet_itself) {
    const std::string own = devnet->origin();
    // Admitted: the app's own scheme, devnet's own origin, and localhost on the same port. A
    // foreign site and the "null" origin are refused.
    const std::tuple<std::string, int> rows[] = {
        {"tapquarry://app", 200},
        {own, 200},
        {"http://localhost:" + std::to_string(devnet->port()), 200},
        {"https://evil.example", 403},
        {"null", 403},
    };
    for (const auto& [origin, status] : rows) {
        auto reply = get("/api/games", {{"Origin", origin}});
        EXPECT_EQ(reply.status, status) << origin;
        // An admitted origin is echoed back; a refused one gets no such header at all.
        EXPECT_EQ(reply.header("access-control-allow-origin"), status == 200 ? std::optional(origin) : std::nullopt);
        auto preflight = send("OPTIONS", "/api/hours/earn",
                              {{"Origin", origin}, {"Access-Control-Request-Method", "POST"},
                               {"Access-Control-Request-Headers", "content-type"}});
        // A preflight from an admitted origin gets 204, and any other gets 403.
        EXPECT_EQ(preflight.status, status == 200 ? 204 : 403) << origin;
    }
    // A foreign page's POST is refused before it changes anything.
    auto refused = http_request(devnet->port(), {.method = "POST", .target = "/api/hours/earn",
                                                 .body = R"({"wallet":"cors-victim","hours":5})",
                                                 .headers = {{"Origin", "https://evil.example"},
                                                             {"Content-Type", "application/json"}}});
    EXPECT_EQ(refused.status, 403);
    // Refused before any write, so the wallet still holds nothing.
    EXPECT_EQ(get("/api/hours/balance?wallet=cors-victim").json()["balance"], 0);
}

// The repository's own games folder: the catalog is never empty and its bundles are well formed.
TEST(default_content, music_pack_and_game) {
    devnet_process devnet;
    auto games = http_request(devnet.port(), {.target = "/api/games"}).json()["games"];
    std::map<std::string, json> by_id;
    for (const auto& g : games) by_id[g["id"]] = g;
    ASSERT_TRUE(by_id.count("music-pack"));
    ASSERT_TRUE(by_id.count("star-tap"));
    EXPECT_EQ(by_id["music-pack"]["trackCount"], 5);

    // Collects a bundle's files by path. A bundle that cannot be read gives an empty map after a
    // failed expectation.
    auto fetch_bundle = [&](const json& entry) {
        auto reply = http_request(devnet.port(), {.target = entry["bundleUrl"]});
        auto files = catalog::read_stored_zip(reply.body);
        EXPECT_TRUE(files) << entry["id"];
        std::map<std::string, std::string> out;
        if (files)
            for (auto& f : *files) out[f.path] = f.data;
        return out;
    };
    auto music = fetch_bundle(by_id["music-pack"]);
    auto manifest = json::parse(music["manifest.json"]);
    // Tracks track-1.mp3 to track-5.mp3 must be listed in that order in the manifest.
    for (int n = 1; n <= 5; ++n) {
        std::string name = "track-" + std::to_string(n) + ".mp3";
        ASSERT_TRUE(music.count(name)) << name;
        EXPECT_EQ(manifest["tracks"][n - 1]["filename"], name);
        EXPECT_TRUE(manifest["tracks"][n - 1]["title"].is_string());
        // MPEG audio: an ID3 tag or a frame sync at the start.
        const auto& data = music[name];
        // A frame sync is 0xff followed by a byte with its top three bits set.
        bool mpeg = data.rfind("ID3", 0) == 0 || (static_cast<unsigned char>(data[0]) == 0xff &&
                                                  (static_cast<unsigned char>(data[1]) & 0xe0) == 0xe0);
        EXPECT_TRUE(mpeg) << name;
    }

    auto game = fetch_bundle(by_id["star-tap"]);
    ASSERT_TRUE(game.count("index.html"));
    ASSERT_TRUE(game.count("hero.png"));
    std::string script = game["game.js"];
    // The game script must name each message it exchanges with the hub.
    for (const char* message : {"'game:ready'", "'game:ended'", "'game:exit'", "'hub:pause'", "'hub:theme'"})
        EXPECT_NE(script.find(message), std::string::npos) << message;
    // Game files are served straight from the folder as well as inside the bundle.
    auto hero = http_request(devnet.port(), {.method = "HEAD", .target = "/games/star-tap/hero.png"});
    EXPECT_EQ(hero.status, 200);
    EXPECT_EQ(hero.header("content-type"), "image/png");
}

} // namespace
} // namespace devnet::testing
