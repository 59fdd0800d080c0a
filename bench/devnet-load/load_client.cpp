// Load client for devnet: N miners, each on its own thread, doing what the SDK does for every session
// (can_start polling, StartSession, the graphql-ws subscription, taps, a signed Merkle root, the events
// to the end, and a reward claim now and then), for a fixed time. Prints throughput and latencies.
#include <sodium.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using json = nlohmann::json;
using clock_type = std::chrono::steady_clock;

namespace {

// Every miner's key is approved under this app id, and every start message it signs names it.
const std::string app_id = "0x0000000000000000000000000000000000000000000000000000000000000007";

// Printed alone on --help, and after the message for any bad argument.
const char* const usage =
    "usage: load_client --port PORT --admin-port PORT [--miners N] [--seconds S] [--session-ms MS] [--taps N]\n"
    "                   [--stagger-ms MS]\n"
    "Drives the devnet listening on 127.0.0.1:PORT, whose controls are on --admin-port; bench/devnet-load/run.sh\n"
    "starts one and passes both ports.\n"
    "  --miners N        concurrent miners (200)\n"
    "  --seconds S       how long to run (40)\n"
    "  --session-ms MS   length of each session (2000)\n"
    "  --taps N          taps per session (7)\n"
    "  --stagger-ms MS   spread of the miners' first sessions (one session length)\n";

// Filled by parse_arguments, then read by every miner through a const reference. The defaults are
// the ones the usage text names.
struct settings {
    unsigned short port = 0;  // no default: never load a devnet nobody named
    unsigned short admin_port = 0;
    int miners = 200;
    double seconds = 40;
    int session_ms = 2000;
    int taps = 7;
    int stagger_ms = -1;  // spread of the miners' first sessions; -1: one session length
};

// Lowercase, two characters per byte, high nibble first: the byte 0xa7 becomes "a7".
std::string hex(const unsigned char* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(d[p[i] >> 4]);
        out.push_back(d[p[i] & 15]);
    }
    return out;
}

using digest = std::array<unsigned char, 32>;

digest sha(const std::vector<unsigned char>& data) {
    digest out;
    crypto_hash_sha256(out.data(), data.data(), data.size());
    return out;
}

// The leaf built from a tap is 17 bytes: a 0 prefix, x and y as 4 little-endian bytes each, and t
// as 8 little-endian bytes. For example, x = 100 becomes 64 00 00 00.
struct tap {
    int32_t x, y;
    uint64_t t;
};

// Independent of devnet's code: the layout of PROTOCOL.md.
digest merkle_root(const std::vector<tap>& taps) {
    if (taps.empty()) return digest{};
    std::vector<digest> level;
    for (const auto& t : taps) {
        std::vector<unsigned char> leaf{0};
        for (int i = 0; i < 4; ++i) leaf.push_back(static_cast<unsigned char>(static_cast<uint32_t>(t.x) >> (8 * i)));
        for (int i = 0; i < 4; ++i) leaf.push_back(static_cast<unsigned char>(static_cast<uint32_t>(t.y) >> (8 * i)));
        for (int i = 0; i < 8; ++i) leaf.push_back(static_cast<unsigned char>(t.t >> (8 * i)));
        level.push_back(sha(leaf));
    }
    while (level.size() > 1) {
        std::vector<digest> next;
        for (std::size_t i = 0; i + 1 < level.size(); i += 2) {
            // Interior nodes hash a 1 prefix and two 32-byte children, 65 bytes in all, so a
            // node's input never matches a leaf's 17-byte input that starts with 0.
            std::vector<unsigned char> node{1};
            node.insert(node.end(), level[i].begin(), level[i].end());
            node.insert(node.end(), level[i + 1].begin(), level[i + 1].end());
            next.push_back(sha(node));
        }
        // An odd last node is carried up without hashing: 7 leaves become 4 nodes (3 pairs plus
        // the carried one), then 2, then the root.
        if (level.size() % 2) next.push_back(level.back());
        level.swap(next);
    }
    return level[0];
}

// Kernel send and receive timeouts, so blocking beast calls fail with an error after ms instead of
// hanging. The error reaches run as an exception. For example, 10000 becomes {10 s, 0 us} and 1500
// becomes {1 s, 500000 us}.
void timeouts(tcp::socket& s, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(s.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// There is one per miner, written only by that miner's thread, and main merges them after every
// thread has joined. submit_ms is kept apart from request_ms because SubmitSessionRoot passes no
// stats pointer.
struct stats {
    std::vector<double> submit_ms;
    std::vector<double> request_ms;
    long accepted = 0, rejected = 0, errors = 0, credited = 0, claims = 0;
};

// Each runs on its own thread and owns its keypair, its io_context and one kept-alive HTTP socket.
// setup must succeed before any session. After that, run repeats sessions, with an occasional
// claim, until stop is set.
class miner {
public:
    miner(const settings& s, int index, std::atomic<bool>& stop)
        : m_s(s), m_index(index), m_stop(stop), m_host(index % 2 ? "localhost" : "127.0.0.1") {
        crypto_sign_keypair(m_pk, m_sk);
    }

    // The first wait is stagger_ms * index / miners: with 2000 ms and 200 miners, miner 50 waits
    // 500 ms. A setup failure counts one error and ends this miner. A session failure drops the
    // HTTP socket, waits 200 ms and loops again until stop.
    void run(stats& out) {
        // Real miners are not in lock-step: spread the first sessions over the stagger window.
        std::this_thread::sleep_for(std::chrono::milliseconds(
            static_cast<long>(m_s.stagger_ms) * m_index / std::max(1, m_s.miners)));
        try {
            setup();
        } catch (const std::exception& e) {
            ++out.errors;
            return;
        }
        auto last_claim = clock_type::now();
        while (!m_stop) {
            try {
                session(out);
                // A claim is made at most once per 15 s, and checked only after a session has
                // finished.
                if (clock_type::now() - last_claim > std::chrono::seconds(15)) {
                    claim(out);
                    last_claim = clock_type::now();
                }
            } catch (const std::exception& e) {
                ++out.errors;
                m_http.reset();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
    }

private:
    // Reuses m_http across calls and connects only when it is empty. A failed attempt drops the
    // socket and retries once on a new connection. The latency runs from the write to the parsed
    // response, not counting the connect; it goes to took and/or out when these are given.
    json post(const std::string& target, const json& body, stats* out = nullptr, double* took = nullptr) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (!m_http) {
                    m_http = std::make_unique<tcp::socket>(m_ioc);
                    m_http->connect({asio::ip::make_address("127.0.0.1"), m_s.port});
                    timeouts(*m_http, 10000);
                }
                bhttp::request<bhttp::string_body> req{bhttp::verb::post, target, 11};
                req.set(bhttp::field::host, m_host + ":" + std::to_string(m_s.port));
                req.set(bhttp::field::content_type, "application/json");
                req.body() = body.dump();
                req.prepare_payload();
                auto t0 = clock_type::now();
                bhttp::write(*m_http, req);
                beast::flat_buffer buffer;
                bhttp::response<bhttp::string_body> res;
                bhttp::read(*m_http, buffer, res);
                double ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
                if (took) *took = ms;
                if (out) out->request_ms.push_back(ms);
                // When the server won't keep the connection, the socket is dropped so the next
                // call reconnects.
                if (!res.keep_alive()) m_http.reset();
                return json::parse(res.body());
            } catch (const std::exception&) {
                m_http.reset();  // a stale keep-alive connection: reconnect once
                if (attempt == 1) throw;
            }
        }
        return {};
    }

    // The query text is built from the operation name. An "errors" member becomes an exception
    // carrying the first message (or "?"), so callers only ever see data.
    json graphql(const std::string& op, const json& vars, stats* out = nullptr, double* took = nullptr) {
        auto answer = post("/graphql", {{"operationName", op}, {"query", "query { " + op + " }"}, {"variables", vars}},
                           out, took);
        if (answer.contains("errors")) throw std::runtime_error(op + ": " + answer["errors"][0].value("message", "?"));
        return answer["data"];
    }

    // devnet's controls listen on a port of their own; each miner calls them twice, at setup.
    json admin(const std::string& target, const json& body) {
        // A new connection with keep-alive off on each call, apart from m_http, so these setup
        // calls never show up in the request latencies.
        tcp::socket socket(m_ioc);
        socket.connect({asio::ip::make_address("127.0.0.1"), m_s.admin_port});
        timeouts(socket, 10000);
        bhttp::request<bhttp::string_body> req{bhttp::verb::post, target, 11};
        req.set(bhttp::field::host, "127.0.0.1:" + std::to_string(m_s.admin_port));
        req.set(bhttp::field::content_type, "application/json");
        req.keep_alive(false);
        req.body() = body.dump();
        req.prepare_payload();
        bhttp::write(socket, req);
        beast::flat_buffer buffer;
        bhttp::response<bhttp::string_body> res;
        bhttp::read(socket, buffer, res);
        return json::parse(res.body());
    }

    // Creates the wallet named load-<index> and approves this miner's public key for app_id. The
    // returned minerAddress is the address of every later request. If it is missing, at() throws
    // and run counts a setup error.
    void setup() {
        auto name = "load-" + std::to_string(m_index);
        auto w = admin("/devnet/wallets", {{"name", name}});
        m_address = w.at("minerAddress").get<std::string>();
        admin("/devnet/approve", {{"walletName", name}, {"publicKey", hex(m_pk, 32)}, {"appId", app_id}});
    }

    void session(stats& out) {
        // Poll can_start as the engine does.
        while (!m_stop) {
            // Polls every 250 ms until canStart is true or stop is set; with stop set, no session
            // is started.
            if (graphql("CanStartSession", {{"address", m_address}, {"publicKey", hex(m_pk, 32)}}, &out)["canStart"] == true)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        if (m_stop) return;
        // The start signature covers the prefix, the address, the app id, the duration and this
        // timestamp, joined by colons, and is sent as hex.
        auto ts = now_ms_text();
        auto t = graphql("StartSession",
                         {{"address", m_address}, {"publicKey", hex(m_pk, 32)}, {"durationMs", m_s.session_ms}, {"appId", app_id},
                          {"timestamp", ts},
                          {"signature", sign("tapquarry-start-v1:" + m_address + ":" + app_id + ":" +
                                             std::to_string(m_s.session_ms) + ":" + ts)}},
                         &out);
        std::string id = t["sessionId"], nonce = t["nonce"];
        // startedAt arrives as a decimal string; the tap stamps are offsets from it.
        uint64_t started = std::stoull(t["startedAt"].get<std::string>());

        // The subscription to the new session's events is sent before any tap is taken and before
        // the root is submitted.
        websocket::stream<tcp::socket> ws(m_ioc);
        ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), m_s.port});
        // With 15 s timeouts, a read that waits too long for "complete" throws, and the session
        // counts as an error.
        timeouts(ws.next_layer(), 15000);
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& r) { r.set(bhttp::field::sec_websocket_protocol, "graphql-ws"); }));
        ws.handshake(m_host + ":" + std::to_string(m_s.port), "/graphql");
        ws.write(asio::buffer(json{{"type", "connection_init"}, {"payload", json::object()}}.dump()));
        ws.write(asio::buffer(json{{"id", "1"},
                                   {"type", "start"},
                                   {"payload",
                                    {{"operationName", "SessionEvents"},
                                     {"query", "subscription { sessionEvents }"},
                                     {"variables", {{"sessionId", id}}}}}}
                                  .dump()));

        // Taps spread over the session, stamped on the session's own timeline.
        std::vector<tap> taps;
        auto begin = clock_type::now();
        for (int i = 0; i < m_s.taps; ++i) {
            // Tap i is due at session_ms * i / taps: with 2000 ms and 7 taps, at 0, 285, 571 ms
            // and so on. Its stamp is started plus the measured elapsed time, capped at
            // session_ms.
            std::this_thread::sleep_until(begin + std::chrono::milliseconds(m_s.session_ms * i / m_s.taps));
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - begin).count();
            taps.push_back({100 + i, 200 + i, started + static_cast<uint64_t>(std::min<long>(elapsed, m_s.session_ms))});
        }
        // The root is submitted only once the whole session length has passed.
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(m_s.session_ms));

        auto root = merkle_root(taps);
        std::vector<unsigned char> msg;
        // The signed bytes are the text prefix with the session id and nonce, then the 32 raw root
        // bytes, not their hex.
        std::string prefix = "tapquarry-session-v1:" + id + ":" + nonce + ":";
        msg.insert(msg.end(), prefix.begin(), prefix.end());
        msg.insert(msg.end(), root.begin(), root.end());
        unsigned char sig[64];
        crypto_sign_detached(sig, nullptr, msg.data(), msg.size(), m_sk);
        json list = json::array();
        for (const auto& tp : taps) list.push_back({{"x", tp.x}, {"y", tp.y}, {"t", std::to_string(tp.t)}});
        double took = 0;
        // A null stats pointer keeps this call out of request_ms; its latency is read through took
        // into submit_ms.
        auto result = graphql("SubmitSessionRoot",
                              {{"sessionId", id}, {"taps", list}, {"root", hex(root.data(), 32)}, {"signature", hex(sig, 64)}},
                              nullptr, &took);
        out.submit_ms.push_back(took);

        // Read the events to the end, as the SDK does.
        for (;;) {
            beast::flat_buffer buffer;
            ws.read(buffer);
            auto m = json::parse(beast::buffers_to_string(buffer.data()));
            if (m.value("type", "") == "complete") break;
        }
        beast::error_code ec;
        // The TCP socket is closed directly, without a websocket close handshake; the error code
        // is ignored.
        ws.next_layer().close(ec);
        if (result["accepted"] == true) {
            ++out.accepted;
            out.credited += result["credited"].get<long>();
        } else {
            ++out.rejected;
        }
    }

    // Wall-clock milliseconds since the epoch as decimal text, signed as the timestamp; the steady
    // clock would have no fixed epoch.
    static std::string now_ms_text() {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
    }

    std::string sign(const std::string& text) const {
        unsigned char sig[64];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(), m_sk);
        return hex(sig, 64);
    }

    // The claim signature covers the address and the timestamp. The result is not inspected; a
    // claim is counted whenever graphql does not throw.
    void claim(stats& out) {
        auto ts = now_ms_text();
        graphql("ClaimReward",
                {{"address", m_address}, {"publicKey", hex(m_pk, 32)}, {"timestamp", ts},
                 {"signature", sign("tapquarry-claim-v1:" + m_address + ":" + ts)}},
                &out);
        ++out.claims;
    }

    const settings& m_s;
    int m_index;
    std::atomic<bool>& m_stop;
    std::string m_host;
    // Each miner has its own io_context, so threads share no asio state.
    asio::io_context m_ioc;
    std::unique_ptr<tcp::socket> m_http;
    std::string m_address;
    unsigned char m_pk[32];
    unsigned char m_sk[64];
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(p / 100.0 * (v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

// The whole text must parse, with nothing left over, and the value must be at least least. On
// failure out is left unchanged.
template <typename number>
bool parse_number(std::string_view text, number& out, number least) {
    number value{};
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc{} || end != text.data() + text.size() || value < least) return false;
    out = value;
    return true;
}

// The settings, or nothing after a message on stderr (the caller exits with 2).
std::optional<settings> parse_arguments(int argc, char** argv) {
    settings s;
    int port = 0;
    int admin_port = 0;
    // Options come in option-value pairs, hence the step of two; an unknown option or a missing
    // value ends parsing.
    for (int i = 1; i < argc; i += 2) {
        std::string_view option = argv[i];
        static constexpr std::string_view known[] = {"--port", "--admin-port", "--miners", "--seconds", "--session-ms", "--taps",
                                                     "--stagger-ms"};
        if (std::find(std::begin(known), std::end(known), option) == std::end(known)) {
            std::cerr << "load_client: unknown option " << option << "\n" << usage;
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            std::cerr << "load_client: " << option << " needs a value\n" << usage;
            return std::nullopt;
        }
        std::string_view value = argv[i + 1];
        // Ports are read into int so that values above 65535 are rejected before they are narrowed
        // to unsigned short.
        bool ok = option == "--port"         ? parse_number(value, port, 1) && port <= 65535
                  : option == "--admin-port" ? parse_number(value, admin_port, 1) && admin_port <= 65535
                  : option == "--miners"     ? parse_number(value, s.miners, 1)
                  : option == "--seconds"    ? parse_number(value, s.seconds, 0.0)
                  : option == "--session-ms" ? parse_number(value, s.session_ms, 1)
                  : option == "--taps"       ? parse_number(value, s.taps, 0)
                                             : parse_number(value, s.stagger_ms, 0);
        if (!ok) {
            std::cerr << "load_client: bad value for " << option << ": " << value << "\n" << usage;
            return std::nullopt;
        }
    }
    // A port can only stay 0 if it was never given, since each parse requires at least 1.
    if (port == 0 || admin_port == 0) {
        std::cerr << "load_client: --port and --admin-port are required\n" << usage;
        return std::nullopt;
    }
    s.port = static_cast<unsigned short>(port);
    s.admin_port = static_cast<unsigned short>(admin_port);
    return s;
}

int main(int argc, char** argv) {
    // --help or -h anywhere wins, before any other argument is checked.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::cout << usage;
            return 0;
        }
    }
    auto parsed = parse_arguments(argc, argv);
    if (!parsed) return 2;
    settings s = *parsed;
    if (sodium_init() < 0) return 1;
    // A negative stagger, the default -1, spreads first sessions over one session length.
    if (s.stagger_ms < 0) s.stagger_ms = s.session_ms;

    std::atomic<bool> stop{false};
    // Sized up front so each thread writes only its own element and the vector never reallocates
    // while threads run.
    std::vector<stats> results(s.miners);
    std::vector<std::thread> threads;
    auto begin = clock_type::now();
    for (int i = 0; i < s.miners; ++i) {
        threads.emplace_back([&, i] {
            miner m(s, i, stop);
            m.run(results[i]);
        });
    }
    // After the run time, stop is set. Miners leave at their next check, so a session in progress
    // runs to its end and elapsed can exceed seconds.
    std::this_thread::sleep_for(std::chrono::duration<double>(s.seconds));
    stop = true;
    for (auto& t : threads) t.join();
    double elapsed = std::chrono::duration<double>(clock_type::now() - begin).count();

    stats all;
    for (auto& r : results) {
        all.submit_ms.insert(all.submit_ms.end(), r.submit_ms.begin(), r.submit_ms.end());
        all.request_ms.insert(all.request_ms.end(), r.request_ms.begin(), r.request_ms.end());
        all.accepted += r.accepted;
        all.rejected += r.rejected;
        all.errors += r.errors;
        all.credited += r.credited;
        all.claims += r.claims;
    }
    std::printf("miners                      %d\n", s.miners);
    std::printf("run time                    %.1f s (sessions of %d ms, %d taps, starts spread over %d ms)\n", elapsed,
                s.session_ms, s.taps, s.stagger_ms);
    // The rate divides by the measured elapsed time, including that tail.
    std::printf("sessions accepted           %ld (%.1f per second)\n", all.accepted, all.accepted / elapsed);
    std::printf("sessions rejected           %ld\n", all.rejected);
    std::printf("taps credited               %ld\n", all.credited);
    std::printf("reward claims               %ld\n", all.claims);
    std::printf("errors                      %ld\n", all.errors);
    std::printf("submit latency p50 / p99    %.1f ms / %.1f ms (%zu submissions)\n", percentile(all.submit_ms, 50),
                percentile(all.submit_ms, 99), all.submit_ms.size());
    std::printf("other requests p50 / p99    %.1f ms / %.1f ms (%zu requests)\n", percentile(all.request_ms, 50),
                percentile(all.request_ms, 99), all.request_ms.size());
    // The exit status is 1 when no session was accepted.
    return all.accepted > 0 ? 0 : 1;
}
