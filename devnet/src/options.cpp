/*
 * Turns the argument list into an options value and provides the usage text. Parsing starts from
 * the struct's defaults and overwrites or appends one field per recognised option. Every option
 * except --help and -h takes exactly one following argument as its value. The first missing,
 * unknown or out-of-range value stops parsing with a message. After the loop, a fault delay given
 * without its own probability gets probability 1.
 */
#include "options.hpp"

#include <charconv>

namespace devnet {
namespace {

// from_chars reads base 10 only, with no whitespace and no '+'. The end check rejects trailing
// text such as "80x", and values out of T's range such as "70000" for unsigned short fail. For
// unsigned T a leading '-' fails as well.
template <class T>
std::optional<T> parse_number(const std::string& text) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// stod accepts leading whitespace, exponents and "nan". The used check rejects trailing text. The
// negated range test also rejects NaN, because every comparison with NaN is false. So "0.25"
// passes, "1.5" and "nan" give nullopt, and "" throws and gives nullopt.
std::optional<double> parse_probability(const std::string& text) {
    try {
        std::size_t used = 0;
        double p = std::stod(text, &used);
        if (used != text.size() || !(p >= 0.0 && p <= 1.0)) return std::nullopt;
        return p;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

std::string usage() {
    return R"(usage: devnet [options]
  --port N                 listen on 127.0.0.1:N (0 picks a free port; default 8787)
  --admin-port N           devnet's controls (/devnet/...) on 127.0.0.1:N only (default 0: a free port,
                           printed at start); no page devnet serves can reach them
  --games-port N           also serve /games/ and /game-files/ on 127.0.0.1:N, the origin the web UI
                           frames games from (0 picks a free port; default: none)
  --data DIR|:memory:      state directory (SQLite file devnet.sqlite3 inside) or :memory: (default)
  --epoch-seconds N        short epoch length in seconds (default 330)
  --sdk-dir DIR            where quill_sdk.js and quill_sdk_bg.wasm are served from
  --ui-dir DIR             serve a built web UI at / (single-page fallback to index.html;
                           default: the repository's ui/dist; "" serves none)
  --games-dir DIR          game bundles and music packs, one folder each (default: the build's bundles of games/)
  --releases-dir DIR       version.json, deskapp-latest.json and downloads/ (default: devnet/releases)
  --whitelist NAME         a wallet that mines without spending hours (repeatable)
  --notify-bot-url URL     chat bot address the notification links point to
  --wallet NAME            seed another wallet besides demo, alice and bob (repeatable)
  --allow-origin ORIGIN    admit another origin (the UI served under another host name; repeatable)
  --test-bundle zip-slip   add a bundle clients must refuse (tests only; an entry named ../escape.js)
  --reward-per-tap NANO    reward per credited tap in nano-TORQ (default 1000000)
  --cooldown-ms N          can_start cooldown after a session result (default 2000)
  --claim-spacing-ms N     least time between two reward claims of a miner (default 1000)
  --max-body-bytes N       request body limit (default 1048576)
  --request-timeout-ms N   time allowed to send one request (default 30000)
  --fault-drop-socket P    drop a network connection with probability P
  --fault-429 P            answer a network request with 429 with probability P
  --fault-reject P         reject a valid session with probability P
  --fault-delay-ms N       delay network answers by N ms ...
  --fault-delay-prob P     ... with probability P (default 1 when --fault-delay-ms is given)
  --seed N                 seed of the fault dice (default: random, printed at start)
  --help
)";
}

// A repeated single-valued option overwrites the earlier value; the repeatable ones (--whitelist,
// --wallet, --allow-origin, --test-bundle) append.
result<options> parse_options(const std::vector<std::string>& args) {
    options opts;
    bool delay_prob_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            opts.help = true;
            continue;
        }
        // A lone last argument is reported here even when its name is unknown, because the value
        // check comes before the name match.
        if (i + 1 >= args.size()) return fail("option " + name + " needs a value (or is unknown)");
        // ++i consumes the value, so the loop's own ++i lands on the next option name. A value
        // beginning with "--" is still taken as a value.
        const std::string& value = args[++i];
        auto bad = [&] { return fail("bad value for " + name + ": " + value); };

        if (name == "--port") {
            auto v = parse_number<unsigned short>(value);
            if (!v) return bad();
            opts.port = *v;
        } else if (name == "--admin-port" || name == "--games-port") {
            auto v = parse_number<unsigned short>(value);
            if (!v) return bad();
            if (name == "--admin-port") opts.admin_port = *v;
            else opts.games_port = *v;
        } else if (name == "--data") {
            if (value.empty()) return bad();
            opts.data = value;
        } else if (name == "--epoch-seconds") {
            auto v = parse_number<std::int64_t>(value);
            // Accepts 1 to 86400 seconds, i.e. at most one day.
            if (!v || *v < 1 || *v > 86400) return bad();
            opts.epoch_seconds = *v;
        } else if (name == "--sdk-dir") {
            opts.sdk_dir = value;
        } else if (name == "--ui-dir") {
            opts.ui_dir = value;
        } else if (name == "--games-dir") {
            opts.games_dir = value;
        } else if (name == "--releases-dir") {
            opts.releases_dir = value;
        } else if (name == "--whitelist") {
            opts.whitelist.push_back(value);
        } else if (name == "--notify-bot-url") {
            // Only the scheme prefix is checked; the rest of the URL is taken as given.
            if (value.rfind("https://", 0) != 0 && value.rfind("http://", 0) != 0) return bad();
            opts.notify_bot_url = value;
        } else if (name == "--wallet") {
            opts.wallets.push_back(value);
        } else if (name == "--allow-origin") {
            if (value.rfind("https://", 0) != 0 && value.rfind("http://", 0) != 0) return bad();
            opts.allow_origins.push_back(value);
        } else if (name == "--test-bundle") {
            // "zip-slip" is the only accepted bundle name; repeating it adds it again.
            if (value != "zip-slip") return bad();
            opts.test_bundles.push_back(value);
        } else if (name == "--reward-per-tap") {
            auto v = parse_number<std::int64_t>(value);
            // Accepts 0 up to 10^12 nano per tap; 0 is allowed.
            if (!v || *v < 0 || *v > 1'000'000'000'000) return bad();
            opts.reward_per_tap_nano = *v;
        } else if (name == "--cooldown-ms") {
            auto v = parse_number<std::int64_t>(value);
            if (!v || *v < 0 || *v > 3'600'000) return bad();
            opts.cooldown_ms = *v;
        } else if (name == "--claim-spacing-ms") {
            auto v = parse_number<std::int64_t>(value);
            if (!v || *v < 0 || *v > 3'600'000) return bad();
            opts.claim_spacing_ms = *v;
        } else if (name == "--max-body-bytes") {
            auto v = parse_number<std::size_t>(value);
            // At least 1024 bytes, with no upper bound other than size_t's range.
            if (!v || *v < 1024) return bad();
            opts.max_body_bytes = *v;
        } else if (name == "--request-timeout-ms") {
            auto v = parse_number<std::int64_t>(value);
            // At least 100 ms, with no upper bound.
            if (!v || *v < 100) return bad();
            opts.request_timeout_ms = *v;
        } else if (name == "--fault-drop-socket" || name == "--fault-429" || name == "--fault-reject" ||
                   name == "--fault-delay-prob") {
            auto p = parse_probability(value);
            // All four probabilities share this message, which names the allowed range.
            if (!p) return fail("bad value for " + name + ": " + value + " (a probability from 0 to 1)");
            if (name == "--fault-drop-socket") opts.faults.drop_socket = *p;
            if (name == "--fault-429") opts.faults.too_many = *p;
            if (name == "--fault-reject") opts.faults.reject = *p;
            if (name == "--fault-delay-prob") {
                opts.faults.delay_prob = *p;
                delay_prob_given = true;
            }
        } else if (name == "--fault-delay-ms") {
            // Accepts 0 to 600000 ms, i.e. at most ten minutes.
            auto v = parse_number<int>(value);
            if (!v || *v < 0 || *v > 600000) return bad();
            opts.faults.delay_ms = *v;
        } else if (name == "--seed") {
            // Any uint64 value, 0 included, engages opts.seed, so main uses it instead of a random
            // seed.
            auto v = parse_number<std::uint64_t>(value);
            if (!v) return bad();
            opts.seed = *v;
        } else {
            return fail("unknown option " + name);
        }
    }
    // This runs after every argument is read, so --fault-delay-prob counts whether it comes before
    // or after --fault-delay-ms. An explicit --fault-delay-prob 0 keeps the delay off.
    if (opts.faults.delay_ms > 0 && !delay_prob_given) opts.faults.delay_prob = 1.0;
    return opts;
}

}  // namespace devnet
