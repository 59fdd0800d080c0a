// Requests that once took devnet down or past what it owes a stranger: deep JSON, HEAD answers with
// bodies, idle readers of large downloads, controls reachable from served pages, games on the hub's
// origin. After each, devnet still answers.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "support/devnet_process.hpp"
#include "support/http_client.hpp"

namespace devnet::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Checked after each hostile request, so a crash or hang shows up next to the request that caused
// it.
void expect_healthy(const devnet_process& devnet, const std::string& after) {
    EXPECT_EQ(http_request(devnet.port(), {.target = "/api/health"}).status, 200) << "after " << after;
}

// depth opening brackets followed by as many closing ones; depth 2 gives "[[]]".
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A temporary folder removed with the test.
struct temp_dir {
    // A random suffix keeps test processes running in parallel from sharing a folder.
    fs::path path = fs::temp_directory_path() / ("devnet-hostile-" + std::to_string(std::random_device{}()));
    temp_dir() { fs::create_directories(path); }
    // Removes everything inside, including files written during the test.
    ~temp_dir() { fs::remove_all(path); }
};

// Resident memory of a process in KiB, as /proc reports it; 0 if no VmRSS line is found.
std::size_t resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
    return 0;
}

// A client that asks for something and then never reads the answer.
class idle_reader {
public:
    idle_reader(unsigned short port, const std::string& request) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        // A 4 KiB receive buffer fills quickly, so the server's sends stall early and whatever it
        // holds for this client stays on its side.
        int small = 4096;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Failures are recorded without throwing, so the object still exists and its destructor
        // still closes the socket.
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "connect";
        if (write(m_fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) ADD_FAILURE() << "write";
    }
    ~idle_reader() { close(m_fd); }
    // Not copyable, since two copies would close the same descriptor.
    idle_reader(const idle_reader&) = delete;
    idle_reader& operator=(const idle_reader&) = delete;

private:
    int m_fd = -1;
};

TEST(HostileInput, DeeplyNestedJsonIsRefusedWith400) {
    devnet_process devnet;
    auto graphql_body = [](int depth) {
        // The arrays sit inside the request object and its variables, so N arrays make N + 2
        // levels: 32 arrays are 34 levels and refused, 30 arrays are 32 levels and allowed.
        return R"({"operationName":"MinerAccount","query":"q","variables":{"address":)" + nested_arrays(depth) + "}}";
    };
    struct row {
        const char* what;
        unsigned short port;
        const char* target;
        std::string body;
        bool too_deep;
    };
    const row rows[] = {
        // Copying these variables recursively overflowed the stack.
        {"graphql, 60,000 levels", devnet.port(), "/graphql", graphql_body(60000), true},
        {"graphql, 34 levels", devnet.port(), "/graphql", graphql_body(32), true},
        {"graphql, 32 levels", devnet.port(), "/graphql", graphql_body(30), false},
        {"graphql, brackets inside a string", devnet.port(), "/graphql",
         R"({"operationName":"MinerAccount","query":"q","variables":{"address":")" + std::string(100, '[') + "\"}}",
         false},
        {"admin, 60,000 levels", devnet.admin_port(), "/devnet/wallets", R"({"name":)" + nested_arrays(60000) + "}", true},
    };
    for (const auto& r : rows) {
        http_call call{.method = "POST", .target = r.target, .body = r.body, .headers = {{"Content-Type", "application/json"}}};
        auto reply = http_request(r.port, call);
        auto answer = reply.json();
        // GraphQL answers put the message in errors[0].message, the admin API in a top-level error
        // field.
        std::string message = answer.contains("errors") ? answer["errors"][0].value("message", "")
                                                        : answer.value("error", "");
        // Shallow rows may still fail for other reasons, such as an unusable address; only a
        // refusal with this exact message counts as a depth refusal.
        bool refused_as_deep = message == "JSON nested deeper than 32 levels";
        EXPECT_EQ(refused_as_deep, r.too_deep) << r.what << ": " << reply.status << ' ' << message;
        if (r.too_deep) {
            EXPECT_EQ(reply.status, 400) << r.what;
        }
        expect_healthy(devnet, r.what);
    }

    // The same limit applies on the graphql-ws socket: after the handshake, a start message 30,000
    // levels deep must be refused.
    ws_client socket(devnet.port(), "/graphql", "graphql-ws");
    socket.send({{"type", "connection_init"}});
    ASSERT_EQ(socket.receive()->value("type", ""), "connection_ack");
    ASSERT_TRUE(socket.try_send(R"({"type":"start","id":"1","payload":)" + nested_arrays(30000) + "}"));
    auto refusal = socket.receive();
    ASSERT_TRUE(refusal);
    EXPECT_EQ((*refusal)["payload"]["message"], "malformed message: JSON nested deeper than 32 levels");
    expect_healthy(devnet, "a deep socket message");
}

TEST(HostileInput, HeadAnswersAndRefusalsCarryNoBody) {
    devnet_process devnet;
    struct row {
        const char* request;
        const char* status_line;
        bool connection_stays;
    };
    const row rows[] = {
        {"HEAD /api/health", "HTTP/1.1 200", true},
        // Under /api/: elsewhere the hub's page answers unknown paths when a built UI is served.
        {"HEAD /api/nowhere", "HTTP/1.1 404", true},
        {"HEAD /graphql", "HTTP/1.1 405", true},
        {"HEAD /api/%zz", "HTTP/1.1 400", false},
    };
    // Pipelined after each HEAD on the same connection; Connection: close ends the exchange once
    // it is answered.
    const std::string next = "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    for (const auto& r : rows) {
        auto out = raw_exchange(devnet.port(), std::string(r.request) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + next);
        // rfind at position 0 tests for a prefix.
        EXPECT_EQ(out.rfind(r.status_line, 0), 0u) << r.request << ":\n" << out;
        auto end = out.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << r.request;
        std::string after = out.substr(end + 4);
        // A body here would be read as the start of the next answer.
        if (r.connection_stays) {
            EXPECT_EQ(after.rfind("HTTP/1.1 200", 0), 0u) << r.request << ":\n" << out;
        } else {
            // The malformed percent escape closes the connection, so nothing at all follows the
            // refusal's headers.
            EXPECT_EQ(after, "") << r.request;
        }
    }
}

TEST(HostileInput, ControlsAnswerOnlyOnTheirOwnPortAndToNoPage) {
    // With a games port of 0 a port is still assigned, as the asserts below check.
    devnet_process devnet({"--games-port", "0"});
    ASSERT_NE(devnet.admin_port(), 0);
    ASSERT_NE(devnet.games_port(), 0);
    http_call approve{.method = "POST", .target = "/devnet/approve",
                      .body = json{{"walletName", "demo"}, {"publicKey", std::string(64, 'c')},
                                   {"appId", "0x" + std::string(64, 'd')}}.dump(),
                      .headers = {{"Content-Type", "application/json"}}};
    // Neither public port serves the admin routes at all.
    for (auto port : {devnet.port(), devnet.games_port()}) {
        EXPECT_EQ(http_request(port, {.target = "/devnet/health"}).status, 404) << port;
        EXPECT_EQ(http_request(port, approve).status, 404) << port;
        EXPECT_EQ(http_request(port, {.target = "/devnet/wallets/demo"}).status, 404) << port;
    }
    // A page of any origin names it; devnet's tools and tests do not.
    for (auto page : {devnet.port(), devnet.games_port()}) {
        std::string origin = "http://127.0.0.1:" + std::to_string(page);
        auto with_origin = approve;
        with_origin.headers.emplace_back("Origin", origin);
        EXPECT_EQ(http_request(devnet.admin_port(), with_origin).status, 403) << origin;
        EXPECT_EQ(http_request(devnet.admin_port(), {.target = "/devnet/health", .headers = {{"Origin", origin}}}).status, 403);
    }
    // Without any Origin header, the admin port answers the same requests normally.
    EXPECT_EQ(http_request(devnet.admin_port(), approve).status, 200);
    EXPECT_EQ(http_request(devnet.admin_port(), {.target = "/devnet/health"}).status, 200);
}

TEST(HostileInput, GamesHaveAnOriginOfTheirOwn) {
    temp_dir dir;
    fs::create_directories(dir.path / "tiny");
    // A minimal game: a manifest and one page.
    std::ofstream(dir.path / "tiny/manifest.json") << R"({"name":"Tiny","version":"1.0.0"})";
    std::ofstream(dir.path / "tiny/index.html") << "<!doctype html><title>tiny</title>";
    devnet_process devnet({"--games-dir", dir.path.string(), "--games-port", "0"});
    auto games = devnet.games_port();
    std::string games_origin = "http://127.0.0.1:" + std::to_string(games);

    EXPECT_EQ(http_request(games, {.target = "/games/tiny/index.html"}).status, 200);
    EXPECT_EQ(http_request(games, {.target = "/game-files/tiny/manifest.json"}).status, 200);
    // The games port serves game files only; the hub, the API and bundles answer 404 there.
    for (const char* elsewhere : {"/", "/api/health", "/bundles/tiny.zip"})
        EXPECT_EQ(http_request(games, {.target = elsewhere}).status, 404) << elsewhere;

    // The hub's origin keeps the files for the desktop host's frames and the hub's own reads, but a
    // frame sent there by a page of the same site would run as the hub.
    struct row {
        const char* site;
        const char* dest;
        int status;
    };
    // The browser's Sec-Fetch headers decide. Same-origin or same-site frames and same-site
    // navigation are refused. A cross-site frame, a same-origin fetch (dest empty) and a request
    // without the headers are served.
    const row rows[] = {
        {"same-origin", "iframe", 403}, {"same-site", "iframe", 403}, {"same-site", "document", 403},
        {"cross-site", "iframe", 200},  {"same-origin", "empty", 200}, {nullptr, nullptr, 200},
    };
    for (const auto& r : rows) {
        http_call call{.target = "/games/tiny/index.html"};
        if (r.site) call.headers = {{"Sec-Fetch-Site", r.site}, {"Sec-Fetch-Dest", r.dest}};
        EXPECT_EQ(http_request(devnet.port(), call).status, r.status) << (r.site ? r.site : "no") << ' '
                                                                       << (r.dest ? r.dest : "");
    }
    // Games call the API from their origin.
    auto api = http_request(devnet.port(), {.target = "/api/health", .headers = {{"Origin", games_origin}}});
    EXPECT_EQ(api.status, 200);
    // The API echoes the games origin in the CORS header, so game pages can read its answers.
    EXPECT_EQ(api.header("access-control-allow-origin"), games_origin);
}

TEST(HostileInput, IdleReadersOfALargeDownloadHoldNoCopyOfIt) {
    temp_dir dir;
    // 32 MiB, that is 33,554,432 bytes.
    constexpr std::uintmax_t size = 32u << 20;
    fs::create_directories(dir.path / "downloads");
    std::ofstream(dir.path / "downloads/big.bin").put('x');
    // Extending the one-byte file fills the rest with zero bytes, which is why byte 1000 reads as
    // a NUL.
    fs::resize_file(dir.path / "downloads/big.bin", size);
    devnet_process devnet({"--releases-dir", dir.path.string()});

    auto head = http_request(devnet.port(), {.method = "HEAD", .target = "/download/big.bin"});
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-length"), std::to_string(size));
    auto one_byte = http_request(devnet.port(), {.target = "/download/big.bin", .headers = {{"Range", "bytes=1000-1000"}}});
    EXPECT_EQ(one_byte.status, 206);
    EXPECT_EQ(one_byte.body, std::string(1, '\0'));
    // A suffix range: the last two bytes, 33,554,430 to 33,554,431 of 33,554,432.
    auto tail = http_request(devnet.port(), {.target = "/download/big.bin", .headers = {{"Range", "bytes=-2"}}});
    EXPECT_EQ(tail.header("content-range"), "bytes " + std::to_string(size - 2) + "-" + std::to_string(size - 1) + "/" +
                                                 std::to_string(size));

    std::size_t before = resident_kib(devnet.pid());
    std::vector<std::unique_ptr<idle_reader>> readers;
    // Ten connections each ask for the whole file and never read the answer.
    for (int i = 0; i < 10; ++i)
        readers.push_back(std::make_unique<idle_reader>(
            devnet.port(), "GET /download/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    expect_healthy(devnet, "ten idle readers");
    // Gives the server time to start its replies before memory is measured again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::size_t after = resident_kib(devnet.pid());
    // A copy per reply would be 320 MiB; chunks in flight are a few hundred KiB.
    EXPECT_LT(after - std::min(after, before), 32u * 1024) << before << " KiB before, " << after << " KiB after";

    // A normal full download still completes while the idle readers stay connected.
    auto whole = http_request(devnet.port(), {.target = "/download/big.bin"});
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body.size(), size);
}

}  // namespace
}  // namespace devnet::testing
