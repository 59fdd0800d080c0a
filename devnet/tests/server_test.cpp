// Black-box tests against a real devnet process: HTTP, the graphql-ws socket, faults, CORS, limits.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "chain/formats.hpp"
#include "support/devnet_process.hpp"
#include "support/http_client.hpp"
#include "support/link_builder.hpp"
#include "support/signing.hpp"

namespace devnet::testing {
namespace {

using nlohmann::json;

// Approves a key for a wallet through the admin port and returns the miner address from the reply,
// or an empty string if the reply has none; a failed status is recorded but does not stop the
// calling test.
std::string approve(unsigned short port, const std::string& wallet, const key_pair& key) {
    http_call call;
    call.method = "POST";
    call.target = "/devnet/approve";
    call.headers = {{"Content-Type", "application/json"}};
    call.body = json{{"walletName", wallet}, {"publicKey", key.public_hex()}, {"appId", app_id}}.dump();
    auto reply = http_request(port, call);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json().value("minerAddress", "");
}

TEST(Server, StartsOnAFreePortAndStopsOnSigterm) {
    devnet_process devnet;
    // The admin routes and the network routes listen on separate ports, and each port answers its
    // own health path.
    EXPECT_EQ(http_request(devnet.admin_port(), {.target = "/devnet/health"}).status, 200);
    EXPECT_EQ(http_request(devnet.port(), {.target = "/api/health", .host = "localhost"}).status, 200);
    // The status is read with the sys/wait.h macros: WIFEXITED is false if the process ended by a
    // signal instead of exiting, which the message reports as not exiting in time.
    int status = devnet.stop();
    ASSERT_TRUE(WIFEXITED(status)) << "did not exit within 2 s";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Server, GraphqlErrors) {
    devnet_process devnet;
    auto port = devnet.port();
    // A JSON body cut off mid-object must give 400, with a message naming malformed JSON.
    http_call broken{.method = "POST", .target = "/graphql", .body = "{\"operationName\": ", .headers = {}};
    auto reply = http_request(port, broken);
    EXPECT_EQ(reply.status, 400);
    EXPECT_NE(reply.json()["errors"][0]["message"].get<std::string>().find("malformed JSON"), std::string::npos);

    reply = graphql(port, "Teleport", json::object());
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json()["errors"][0]["message"], "unknown operation 'Teleport'");

    // A domain failure, here a wallet name that is not active, still gets HTTP 200 with a GraphQL
    // errors array, unlike the 400 for a broken body or an unknown operation; the quote-laden name
    // must come back as that ordinary error.
    reply = graphql(port, "MinerAddressByWalletName", {{"walletName", "x'); DROP TABLE wallets; --"}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.json()["errors"][0]["message"].get<std::string>().find("is not active"), std::string::npos);
    reply = graphql(port, "MinerAddressByWalletName", {{"walletName", "demo"}});
    EXPECT_TRUE(reply.json()["data"]["minerAddress"].is_string()) << reply.body;

    // GET on /graphql gets 405, since the network routes expect POST there.
    EXPECT_EQ(http_request(port, {.target = "/graphql"}).status, 405);
    // Unknown network and admin paths stay JSON 404s, never the web UI's index page.
    for (const char* method : {"GET", "POST"}) {
        for (const char* target : {"/graphql/extra", "/devnet/nothing"}) {
            auto missing = http_request(port, {.method = method, .target = target});
            EXPECT_EQ(missing.status, 404) << method << ' ' << target;
            EXPECT_EQ(missing.json()["error"], "not found") << method << ' ' << target;
        }
    }
}

TEST(Server, SessionOverHttpAndWebSocketUnderBothHostNames) {
    devnet_process devnet;
    auto port = devnet.port();
    auto key = key_pair::generate();
    // The address returned by the approval is the one that the later lookup under the localhost
    // Host name must match.
    auto address = approve(devnet.admin_port(), "demo", key);
    EXPECT_EQ(graphql(port, "MinerAddressByWalletName", {{"walletName", "demo"}}, "localhost").json()["data"]["minerAddress"],
              address);

    auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
    auto ts = std::to_string(now_ms);
    // The start request is signed over address, app id, duration and timestamp; the timestamp is
    // the current time in milliseconds, sent as a string.
    auto started = graphql(port, "StartSession",
                           {{"address", address}, {"publicKey", key.public_hex()}, {"appId", app_id}, {"durationMs", 15000},
                            {"timestamp", ts}, {"signature", key.sign_start(address, app_id, 15000, ts)}});
    ASSERT_EQ(started.status, 200);
    auto ticket = started.json()["data"];
    ASSERT_TRUE(ticket.is_object()) << started.body;
    // The sessionId, startedAt and nonce from this ticket feed the subscription, the tap times and
    // the root signature below.
    std::string session = ticket["sessionId"];

    // Connects with the graphql-ws sub-protocol; connection_init must come before any start, as
    // the protocol-error test shows.
    ws_client live(port, "/graphql", "graphql-ws", "localhost");
    EXPECT_EQ(live.accepted_subprotocol(), "graphql-ws");
    live.send({{"type", "connection_init"}, {"payload", json::object()}});
    EXPECT_EQ(live.receive()->value("type", ""), "connection_ack");
    json start{{"id", "1"},
               {"type", "start"},
               {"payload", {{"operationName", "SessionEvents"}, {"query", "subscription"}, {"variables", {{"sessionId", session}}}}}};
    live.send(start);
    auto computing = live.receive();
    ASSERT_TRUE(computing);
    // Subscribing before any root is submitted first yields the session in the computing state.
    EXPECT_EQ((*computing)["payload"]["data"]["sessionEvents"]["data"]["status"], "computing");

    std::vector<chain::tap> taps;
    auto started_at = std::stoull(ticket["startedAt"].get<std::string>());
    // Seven taps at (i, 2i), 10 apart from startedAt, so all of them fall well inside the 15000
    // duration given at start.
    for (int i = 0; i < 7; ++i) taps.push_back({i, i * 2, started_at + static_cast<std::uint64_t>(i) * 10});
    json tap_list = json::array();
    for (const auto& t : taps) tap_list.push_back({{"x", t.x}, {"y", t.y}, {"t", std::to_string(t.t)}});
    // The submission carries both the taps and their root, signed together with the session nonce.
    auto submitted = graphql(port, "SubmitSessionRoot",
                             {{"sessionId", session},
                              {"taps", tap_list},
                              {"root", root_hex(taps)},
                              {"signature", key.sign_session(session, ticket["nonce"], taps)}});
    EXPECT_EQ(submitted.json()["data"]["accepted"], true) << submitted.body;

    // Reads one data message per expected action, in order, then requires a bare complete message
    // for id "1", which both subscriptions use.
    auto expect_rest = [&](ws_client& c, const std::vector<std::string>& actions) {
        for (const auto& action : actions) {
            auto m = c.receive();
            ASSERT_TRUE(m) << "waiting for " << action;
            EXPECT_EQ((*m)["type"], "data");
            EXPECT_EQ((*m)["payload"]["data"]["sessionEvents"]["action"], action);
        }
        auto done = c.receive();
        ASSERT_TRUE(done);
        EXPECT_EQ(*done, (json{{"id", "1"}, {"type", "complete"}}));
    };
    // After the submission the live socket sees three more events and then completion; its first
    // event was already taken before submitting.
    expect_rest(live, {"status_updated", "session_accepted", "status_updated"});

    // A client that lost its socket resubscribes and gets the whole session replayed.
    ws_client again(port, "/graphql", "graphql-ws");
    again.send({{"type", "connection_init"}, {"payload", json::object()}});
    again.receive();
    again.send(start);
    // A new socket subscribing to a finished session gets the whole history, four events including
    // the one the live client read early, then completion.
    expect_rest(again, {"status_updated", "status_updated", "session_accepted", "status_updated"});

    auto miner = graphql(port, "MinerAccount", {{"address", address}}, "localhost").json()["data"]["miner"];
    // tapSum5m reflects the seven accepted taps, as the string "7".
    EXPECT_EQ(miner["tapSum5m"], "7");
}

TEST(Server, WebSocketProtocolErrors) {
    devnet_process devnet;
    ws_client c(devnet.port(), "/graphql", "graphql-ws");
    // A start sent before connection_init must be answered with an error rather than ignored.
    c.send({{"id", "1"}, {"type", "start"}, {"payload", json::object()}});
    EXPECT_EQ(c.receive()->value("type", ""), "error") << "start before connection_init";
    c.send({{"type", "connection_init"}});
    c.receive();
    // After init, subscribing to an unknown session id gives an error whose message names the
    // session as unknown.
    c.send({{"id", "2"},
            {"type", "start"},
            {"payload", {{"operationName", "SessionEvents"}, {"query", "q"}, {"variables", {{"sessionId", "s_nope"}}}}}});
    auto unknown = c.receive();
    ASSERT_TRUE(unknown);
    EXPECT_EQ((*unknown)["type"], "error");
    EXPECT_NE((*unknown)["payload"]["message"].get<std::string>().find("unknown session"), std::string::npos);
    // A handshake offering no sub-protocol is refused with 400 instead of the 101 switch.
    EXPECT_EQ(ws_refusal_status(devnet.port(), "/graphql", "", std::nullopt), 400) << "no sub-protocol";
}

TEST(Server, InjectedFaultsAndOutage) {
    // With a 429 probability of 1, each network call gets 429; the fixed seed makes the fault
    // draws repeatable.
    devnet_process devnet({"--fault-429", "1", "--seed", "7"});
    auto port = devnet.port();
    auto reply = graphql(port, "MinerAddressByWalletName", {{"walletName", "demo"}});
    EXPECT_EQ(reply.status, 429);
    EXPECT_NE(reply.json()["errors"][0]["message"].get<std::string>().find("429"), std::string::npos);
    EXPECT_EQ(http_request(port, {.target = "/api/health"}).status, 200) << "only the network is rate-limited";

    // Fault settings change at runtime through the admin port, which the faults do not affect, and
    // setting a field to 0 switches that fault off.
    http_call calm{.method = "POST", .target = "/devnet/faults", .body = R"({"tooMany": 0})",
                   .headers = {{"Content-Type", "application/json"}}};
    ASSERT_EQ(http_request(devnet.admin_port(), calm).status, 200);
    EXPECT_EQ(graphql(port, "MinerAddressByWalletName", {{"walletName", "demo"}}).status, 200);

    http_call drop{.method = "POST", .target = "/devnet/faults", .body = R"({"dropSocket": 1})",
                   .headers = {{"Content-Type", "application/json"}}};
    ASSERT_EQ(http_request(devnet.admin_port(), drop).status, 200);
    // Status 0 means no HTTP reply arrived at all.
    EXPECT_EQ(graphql(port, "MinerAddressByWalletName", {{"walletName", "demo"}}).status, 0) << "dropped";
    drop.body = R"({"dropSocket": 0})";
    ASSERT_EQ(http_request(devnet.admin_port(), drop).status, 200);

    // Unlike the 429 fault, the outage also silences the health path, and turning it off restores
    // normal answers.
    http_call outage{.method = "POST", .target = "/devnet/outage", .body = R"({"on": true})",
                     .headers = {{"Content-Type", "application/json"}}};
    ASSERT_EQ(http_request(devnet.admin_port(), outage).status, 200);
    EXPECT_EQ(graphql(port, "MinerAddressByWalletName", {{"walletName", "demo"}}).status, 0) << "dropped";
    EXPECT_EQ(http_request(port, {.target = "/api/health"}).status, 0);
    outage.body = R"({"on": false})";
    ASSERT_EQ(http_request(devnet.admin_port(), outage).status, 200);
    EXPECT_EQ(graphql(port, "MinerAddressByWalletName", {{"walletName", "demo"}}).status, 200);
}

TEST(Server, LinkPageRefusesAnExpiredPayload) {
    devnet_process devnet;
    link_fields f;
    f.public_key = key_pair::generate().public_hex();
    // expire_at is in seconds and set 10 s in the past, so the page must answer 410 with an HTML
    // explanation.
    f.expire_at = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() - 10;
    auto reply = http_request(devnet.port(), {.target = "/deeplinks/wallet/set-mining-keys?payload=" + link_payload(f)});
    EXPECT_EQ(reply.status, 410);
    EXPECT_NE(reply.body.find("This link has expired"), std::string::npos);
    EXPECT_NE(reply.header("content-type")->find("text/html"), std::string::npos);

    // The escaped "<b>" decodes to markup that is not base64; the 400 page must not echo it back
    // raw.
    reply = http_request(devnet.port(), {.target = "/deeplinks/wallet/set-mining-keys?payload=%3Cb%3Enot-base64"});
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body.find("<b>"), std::string::npos);
}

TEST(Server, CorsRefusesForeignOrigins) {
    devnet_process devnet;
    auto port = devnet.port();
    auto body = json{{"operationName", "MinerAddressByWalletName"}, {"query", "q"}, {"variables", {{"walletName", "demo"}}}}.dump();
    // A foreign host, and localhost on a port other than the devnet's own, are both refused with
    // 403 and no allow-origin header.
    for (const std::string origin : {"https://evil.example", "http://localhost:1"}) {
        auto reply = http_request(port, {.method = "POST", .target = "/graphql", .body = body,
                                         .headers = {{"Origin", origin}, {"Content-Type", "application/json"}}});
        EXPECT_EQ(reply.status, 403) << origin;
        EXPECT_FALSE(reply.header("access-control-allow-origin")) << origin;
    }
    // The app-scheme origin and both loopback spellings on the devnet's own port are echoed back
    // in access-control-allow-origin.
    for (const std::string& origin : std::vector<std::string>{"tapquarry://app", devnet.origin(), "http://localhost:" + std::to_string(port)}) {
        auto reply = http_request(port, {.method = "POST", .target = "/graphql", .body = body,
                                         .headers = {{"Origin", origin}, {"Content-Type", "application/json"}}});
        EXPECT_EQ(reply.status, 200) << origin;
        EXPECT_EQ(reply.header("access-control-allow-origin"), origin);
    }
    // The same origin rule holds for the WebSocket handshake: 403 for a foreign origin and the 101
    // switch for an admitted one.
    EXPECT_EQ(ws_refusal_status(port, "/graphql", "graphql-ws", "https://evil.example"), 403);
    EXPECT_EQ(ws_refusal_status(port, "/graphql", "graphql-ws", "tapquarry://app"), 101);
}

TEST(Server, OversizedBodyIsRefusedAndChangesNothing) {
    // With a 65536-byte limit, a 100,000-byte name overflows on both ports, and the wallet list
    // still holds only the three wallets present at start.
    devnet_process devnet({"--max-body-bytes", "65536"});
    auto port = devnet.port();
    std::string name(100'000, 'a');
    auto reply = graphql(port, "MinerAddressByWalletName", {{"walletName", name}});
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(reply.json()["error"], "request body too large");
    http_call wallet{.method = "POST", .target = "/devnet/wallets", .body = json{{"name", name}}.dump(),
                     .headers = {{"Content-Type", "application/json"}}};
    EXPECT_EQ(http_request(devnet.admin_port(), wallet).status, 413);
    EXPECT_EQ(http_request(devnet.admin_port(), {.target = "/devnet/wallets"}).json()["wallets"].size(), 3u);
}

TEST(Server, AdminRequiresJson) {
    devnet_process devnet;
    http_call call{.method = "POST", .target = "/devnet/wallets", .body = R"({"name":"carol"})",
                   .headers = {{"Content-Type", "text/plain"}}};
    // A valid JSON body is refused with 415 only because it is labelled text/plain.
    EXPECT_EQ(http_request(devnet.admin_port(), call).status, 415);
}

TEST(Server, AdminAddsWalletsOnce) {
    devnet_process devnet;
    struct row {
        const char* name;
        int status;
        const char* stored_as;
    };
    // Names are trimmed and lowercased before lookup, so " Carol " finds the wallet just created;
    // a new name gets 201, an existing one 200, and a name with inner spaces 400.
    const row rows[] = {
        {"carol", 201, "carol"},
        {" Carol ", 200, "carol"},  // the same wallet, returned as it is
        {"demo", 200, "demo"},      // seeded at start
        {"no spaces allowed", 400, nullptr},
    };
    for (const auto& r : rows) {
        http_call call{.method = "POST", .target = "/devnet/wallets", .body = json{{"name", r.name}}.dump(),
                       .headers = {{"Content-Type", "application/json"}}};
        auto reply = http_request(devnet.admin_port(), call);
        EXPECT_EQ(reply.status, r.status) << r.name << ": " << reply.body;
        if (!r.stored_as) continue;
        EXPECT_EQ(reply.json()["name"], r.stored_as) << r.name;
        // The returned miner address must equal the one derived from the stored name alone.
        EXPECT_EQ(reply.json()["minerAddress"], chain::derive_miner_address(r.stored_as)) << r.name;
    }
    // The three wallets present at start plus carol, added once despite two requests.
    EXPECT_EQ(http_request(devnet.admin_port(), {.target = "/devnet/wallets"}).json()["wallets"].size(), 4u);
}

TEST(Server, SurvivesAChunkTrailerOf64KiB) {
    devnet_process devnet;
    // A tiny chunked body followed by a 70 KiB trailer field, larger than 64 KiB; the reply is not
    // checked, only that the process still answers afterwards.
    std::string request =
        "POST /graphql HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\nX-Pad: " +
        std::string(70 * 1024, 'a') + "\r\n\r\n";
    raw_exchange(devnet.port(), request);
    EXPECT_EQ(http_request(devnet.admin_port(), {.target = "/devnet/health"}).status, 200);
}

TEST(Server, AdminAndWalletPagesAnswerOnlyLoopbackHostNames) {
    devnet_process devnet;
    auto port = devnet.port();
    for (const char* host : {"127.0.0.1", "localhost"})
        EXPECT_EQ(http_request(devnet.admin_port(), {.target = "/devnet/wallets", .host = host}).status, 200) << host;
    // A page on rebind.example whose name now resolves to 127.0.0.1 is same-origin with what it
    // reaches, so CORS does not stop it: the Host header does.
    EXPECT_EQ(http_request(devnet.admin_port(), {.target = "/devnet/wallets", .host = "rebind.example"}).status, 403);
    // A valid approval body does not help here: the foreign Host alone gets 403.
    http_call approve{.method = "POST", .target = "/devnet/approve",
                      .body = json{{"walletName", "demo"}, {"publicKey", key_pair::generate().public_hex()}, {"appId", app_id}}.dump(),
                      .headers = {{"Content-Type", "application/json"}}, .host = "rebind.example"};
    EXPECT_EQ(http_request(devnet.admin_port(), approve).status, 403);
    // On the network port the wallet page gets 403 under the foreign Host, but 400 for its bad
    // payload under the default Host, so the Host check comes first.
    EXPECT_EQ(http_request(port, {.target = "/deeplinks/wallet/set-mining-keys?payload=x", .host = "rebind.example"}).status,
              403);
    EXPECT_EQ(http_request(port, {.target = "/deeplinks/wallet/set-mining-keys?payload=x"}).status, 400);
}

TEST(Server, CapsSubscriptionsPerSocket) {
    devnet_process devnet;
    auto port = devnet.port();
    auto key = key_pair::generate();
    auto address = approve(devnet.admin_port(), "demo", key);
    auto ts = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count());
    auto started = graphql(port, "StartSession",
                           {{"address", address}, {"publicKey", key.public_hex()}, {"appId", app_id}, {"durationMs", 15000},
                            {"timestamp", ts}, {"signature", key.sign_start(address, app_id, 15000, ts)}});
    std::string session = started.json()["data"]["sessionId"];

    ws_client c(port, "/graphql", "graphql-ws");
    c.send({{"type", "connection_init"}});
    c.receive();
    // Sends 40 starts on one socket for one session; one message is read per start, and the errors
    // among them are counted.
    const int asked = 40;
    for (int i = 0; i < asked; ++i)
        c.send({{"id", "op" + std::to_string(i)},
                {"type", "start"},
                {"payload", {{"operationName", "SessionEvents"}, {"query", "q"}, {"variables", {{"sessionId", session}}}}}});
    int refused = 0;
    for (int i = 0; i < asked; ++i) {
        auto message = c.receive();
        ASSERT_TRUE(message);
        if ((*message)["type"] == "error") {
            EXPECT_EQ((*message)["payload"]["message"], "too many subscriptions on this connection");
            ++refused;
        }
    }
    // The cap is 16 per connection, so 40 starts give 24 refusals, each with the fixed message.
    EXPECT_EQ(refused, asked - 16);
}

TEST(Server, DropsAWebSocketClientThatNeverReads) {
    devnet_process devnet;
    ws_client c(devnet.port(), "/graphql", "graphql-ws");
    c.shrink_receive_buffer();
    // Each message earns an error answer of about its own size, which the client never reads.
    auto noise = json{{"type", std::string(1000, 'x')}}.dump();
    bool dropped = false;
    // try_send returning false is taken as the server having closed the socket; 40000 messages of
    // about 1 KB bound the attempt at roughly 40 MB.
    for (int i = 0; i < 40000 && !dropped; ++i) dropped = !c.try_send(noise);
    EXPECT_TRUE(dropped) << "40 MB of answers queued for a client that reads none";
    // The server must still be healthy after dropping that client.
    EXPECT_EQ(http_request(devnet.admin_port(), {.target = "/devnet/health"}).status, 200);
}

TEST(Server, ServesSdkFiles) {
    // The pid in the directory name keeps concurrent test processes from sharing SDK files.
    auto dir = std::filesystem::temp_directory_path() / ("devnet-sdk-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "quill_sdk.js") << "export default function init() {}\n";
    // The explicit length 8 is needed because the literal starts with a NUL byte, which would
    // otherwise end the string at once.
    std::ofstream(dir / "quill_sdk_bg.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
    devnet_process devnet({"--sdk-dir", dir.string()});
    auto port = devnet.port();

    // The version query is ignored when the file is looked up, and the SDK file carries CORS
    // headers for an admitted origin.
    auto js = http_request(port, {.target = "/quill-sdk-v2/quill_sdk.js?v=1.6.32", .headers = {{"Origin", "tapquarry://app"}}});
    EXPECT_EQ(js.status, 200);
    EXPECT_NE(js.header("content-type")->find("text/javascript"), std::string::npos);
    EXPECT_EQ(js.header("access-control-allow-origin"), "tapquarry://app");
    auto wasm = http_request(port, {.target = "/quill-sdk-v2/quill_sdk_bg.wasm?v=1.6.32"});
    EXPECT_EQ(wasm.header("content-type"), "application/wasm");
    EXPECT_EQ(wasm.body.size(), 8u);
    auto head = http_request(port, {.method = "HEAD", .target = "/quill-sdk-v2/quill_sdk_bg.wasm?v=1"});
    EXPECT_EQ(head.status, 200);
    // HEAD reports the file size, 8 bytes, without sending a body.
    EXPECT_EQ(head.header("content-length"), "8");
    std::filesystem::remove_all(dir);
    // Once the directory is gone the same file is a 404, so files are looked up per request and
    // not kept from start-up.
    EXPECT_EQ(http_request(port, {.target = "/quill-sdk-v2/quill_sdk.js"}).status, 404);
}

}  // namespace
}  // namespace devnet::testing
