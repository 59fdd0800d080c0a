// POST /graphql through the dispatcher with variables built from the input as a small program, so
// that short inputs reach deep nesting (tens of thousands of levels), long arrays and the keys each
// operation reads. Every answer must be JSON with "data" or "errors": 400 for malformed or too deep
// input, 200 otherwise, and nothing may crash, however deep the client nests.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chain/crypto.hpp"
#include "chain/graphql_routes.hpp"
#include "faults/fault_injector.hpp"
#include "http/dispatcher.hpp"
#include "http/json_body.hpp"
#include "options.hpp"
#include "services.hpp"
#include "store/database.hpp"
#include "ws/session_hub.hpp"

using namespace devnet;

namespace {

const char* const operations[] = {"MinerAddressByWalletName", "MinerAccount", "CanStartSession",
                                  "StartSession",             "SubmitSessionRoot", "ClaimReward",
                                  "MultifactorByName",        "MultifactorBalances", "MiningKeysPropagated"};
const char* const keys[] = {"walletName", "address", "publicKey", "appId", "durationMs", "signature",
                            "timestamp",  "sessionId", "root",    "taps",  "name",       "x", "y", "t"};
const char* const scalars[] = {"0", "-1", "18446744073709551615", "1e400", "\"\"", "\"alice\"", "true", "null",
                               "\"0:" "0000000000000000000000000000000000000000000000000000000000000000\""};

// Turns bytes into JSON text: each byte is an instruction (low 3 bits) and an amount (the rest).
class variables_writer {
public:
    std::string run(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) step(data[i] & 7u, data[i] >> 3);
        while (!m_open.empty()) close();
        if (m_text.empty()) m_text = "{}";
        return m_text;
    }

private:
    void step(unsigned op, unsigned amount) {
        switch (op) {
        case 0: // many arrays at once: up to 31 * 2048 levels from one byte
            for (unsigned n = 0; n < (amount + 1) * 2048; ++n) open('[');
            break;
        case 1:
            for (unsigned n = 0; n <= amount; ++n) open('{');
            break;
        case 2:
            for (unsigned n = 0; n <= amount && !m_open.empty(); ++n) close();
            break;
        case 3: value(scalars[amount % std::size(scalars)]); break;
        case 4: // a known key in the current object
            if (!m_open.empty() && m_open.back() == '{') key(keys[amount % std::size(keys)]);
            break;
        case 5: // a long flat array
            open('[');
            for (unsigned n = 0; n < amount * 64; ++n) value("{\"x\":1,\"y\":2,\"t\":\"3\"}");
            close();
            break;
        case 6: m_text += static_cast<char>("\"]}:,{[\\"[amount % 8]); break; // malformed on purpose
        default: // many objects at once
            for (unsigned n = 0; n < (amount + 1) * 512; ++n) open('{');
            break;
        }
    }

    void separate() {
        if (!m_open.empty() && m_has_member.back()) m_text += ',';
        if (!m_has_member.empty()) m_has_member.back() = true;
    }
    void key(const char* name) {
        if (m_need_value) value("0");
        separate();
        m_text += '"';
        m_text += name;
        m_text += "\":";
        m_need_value = true;
    }
    void before_value() {
        if (!m_open.empty() && m_open.back() == '{' && !m_need_value) key("k");
        else if (!m_need_value) separate();
        m_need_value = false;
    }
    void value(const char* text) {
        before_value();
        m_text += text;
    }
    void open(char bracket) {
        if (!m_open.empty()) before_value();
        m_text += bracket;
        m_open.push_back(bracket);
        m_has_member.push_back(false);
    }
    void close() {
        if (m_need_value) value("0");
        m_text += m_open.back() == '{' ? '}' : ']';
        m_open.pop_back();
        m_has_member.pop_back();
    }

    std::string m_text;
    std::vector<char> m_open;
    std::vector<bool> m_has_member;
    bool m_need_value = false;
};

struct world {
    chain::manual_clock clock{1734150000000};
    std::unique_ptr<store::database> db;
    std::unique_ptr<chain::network> net;
    std::unique_ptr<ws::session_hub> hub;
    std::unique_ptr<faults::fault_injector> faults;
    http::cors_policy cors;
    options opts;
    std::unique_ptr<services> s;
    http::router routes;
    std::unique_ptr<http::dispatcher> dispatch;

    world() {
        chain::crypto_init();
        db = std::move(store::database::open(":memory:").value());
        net = std::make_unique<chain::network>(*db, clock, chain::network_config{});
        hub = std::make_unique<ws::session_hub>(*net);
        faults = std::make_unique<faults::fault_injector>(fault_options{}, 1);
        net->create_wallet("alice");
        s = std::make_unique<services>(services{*db, clock, *net, *hub, *faults, cors, opts, ""});
        chain::register_graphql_routes(routes, *s);
        dispatch = std::make_unique<http::dispatcher>(routes, cors);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static world w;
    if (size == 0) return 0;
    std::string variables = variables_writer{}.run(data + 1, size - 1);
    http::request req;
    req.method = "POST";
    req.target = req.path = "/graphql";
    req.headers = {{"content-type", "application/json"}};
    req.body = std::string(R"({"operationName":")") + operations[data[0] % std::size(operations)] +
               R"(","query":"q","variables":)" + variables + "}";

    auto res = w.dispatch->handle(std::move(req));
    auto answer = http::parse_json(res.body);
    if (!answer || !answer->is_object() || (!answer->contains("data") && !answer->contains("errors"))) std::abort();
    if (res.status != 200 && res.status != 400) std::abort();
    return 0;
}
