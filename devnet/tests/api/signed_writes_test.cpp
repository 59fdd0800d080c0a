// Wallet-scoped writes over HTTP: a wallet with a registered mining key changes only through requests
// signed with that key; play-only names write their hour bank unsigned and are never ranked.
#include <gtest/gtest.h>

#include "support/devnet_process.hpp"
#include "support/http_client.hpp"
#include "support/signing.hpp"
#include "support/wallet_keys.hpp"

namespace devnet::testing {
namespace {

using nlohmann::json;
using headers = std::vector<std::pair<std::string, std::string>>;

// One devnet process serves the whole suite and keeps its state between tests. The owner key is
// made and registered once, through the admin port, before any test runs.
class signed_writes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        devnet = new devnet_process();
        owner_key = new key_pair(key_pair::generate());
        register_wallet_key(devnet->admin_port(), "owner", *owner_key);
    }
    static void TearDownTestSuite() {
        delete devnet;
        delete owner_key;
    }

    // Adds the JSON content type to whatever proof headers are passed in.
    static http_reply post(const std::string& target, const json& body, headers extra = {}) {
        extra.emplace_back("Content-Type", "application/json");
        return http_request(devnet->port(), {.method = "POST", .target = target, .body = body.dump(), .headers = extra});
    }
    // The proof covers the method, the target, the exact body text and a fresh timestamp. post
    // dumps the same json again, so the signed text and the sent text match.
    static http_reply signed_post(const std::string& target, const json& body, const key_pair& key) {
        return post(target, body, key.write_headers("POST", target, body.dump(), fresh_timestamp_ms()));
    }
    static json get(const std::string& target) { return http_request(devnet->port(), {.target = target}).json(); }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline devnet_process* devnet = nullptr;
    static inline key_pair* owner_key = nullptr;
};

// Every wallet-scoped write names the wallet in its body; the owner's wallet is "owner".
struct write_call {
    std::string target;
    json body;
};

// One call for each wallet-scoped write route, all naming the owner's wallet under wallet or
// walletName.
const write_call owner_writes[] = {
    {"/api/hours/earn", {{"wallet", "owner"}, {"hours", 5}}},
    {"/api/hours/mining-start", {{"wallet", "owner"}}},
    {"/api/hours/mining-stop", {{"wallet", "owner"}}},
    {"/api/hours/daily-login", {{"wallet", "owner"}}},
    {"/api/hours/fortune-cookie", {{"wallet", "owner"}}},
    {"/api/scores", {{"walletName", "owner"}, {"totalTaps", 900}, {"streak", 9}, {"sessionTaps", 900}}},
    {"/api/game-scores", {{"gameId", "tile-merge"}, {"wallet", "owner"}, {"value", 2048}}},
    {"/api/king-board/leaderboard?mode=ai_normal", {{"walletName", "owner"}, {"score", 2900}}},
    {"/api/leaders/payouts/ack", {{"wallet", "owner"}, {"ids", {1}}}},
    {"/api/miner/report-wallet-addr", {{"wallet", "owner"}, {"walletAddress", "0:" + std::string(64, 'e')}}},
    {"/api/miner/report-balance", {{"wallet", "owner"}, {"torq", 999}}},
    {"/api/miner/notify-token", {{"wallet", "owner"}}},
};

// Each unsigned write is refused with 401 and signature_required. The reads afterwards show none
// took effect: no balance, no value on any metric and empty game boards.
TEST_F(signed_writes, unsigned_writes_to_a_keyed_wallet_change_nothing) {
    for (const auto& w : owner_writes) {
        auto reply = post(w.target, w.body);
        EXPECT_EQ(reply.status, 401) << w.target << ": " << reply.body;
        EXPECT_EQ(reply.json()["code"], "signature_required") << w.target;
    }
    EXPECT_EQ(get("/api/hours/balance?wallet=owner")["balance"], 0);
    for (const char* metric : {"taps", "hours", "torq", "streak"})
        EXPECT_EQ(get(std::string("/api/leaders?wallet=owner&metric=") + metric)["myValue"], 0) << metric;
    EXPECT_EQ(get("/api/tile-merge/leaderboard?mode=endless")["entries"], json::array());
    EXPECT_EQ(get("/api/king-board/leaderboard?mode=ai_normal")["entries"], json::array());

    // The owner's own bonuses are still there to claim.
    auto login = signed_post("/api/hours/daily-login", {{"wallet", "owner"}}, *owner_key);
    // A claim made with the key still finds the day's log-in and cookie unclaimed, so the refused
    // calls did not use them up.
    EXPECT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(login.json()["alreadyClaimedToday"], false);
    auto cookie = signed_post("/api/hours/fortune-cookie", {{"wallet", "owner"}}, *owner_key);
    EXPECT_EQ(cookie.json()["alreadyClaimed"], false) << cookie.body;
}

// Signed with the owner's key, every write is accepted, and the balance report and the tile-merge
// score then appear on their boards.
TEST_F(signed_writes, every_write_takes_the_owners_signature) {
    for (const auto& w : owner_writes) {
        auto reply = signed_post(w.target, w.body, *owner_key);
        EXPECT_EQ(reply.status, 200) << w.target << ": " << reply.body;
    }
    EXPECT_EQ(get("/api/leaders?wallet=owner&metric=torq")["myValue"], 999);
    EXPECT_EQ(get("/api/tile-merge/leaderboard?mode=endless")["entries"][0]["walletName"], "owner");
}

TEST_F(signed_writes, proofs_that_do_not_hold_are_refused_with_their_code) {
    const std::string target = "/api/hours/earn";
    const json body = {{"wallet", "owner"}, {"hours", 2}};
    const key_pair stranger = key_pair::generate();
    // Each proof below gets its own timestamp.
    auto now = fresh_timestamp_ms();
    // Signed for 1 hour but sent with a body asking for 2.
    auto tampered = owner_key->write_headers("POST", target, json{{"wallet", "owner"}, {"hours", 1}}.dump(), now);
    // A valid signature, but made for another route.
    auto other_path = owner_key->write_headers("POST", "/api/hours/fortune-cookie", body.dump(), now + 1);
    auto malformed = owner_key->write_headers("POST", target, body.dump(), now + 2);
    // The third header gets non-hex characters in place of its first two.
    malformed[2].second = "zz" + malformed[2].second.substr(2);
    auto no_timestamp = owner_key->write_headers("POST", target, body.dump(), now + 3);
    // Drops the second header, leaving the proof without a timestamp.
    no_timestamp.erase(no_timestamp.begin() + 1);
    struct row {
        std::string what;
        headers proof;
        std::string code;
    };
    // The stranger's key signs correctly but is not registered. Timestamps 61 s on either side of
    // now are refused as stale.
    const row rows[] = {
        {"a stranger's key", stranger.write_headers("POST", target, body.dump(), now), "key_not_registered"},
        {"another body", tampered, "signature_invalid"},
        {"another path", other_path, "signature_invalid"},
        {"not hex", malformed, "signature_invalid"},
        {"no timestamp", no_timestamp, "signature_invalid"},
        {"61 s old", owner_key->write_headers("POST", target, body.dump(), now - 61'000), "signature_stale"},
        {"61 s ahead", owner_key->write_headers("POST", target, body.dump(), now + 61'000), "signature_stale"},
    };
    for (const auto& r : rows) {
        auto reply = post(target, body, r.proof);
        EXPECT_EQ(reply.status, 401) << r.what << ": " << reply.body;
        EXPECT_EQ(reply.json()["code"], r.code) << r.what;
    }
    // Read after all the refusals, so the last check counts only the accepted write.
    double before = get("/api/hours/balance?wallet=owner")["balance"];

    // A good proof is accepted once. Sending the same headers again is refused as a replay, so the
    // balance rises by the 2 hours only once.
    auto proof = owner_key->write_headers("POST", target, body.dump(), fresh_timestamp_ms());
    EXPECT_EQ(post(target, body, proof).status, 200);
    auto replay = post(target, body, proof);
    EXPECT_EQ(replay.status, 401);
    EXPECT_EQ(replay.json()["code"], "signature_replayed");
    EXPECT_DOUBLE_EQ(get("/api/hours/balance?wallet=owner")["balance"].get<double>(), before + 2);
}

// A name with no registered key may earn, claim the log-in bonus and open the cookie without
// signing, so its balance ends above the 3 hours earned.
TEST_F(signed_writes, guests_keep_an_hour_bank_but_are_never_ranked) {
    for (const char* target : {"/api/hours/earn", "/api/hours/daily-login", "/api/hours/fortune-cookie"}) {
        auto reply = post(target, {{"wallet", "guest-gil"}, {"hours", 3}});
        EXPECT_EQ(reply.status, 200) << target << ": " << reply.body;
    }
    EXPECT_GT(get("/api/hours/balance?wallet=guest-gil")["balance"].get<double>(), 3);

    // Every write that would rank the guest is refused with 403 and guest_not_ranked.
    const write_call ranked[] = {
        {"/api/scores", {{"walletName", "guest-gil"}, {"totalTaps", 5}, {"streak", 0}, {"sessionTaps", 5}}},
        {"/api/game-scores", {{"gameId", "star-tap"}, {"wallet", "guest-gil"}, {"value", 50}}},
        {"/api/star-tap/leaderboard", {{"walletName", "guest-gil"}, {"score", 50}}},
        {"/api/miner/report-balance", {{"wallet", "guest-gil"}, {"torq", 5}}},
        {"/api/miner/report-wallet-addr", {{"wallet", "guest-gil"}, {"walletAddress", "0:" + std::string(64, 'f')}}},
    };
    for (const auto& w : ranked) {
        auto reply = post(w.target, w.body);
        EXPECT_EQ(reply.status, 403) << w.target << ": " << reply.body;
        EXPECT_EQ(reply.json()["code"], "guest_not_ranked") << w.target;
    }
    // Even with a balance, the guest gets no rank and no entry on the hours or streak lists.
    for (const char* metric : {"hours", "streak"}) {
        auto board = get(std::string("/api/leaders?wallet=guest-gil&metric=") + metric);
        EXPECT_TRUE(board["myRank"].is_null()) << metric;
        for (const auto& e : board["entries"]) EXPECT_NE(e["walletName"], "guest-gil") << metric;
    }
}

TEST_F(signed_writes, a_board_refuses_scores_no_round_can_reach) {
    // Sea-grid daily takes 1330 and refuses 1331. The other rows are refused too, each with 400
    // and score_out_of_reach.
    const std::tuple<std::string, json, int> rows[] = {
        {"/api/sea-grid/leaderboard?mode=daily", {{"walletName", "owner"}, {"score", 1330}}, 200},
        {"/api/sea-grid/leaderboard?mode=daily", {{"walletName", "owner"}, {"score", 1331}}, 400},
        {"/api/star-tap/leaderboard", {{"walletName", "owner"}, {"score", 5'000'000}}, 400},
        {"/api/game-scores", {{"gameId", "trivia-run"}, {"board", "solo_en"}, {"wallet", "owner"}, {"value", 2401}}, 400},
        {"/api/game-scores", {{"gameId", "orbit-guard"}, {"wallet", "owner"}, {"value", 1'000'001}}, 400},
    };
    for (const auto& [target, body, status] : rows) {
        auto reply = signed_post(target, body, *owner_key);
        EXPECT_EQ(reply.status, status) << target << " " << body << ": " << reply.body;
        if (status == 400) {
            EXPECT_EQ(reply.json()["code"], "score_out_of_reach");
        }
    }
    // The refused 1331 left the sea-grid top at 1330, and the refused star-tap score left that
    // board empty.
    EXPECT_EQ(get("/api/sea-grid/leaderboard?mode=daily")["entries"][0]["value"], 1330);
    EXPECT_EQ(get("/api/star-tap/leaderboard")["entries"], json::array());
}

} // namespace
} // namespace devnet::testing
