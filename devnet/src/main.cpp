// devnet: one loopback process standing in for the network, the application server and the wallet
// link service.
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>

#include "admin/admin_routes.hpp"
#include "api/api_routes.hpp"
#include "chain/crypto.hpp"
#include "chain/graphql_routes.hpp"
#include "content/content_routes.hpp"
#include "http/server.hpp"
#include "options.hpp"
#include "services.hpp"
#include "wallet/link_routes.hpp"

namespace {

// Wallet names seeded on every start, ahead of any --wallet names. If any of them cannot be
// created, run stops with exit code 2.
constexpr const char* demo_wallets[] = {"demo", "alice", "bob"};

// ":memory:" passes through untouched, so SQLite keeps all state in memory. Otherwise the
// directory and its parents are created and the file goes inside it, e.g. "state" becomes
// "state/devnet.sqlite3". create_directories throws on failure, and run catches that.
std::string database_path(const std::string& data) {
    if (data == ":memory:") return data;
    std::filesystem::create_directories(data);
    return (std::filesystem::path(data) / "devnet.sqlite3").string();
}

// Returns 0 once the server loop ends, 1 for a setup failure (crypto, data directory, database, a
// listen) and 2 for a wallet that cannot be created. The order of steps matters: the network needs
// the database, the hub needs the network, and the CORS defaults need the port that listen bound.
int run(const devnet::options& opts) {
    using namespace devnet;
    if (!chain::crypto_init()) {
        std::cerr << "devnet: libsodium failed to initialise\n";
        return 1;
    }

    std::string db_path;
    try {
        db_path = database_path(opts.data);
    } catch (const std::exception& e) {
        std::cerr << "devnet: cannot use data directory " << opts.data << ": " << e.what() << "\n";
        return 1;
    }
    auto db = store::database::open(db_path);
    if (!db) {
        std::cerr << "devnet: " << db.err().message << "\n";
        return 1;
    }

    chain::system_clock clock;
    chain::network_config config;
    config.epoch_seconds = opts.epoch_seconds;
    config.reward_per_tap_nano = opts.reward_per_tap_nano;
    config.cooldown_ms = opts.cooldown_ms;
    config.claim_spacing_ms = opts.claim_spacing_ms;
    // db is a result holding a unique_ptr, so the first * unwraps the result and the second the
    // pointer. The database stays owned by db for the whole of run.
    chain::network network(**db, clock, config);

    std::vector<std::string> seeded(std::begin(demo_wallets), std::end(demo_wallets));
    seeded.insert(seeded.end(), opts.wallets.begin(), opts.wallets.end());
    for (const auto& name : seeded) {
        auto w = network.create_wallet(name);
        if (!w) {
            std::cerr << "devnet: wallet \"" << name << "\": " << w.err().message << "\n";
            return 2;
        }
    }

    ws::session_hub hub(network);
    // The listener captures hub by reference; both stay on run's stack until server.run returns.
    network.set_event_listener([&hub](const std::string& id, const chain::session_event& e) { hub.publish(id, e); });

    // The seed is printed at start, so a run with the same fault dice can be repeated by passing
    // it to --seed.
    std::uint64_t seed = opts.seed ? *opts.seed : std::random_device{}();
    faults::fault_injector faults(opts.faults, seed);
    hub.set_drop_dice([&faults] { return faults.roll_drop(); });

    http::cors_policy cors;
    services s{**db, clock, network, hub, faults, cors, opts, opts.sdk_dir.empty() ? DEVNET_DEFAULT_SDK_DIR : opts.sdk_dir};

    // What pages and apps reach; devnet's controls, on a port no served page can call; and games'
    // own origin.
    http::router routes;
    http::router admin_routes;
    http::router game_routes;
    chain::register_graphql_routes(routes, s);
    wallet::link_service links(s, chain::random_hex(32));
    links.register_routes(routes);
    content::register_sdk_routes(routes, s);
    admin::register_routes(admin_routes, s);
    // The game router is handed over only when a games port was asked for; otherwise nullptr is
    // passed.
    api::register_routes(routes, s, opts.games_port ? &game_routes : nullptr);
    content::register_ui_routes(routes, s);

    http::server_config server_config;
    server_config.port = opts.port;
    server_config.body_limit = opts.max_body_bytes;
    server_config.request_timeout = std::chrono::milliseconds(opts.request_timeout_ms);
    http::server server(server_config, routes, cors);
    auto port = server.listen();
    if (!port) {
        std::cerr << "devnet: " << port.err().message << "\n";
        return 1;
    }
    // The defaults are admitted only after listen, because with --port 0 the real port is known
    // only once it is bound.
    cors.allow_defaults(*port);
    for (const auto& origin : opts.allow_origins) cors.allow(origin);

    // No origin at all may call the controls: browsers name theirs, tools and tests do not.
    http::cors_policy no_origins;
    auto admin_port = server.listen_also(opts.admin_port, admin_routes, no_origins, false);
    if (!admin_port) {
        std::cerr << "devnet: " << admin_port.err().message << "\n";
        return 1;
    }
    http::cors_policy game_cors;
    std::optional<unsigned short> games_port;
    if (opts.games_port) {
        auto bound = server.listen_also(*opts.games_port, game_routes, game_cors, true);
        if (!bound) {
            std::cerr << "devnet: " << bound.err().message << "\n";
            return 1;
        }
        games_port = *bound;
        // Games call the API and the network from their origin; their own origin calls itself.
        for (const auto& origin : {"http://127.0.0.1:", "http://localhost:"}) cors.allow(origin + std::to_string(*bound));
        // game_cors is filled only after the games listener is bound, since the bound port is
        // needed to name the game origins. It is a copy, so origins added to cors later do not
        // reach it.
        game_cors = cors;
    }
    // Every request, together with whether it is an upgrade, goes to the fault injector first.
    server.set_pre_dispatch(
        [&faults](const http::request& req, bool upgrade) { return faults.on_request(req, upgrade); });
    server.set_tick([&] {
        hub.tick();
        network.sweep();
    });

    std::cout << "[devnet] data " << db_path << ", short epoch " << opts.epoch_seconds << " s, fault seed " << seed
              << "\n[devnet] sdk files from " << s.sdk_dir << "\n";
    if (!opts.ui_dir.empty()) std::cout << "[devnet] web UI from " << opts.ui_dir << "\n";
    std::cout << "devnet admin on http://127.0.0.1:" << *admin_port << "\n";
    if (games_port) std::cout << "devnet games on http://127.0.0.1:" << *games_port << "\n";
    std::cout << "devnet listening on http://127.0.0.1:" << *port << std::endl;
    // Blocks until the server stops; the hub, network and faults captured above must outlive it.
    server.run();
    std::cout << "[devnet] stopped" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0], the program name, is skipped.
    auto opts = devnet::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!opts) {
        std::cerr << "devnet: " << opts.err().message << "\n" << devnet::usage();
        return 2;
    }
    if (opts->help) {
        std::cout << devnet::usage();
        return 0;
    }
    // Exceptions that escape run, such as store_error, end the process with code 1 and their
    // message.
    try {
        return run(*opts);
    } catch (const std::exception& e) {
        std::cerr << "devnet: " << e.what() << "\n";
        return 1;
    }
}
