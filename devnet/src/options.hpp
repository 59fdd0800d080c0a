#pragma once
// Command line of the devnet process.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace devnet {

struct fault_options {
    double drop_socket = 0;  // probability that a network request or event drops its connection
    double too_many = 0;     // probability of a 429 answer
    double reject = 0;       // probability that a valid session is rejected
    int delay_ms = 0;        // delay added to a network request ...
    double delay_prob = 0;   // ... with this probability
};

struct options {
    unsigned short port = 8787;
    // devnet's own controls (/devnet/...) listen apart from everything it serves; 0 picks a free port.
    unsigned short admin_port = 0;
    // A second origin for game pages and files (/games/, /game-files/), so that a game never shares
    // the origin of the hub served at /. None unless given; 0 picks a free port.
    std::optional<unsigned short> games_port;
    std::string data = ":memory:";  // a directory, or ":memory:"
    std::int64_t epoch_seconds = 330;
    std::string sdk_dir;  // default: the repository's sdk/dist
    std::string ui_dir = DEVNET_DEFAULT_UI_DIR;  // empty: no UI is served
    std::string games_dir = DEVNET_DEFAULT_GAMES_DIR;
    std::string releases_dir = DEVNET_DEFAULT_RELEASES_DIR;
    std::vector<std::string> whitelist;  // wallets that mine without spending hours
    std::string notify_bot_url = "https://t.me/TapquarryDevnetBot";
    std::vector<std::string> wallets;  // seeded besides the demo wallets
    std::vector<std::string> allow_origins;  // admitted by CORS besides the host's and devnet's own
    std::vector<std::string> test_bundles;  // bundles clients must refuse, for tests (zip-slip)
    fault_options faults;
    std::optional<std::uint64_t> seed;
    std::size_t max_body_bytes = 1024 * 1024;
    std::int64_t request_timeout_ms = 30000;
    std::int64_t reward_per_tap_nano = 1'000'000;
    std::int64_t cooldown_ms = 2000;
    std::int64_t claim_spacing_ms = 1000;
    bool help = false;
};

result<options> parse_options(const std::vector<std::string>& args);
std::string usage();

}  // namespace devnet
