// The operations of the wire protocol at the JSON level: shapes, types and error answers.
#include "chain/graphql.hpp"
#include "support/chain_fixture.hpp"

namespace devnet::testing {
namespace {

using nlohmann::json;

// Tests here speak the JSON wire protocol directly, against the same fixture network the contract
// tests use.
class Graphql : public chain_fixture {
protected:
    // The query text is a placeholder, since the operation is chosen by operationName. reject
    // becomes the callback execute_graphql consults for an injected rejection.
    chain::graphql_answer call(const std::string& op, json variables, bool reject = false) {
        json body{{"operationName", op}, {"query", "query { _ }"}, {"variables", std::move(variables)}};
        return chain::execute_graphql(*net, body.dump(), [reject] { return reject; });
    }
};

struct malformed_case {
    const char* name;
    std::string body;
    const char* message;  // substring of errors[0].message
};

TEST_F(Graphql, MalformedRequestsAreRefusedWith400) {
    // Each body breaks one thing, and the expected message names the offending field. For example,
    // "taps[0].x" covers both an x of 1.5 and an x of 2^64-1.
    const malformed_case cases[] = {
        {"not JSON", "{\"operationName\":", "malformed JSON"},
        {"not an object", "[1,2]", "JSON object"},
        {"no operationName", R"({"query":"q","variables":{}})", "operationName"},
        {"query not a string", R"({"operationName":"MinerAccount","query":5,"variables":{}})", "query"},
        {"variables not an object", R"({"operationName":"MinerAccount","query":"q","variables":[]})", "variables"},
        {"unknown operation", R"({"operationName":"DropEverything","query":"q","variables":{}})", "unknown operation"},
        {"wrong variable type", R"({"operationName":"MinerAddressByWalletName","query":"q","variables":{"walletName":7}})",
         "walletName"},
        {"missing variable", R"({"operationName":"CanStartSession","query":"q","variables":{"address":"0:00"}})",
         "publicKey"},
        {"malformed address", R"({"operationName":"MinerAccount","query":"q","variables":{"address":"0:xyz"}})",
         "address"},
        {"tap with a fractional coordinate",
         R"({"operationName":"SubmitSessionRoot","query":"q","variables":{"sessionId":"s","root":"00","signature":"00","taps":[{"x":1.5,"y":2,"t":"1"}]}})",
         "taps[0].x"},
        {"duration out of range",
         R"({"operationName":"StartSession","query":"q","variables":{"address":"0:0000000000000000000000000000000000000000000000000000000000000000","publicKey":"0000000000000000000000000000000000000000000000000000000000000000","appId":"0x0000000000000000000000000000000000000000000000000000000000000007","durationMs":5,"timestamp":"1","signature":"00"}})",
         "durationMs"},
        {"tap coordinate 2^64-1 (wraps to -1 as int64)",
         R"({"operationName":"SubmitSessionRoot","query":"q","variables":{"sessionId":"s","root":"00","signature":"00","taps":[{"x":18446744073709551615,"y":2,"t":"1"}]}})",
         "taps[0].x"},
        {"start without its signature",
         R"({"operationName":"StartSession","query":"q","variables":{"address":"0:0000000000000000000000000000000000000000000000000000000000000000","publicKey":"0000000000000000000000000000000000000000000000000000000000000000","appId":"0x0000000000000000000000000000000000000000000000000000000000000007","durationMs":15000}})",
         "signature"},
    };
    for (const auto& c : cases) {
        // No rejection callback is given, since none of these requests is expected to reach a
        // verdict.
        auto answer = chain::execute_graphql(*net, c.body, nullptr);
        EXPECT_EQ(answer.status, 400) << c.name;
        ASSERT_TRUE(answer.body.contains("errors")) << c.name;
        auto message = answer.body["errors"][0]["message"].get<std::string>();
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        // Request errors carry no extensions; an exit_code appears there only for contract
        // refusals.
        EXPECT_FALSE(answer.body["errors"][0].contains("extensions")) << c.name;
    }
    // Only the fixture's wallet exists afterwards, so no malformed request changed any state.
    EXPECT_EQ(net->wallets().size(), 1u);
}

TEST_F(Graphql, HostileWalletNamesAreJustUnknownWallets) {
    for (const char* name : {"x'; DROP TABLE wallets;--", "alice' OR '1'='1", "\"); DELETE FROM miners; --"}) {
        auto answer = call("MinerAddressByWalletName", {{"walletName", name}});
        // An unknown wallet is a GraphQL error inside a 200 answer, whatever characters the name
        // holds.
        EXPECT_EQ(answer.status, 200);
        auto message = answer.body["errors"][0]["message"].get<std::string>();
        EXPECT_NE(message.find("is not active"), std::string::npos) << message;
        EXPECT_EQ(call("MultifactorByName", {{"name", name}}).body["data"]["multifactor"], nullptr);
    }
    // The ordinary lookup still works after the hostile ones.
    EXPECT_EQ(call("MinerAddressByWalletName", {{"walletName", "alice"}}).body["data"]["minerAddress"], address);
}

TEST_F(Graphql, ContractRefusalsCarryTheirExitCode) {
    auto stranger = key_pair::generate();
    auto ts = std::to_string(clock.now_ms());
    auto answer = call("StartSession", {{"address", address},
                                        {"publicKey", stranger.public_hex()},
                                        {"appId", app_id},
                                        {"durationMs", 15000},
                                        {"timestamp", ts},
                                        {"signature", stranger.sign_start(address, app_id, 15000, ts)}});
    // Contract refusals keep HTTP status 200 and put the exit code in errors[0].extensions.
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["errors"][0]["extensions"]["exit_code"], 402);

    // The registered public key without its secret: the start is refused, no session opens.
    auto forged = call("StartSession", {{"address", address},
                                        {"publicKey", key.public_hex()},
                                        {"appId", app_id},
                                        {"durationMs", 15000},
                                        {"timestamp", ts},
                                        {"signature", stranger.sign_start(address, app_id, 15000, ts)}});
    // The registered public key with a stranger's signature is refused with a different exit code
    // from the unregistered key.
    EXPECT_EQ(forged.body["errors"][0]["extensions"]["exit_code"], 53);
    // Confirms the refused start opened no session.
    EXPECT_EQ(call("MinerAccount", {{"address", address}}).body["data"]["miner"]["sessionActive"], false);

    auto claim = call("ClaimReward", {{"address", address},
                                      {"publicKey", key.public_hex()},
                                      {"timestamp", ts},
                                      {"signature", std::string(128, '0')}});
    // An all-zero signature for a registered key is refused with its own exit code.
    EXPECT_EQ(claim.body["errors"][0]["extensions"]["exit_code"], 52);

    auto unknown = call("MinerAccount", {{"address", "0:" + std::string(64, 'a')}});
    EXPECT_EQ(unknown.status, 200);
    // An unknown miner address is an error without an exit code, not a contract refusal.
    EXPECT_FALSE(unknown.body["errors"][0].contains("extensions"));
}

TEST_F(Graphql, SessionAndRewardRoundTrip) {
    auto can = call("CanStartSession", {{"address", address}, {"publicKey", key.public_hex()}});
    EXPECT_EQ(can.body["data"], (json{{"canStart", true}, {"reason", "ready"}}));

    auto start_ts = clock.now_ms();  // a JSON number is taken as well as a decimal string
    // durationMs goes out as a decimal string and timestamp as a number, while the signature
    // covers the decimal text of both.
    auto started = call("StartSession", {{"address", address},
                                         {"publicKey", key.public_hex()},
                                         {"appId", app_id},
                                         {"durationMs", "15000"},
                                         {"timestamp", start_ts},
                                         {"signature", key.sign_start(address, app_id, 15000, std::to_string(start_ts))}});
    ASSERT_TRUE(started.body.contains("data")) << started.body.dump();
    const auto& t = started.body["data"];
    // The clock still stands at t0 from the fixture, so the session starts there and ends 15,000
    // ms later.
    EXPECT_EQ(t["startedAt"], std::to_string(t0));
    EXPECT_EQ(t["endsAt"], std::to_string(t0 + 15000));
    EXPECT_EQ(t["maxTaps"], 150);
    EXPECT_TRUE(chain::is_hex(t["nonce"].get<std::string>(), 32));

    // Rebuilds the ticket from the answer so that taps_for and sign_session can be used as they
    // are after start().
    chain::session_ticket ticket{t["sessionId"], t["nonce"], t0, t0 + 15000, 150};
    auto taps = taps_for(ticket, 7);
    json tap_list = json::array();
    // Tap times go out as decimal strings here; InjectedRejectionRejectsAValidSession sends them
    // as numbers.
    for (const auto& tap : taps) tap_list.push_back({{"x", tap.x}, {"y", tap.y}, {"t", std::to_string(tap.t)}});
    clock.advance(15000);
    auto submitted = call("SubmitSessionRoot", {{"sessionId", ticket.session_id},
                                                {"taps", tap_list},
                                                {"root", root_hex(taps)},
                                                {"signature", key.sign_session(ticket.session_id, ticket.nonce, taps)}});
    EXPECT_EQ(submitted.body["data"], (json{{"accepted", true}, {"credited", 7}, {"reason", "accepted"}}));

    auto miner = call("MinerAccount", {{"address", address}}).body["data"]["miner"];
    EXPECT_EQ(miner["tapSum"], "7");
    EXPECT_EQ(miner["tapSum5m"], "7");
    // Epoch starts travel as decimal seconds; t0 / 1000 matches because t0 lies on a 330 s
    // boundary.
    EXPECT_EQ(miner["epoch5mStart"], std::to_string(t0 / 1000));
    // epochStart is the current 330 s mining epoch; the UTC day has a field of its own.
    EXPECT_EQ(miner["epochStart"], std::to_string(t0 / 1000));
    EXPECT_EQ(miner["longEpochStart"], "1734134400");
    EXPECT_EQ(miner["keyRegistered"], true);
    EXPECT_EQ(miner["sessionActive"], false);

    auto ts = std::to_string(clock.now_ms());
    auto claimed = call("ClaimReward", {{"address", address},
                                        {"publicKey", key.public_hex()},
                                        {"timestamp", ts},
                                        {"signature", key.sign_claim(address, ts)}});
    // Amounts are decimal strings in nano: the 7 taps' 7,000,000 became a liquid balance of the
    // same size.
    EXPECT_EQ(claimed.body["data"], (json{{"claimed", "7000000"}, {"liquid", "7000000"}}));

    // The balance is read at the wallet's own address, found through the multifactor lookup, not
    // at the miner address.
    auto wallet = call("MultifactorByName", {{"name", "alice"}}).body["data"]["multifactor"]["address"];
    auto balances = call("MultifactorBalances", {{"address", wallet}});
    EXPECT_EQ(balances.body["data"]["balances"]["wobbletgame"]["1"], "7000000");
    EXPECT_EQ(call("MiningKeysPropagated", {{"address", address}, {"publicKey", key.public_hex()}, {"appId", app_id}})
                  .body["data"]["propagated"],
              true);
}

TEST_F(Graphql, InjectedRejectionRejectsAValidSession) {
    auto t = start();
    auto taps = taps_for(t, 3);
    json tap_list = json::array();
    // Tap times as JSON numbers here.
    for (const auto& tap : taps) tap_list.push_back({{"x", tap.x}, {"y", tap.y}, {"t", tap.t}});
    // The session is valid and signed, yet with reject set to true the answer reports it as not
    // accepted.
    auto answer = call("SubmitSessionRoot",
                       {{"sessionId", t.session_id},
                        {"taps", tap_list},
                        {"root", root_hex(taps)},
                        {"signature", key.sign_session(t.session_id, t.nonce, taps)}},
                       true);
    EXPECT_EQ(answer.body["data"]["accepted"], false);
}

}  // namespace
}  // namespace devnet::testing
