// What closing many "graphql-ws" sockets costs devnet's I/O thread: N connections each following one
// session with 16 subscriptions, then all closed. Measured in-process on the session hub, so the figure
// is the hub's own work per close, without sockets around it. Prints the median of a few rounds.
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "chain/crypto.hpp"
#include "chain/merkle.hpp"
#include "chain/network.hpp"
#include "store/database.hpp"
#include "ws/session_hub.hpp"

using namespace devnet;

namespace {

// Discards every frame and every close request, so the timed closes measure only the hub's own
// work with no socket behind it.
class null_sender final : public http::ws_sender {
public:
    void send(std::string) override {}
    void close(bool) override {}
};

const std::string app_id = "0x0000000000000000000000000000000000000000000000000000000000000007";

// Builds a new in-memory database, chain and hub on each call, so rounds share no state. Only the
// closing loop at the end is timed; the wallet, the key registration, the signed session start and
// the subscriptions are not.
double close_ms(int sockets) {
    chain::manual_clock clock{1734150000000};
    auto db = std::move(store::database::open(":memory:").value());
    chain::network net(*db, clock, chain::network_config{});
    net.create_wallet("alice");
    // A fresh keypair is made on each call. Its public key is registered for alice under app_id,
    // and the start message is signed with the matching secret key, so that start_session can
    // return the ticket whose session id every subscription names.
    unsigned char pk[32], sk[64];
    crypto_sign_keypair(pk, sk);
    std::string public_hex = chain::to_hex(std::vector<unsigned char>(pk, pk + 32));
    net.register_key("alice", app_id, public_hex, "user-1");
    auto address = net.find_wallet("alice")->miner_address;
    std::string ts = std::to_string(clock.now_ms());
    auto message = chain::start_message(address, app_id, 15000, ts);
    unsigned char sig[64];
    crypto_sign_detached(sig, nullptr, message.data(), message.size(), sk);
    auto ticket = net.start_session(address, public_hex, 15000, app_id, ts,
                                    chain::to_hex(std::vector<unsigned char>(sig, sig + 64)));
    // Without a ticket there is no session to subscribe to, so the round throws instead of timing
    // an empty hub.
    if (!ticket) throw std::runtime_error(ticket.err().message);

    ws::session_hub hub(net);
    std::vector<std::shared_ptr<http::ws_handler>> connections;
    // Each connection opens with a null sender, sends connection_init, then sends 16 start
    // messages with ids 0 to 15, all for the same session: 4000 sockets therefore hold 64000
    // subscriptions when the closes begin.
    for (int i = 0; i < sockets; ++i) {
        auto c = hub.connect();
        c->on_open(std::make_shared<null_sender>());
        c->on_message(R"({"type":"connection_init"})");
        for (int op = 0; op < 16; ++op)
            c->on_message(R"({"type":"start","id":")" + std::to_string(op) +
                          R"(","payload":{"operationName":"SessionEvents","variables":{"sessionId":")" +
                          ticket->session_id + R"("}}})");
        connections.push_back(std::move(c));
    }
    auto start = std::chrono::steady_clock::now();
    for (auto& c : connections) c->on_close();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    if (!chain::crypto_init()) return 1;
    std::cout << "sockets  subscriptions  close all (median of 5, ms)  per socket (us)\n";
    for (int sockets : {1000, 2000, 4000}) {
        std::vector<double> runs;
        // Five rounds sorted, so runs[2] is their median. Per socket, ms * 1000 / sockets gives
        // microseconds; for example, 40 ms over 4000 sockets gives 10 us.
        for (int i = 0; i < 5; ++i) runs.push_back(close_ms(sockets));
        std::sort(runs.begin(), runs.end());
        std::cout << sockets << "     " << sockets * 16 << "          " << runs[2] << "                        "
                  << runs[2] * 1000 / sockets << "\n";
    }
}
