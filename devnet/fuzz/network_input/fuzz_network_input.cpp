// Feeds arbitrary text to what the network takes from clients: a GraphQL request body (through
// JSON parsing, operation dispatch and each operation's input checks) and a "graphql-ws" socket
// message, on an in-memory network with one wallet whose key is registered.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "chain/crypto.hpp"
#include "chain/graphql.hpp"
#include "chain/network.hpp"
#include "store/database.hpp"
#include "ws/session_hub.hpp"

using namespace devnet;

namespace {

// Answers nothing: the socket's replies are not looked at.
class silent_sender final : public http::ws_sender {
public:
    void send(std::string) override {}
    void close(bool) override {}
};

struct world {
    chain::manual_clock clock{1734150000000};
    std::unique_ptr<store::database> db;
    std::unique_ptr<chain::network> net;
    std::unique_ptr<ws::session_hub> hub;

    world() {
        chain::crypto_init();
        db = std::move(store::database::open(":memory:").value());
        net = std::make_unique<chain::network>(*db, clock, chain::network_config{});
        hub = std::make_unique<ws::session_hub>(*net);
        net->create_wallet("alice");
        net->register_key("alice", "0x" + std::string(63, '0') + "7", std::string(64, 'a'), "user-1");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static world w;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)chain::execute_graphql(*w.net, text, nullptr);

    auto connection = w.hub->connect();
    connection->on_open(std::make_shared<silent_sender>());
    connection->on_message(R"({"type":"connection_init"})");
    connection->on_message(text);
    connection->on_close();
    w.clock.advance(1000);
    return 0;
}
