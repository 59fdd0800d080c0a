/*
 * Serves the /api endpoints for hours, leaderboards, game scores, payouts, miner figures and
 * releases. app_server's stores are built in its member initialisers. After that, the constructor
 * creates the schema and marks whitelisted wallets. add_routes binds each path to a member
 * function through a shared pointer to the server, and api_handler turns the returned JSON into a
 * response. Handlers read queries and bodies through the input helpers, then call one store or the
 * network. Payout reads call settle first, so pending awards are current before they are listed or
 * acknowledged.
 */
#include "api/app_server.hpp"

#include <cmath>
#include <iostream>

#include "api/input.hpp"
#include "api/schema.hpp"
#include "chain/formats.hpp"

namespace devnet::api {
namespace {

using json = nlohmann::json;

// This cap of 1000 hours equals the 1000-hour check in hours_earn. The std::min there therefore
// only bounds what to_micro_hours produces.
constexpr std::int64_t max_earn_uh = 1000 * micro_per_hour;

std::string source_field(const json& body) {
    // A missing source defaults to "game", and the field may be at most 32 characters. It is
    // normalised with the wallet-name rules, and a word that fails validation is refused through
    // bad_input.
    auto source = optional_text_field(body, "source", 32);
    if (!source) return "game";
    std::string word = chain::normalise_wallet_name(*source); // same alphabet as wallet names
    if (!chain::is_valid_wallet_name(word)) bad_input("source must be a short word of a-z 0-9 . _ -");
    return word;
}

json hours_fields(const std::string& wallet, const hours_state& s) {
    return {{"wallet", wallet},
            {"balance", hours_json(s.balance_uh)},
            {"totalEarned", hours_json(s.total_earned_uh)},
            {"earnedToday", hours_json(s.earned_today_uh)},
            {"dailyRemaining", hours_json(s.daily_remaining_uh)},
            {"dailyCapResetAt", s.daily_cap_reset_at_ms},
            {"isWhitelisted", s.whitelisted},
            {"isMining", s.mining}};
}

// Converts nano-units to whole units: 2,500,000,000 nano becomes 2.5.
double torq_json(std::int64_t nano) { return static_cast<double>(nano) / 1e9; }

} // namespace

app_server::app_server(store::database& db, const chain::clock& clock, chain::network& network,
                       std::shared_ptr<const catalog::game_catalog> games,
                       std::shared_ptr<const catalog::release_shelf> releases, app_settings settings)
    : clock_(clock), network_(network), games_(std::move(games)), releases_(std::move(releases)),
      settings_(std::move(settings)),
      hours_(db, clock), board_(db, clock), payouts_(db, clock, board_, hours_), game_scores_(db, clock),
      reports_(db, clock), notify_(db, clock, settings_.notify_bot_url) {
    create_schema(db);
    // Whitelist entries that do not normalise to a valid wallet name are skipped without any
    // message.
    for (const auto& raw : settings_.whitelist) {
        std::string wallet = chain::normalise_wallet_name(raw);
        if (chain::is_valid_wallet_name(wallet)) hours_.set_whitelisted(wallet, true);
    }
}

void app_server::add_routes(http::router& routes) {
    // shared_from_this needs the server to already be owned by a shared_ptr, as register_routes
    // arranges. Every handler holds `self`, so the server lives as long as the router keeps its
    // handlers.
    auto self = shared_from_this();
    // Turns a member-function pointer into a handler that calls it on the captured server.
    auto bind = [self](json (app_server::*fn)(const http::request&)) {
        return api_handler([self, fn](const http::request& req) { return (self.get()->*fn)(req); });
    };
    routes.get("/api/hours/balance", bind(&app_server::hours_balance));
    routes.post("/api/hours/earn", bind(&app_server::hours_earn));
    routes.post("/api/hours/mining-start", bind(&app_server::mining_start));
    routes.post("/api/hours/mining-stop", bind(&app_server::mining_stop));
    routes.post("/api/hours/daily-login", bind(&app_server::daily_login));
    routes.post("/api/hours/fortune-cookie", bind(&app_server::fortune_cookie));
    routes.post("/api/scores", bind(&app_server::submit_score));
    routes.get("/api/leaders", bind(&app_server::leaders));
    routes.get("/api/leaders/games", bind(&app_server::game_champions));
    routes.get("/api/leaders/payouts", bind(&app_server::payouts));
    routes.post("/api/leaders/payouts/ack", bind(&app_server::acknowledge_payouts));
    routes.post("/api/game-scores", bind(&app_server::submit_game_score));
    routes.get("/api/:game/leaderboard", api_handler([self](const http::request& req) {
                   return self->game_board_list(req, "leaderboard");
               }));
    routes.get("/api/:game/leaderboard/by-hands", api_handler([self](const http::request& req) {
                   return self->game_board_list(req, "leaderboard/by-hands");
               }));
    // Games post a round's result to the same path the hub reads their list from.
    routes.post("/api/:game/leaderboard", api_handler([self](const http::request& req) {
                    return self->post_to_game_board(req, "leaderboard");
                }));
    routes.post("/api/:game/leaderboard/by-hands", api_handler([self](const http::request& req) {
                    return self->post_to_game_board(req, "leaderboard/by-hands");
                }));
    routes.get("/api/epoch", bind(&app_server::epoch));
    routes.get("/api/miner/stats", bind(&app_server::miner_stats));
    routes.get("/api/miner/wallet-balance", bind(&app_server::wallet_balance));
    routes.post("/api/miner/report-wallet-addr", bind(&app_server::report_wallet_address));
    routes.post("/api/miner/report-balance", bind(&app_server::report_balance));
    routes.post("/api/miner/notify-token", bind(&app_server::notify_token));
    routes.get("/api/version", bind(&app_server::version));
    routes.get("/api/version/deskapp-latest", [self](const http::request& req) { return self->desktop_release(req); });
    routes.get("/api/games", api_handler([self](const http::request&) { return self->games_->catalog_json(); }));
}

json app_server::hours_balance(const http::request& req) {
    std::string wallet = wallet_query(req, "wallet");
    // An absent or empty minerAddress is accepted. A present one must normalise, or the request is
    // refused; its value is not used further here.
    if (auto address = req.query_param("minerAddress"); address && !address->empty() && !chain::normalise_address(*address))
        bad_input("minerAddress must be \"0:\" followed by 64 hexadecimal digits");
    return hours_fields(wallet, hours_.balance(wallet));
}

json app_server::hours_earn(const http::request& req) {
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "wallet");
    double hours = number_field(body, "hours");
    if (hours <= 0) bad_input("hours must be a positive number");
    if (hours > 1000) bad_input("hours must not exceed 1000 per request");
    // For example, hours 0.5 becomes to_micro_hours(0.5), which stays well under the cap. The
    // answer reports what earn actually credited, since `earned` comes from out.earned_uh rather
    // than from `requested`.
    std::int64_t requested = std::min(to_micro_hours(hours), max_earn_uh);
    std::string source = source_field(body);
    auto address = optional_address_field(body, "minerAddress");
    auto out = hours_.earn(wallet, requested, source, address);
    json answer = hours_fields(wallet, out.state);
    answer["ok"] = true;
    answer["earned"] = hours_json(out.earned_uh);
    return answer;
}

json app_server::mining_start(const http::request& req) {
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "wallet");
    auto out = hours_.mining_start(wallet, optional_address_field(body, "minerAddress"));
    return {{"ok", true},
            {"wallet", wallet},
            {"isWhitelisted", out.state.whitelisted},
            {"balance", hours_json(out.state.balance_uh)},
            {"isMining", out.state.mining}};
}

json app_server::mining_stop(const http::request& req) {
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "wallet");
    auto out = hours_.mining_stop(wallet, optional_address_field(body, "minerAddress"));
    return {{"ok", true},
            {"wallet", wallet},
            {"isWhitelisted", out.state.whitelisted},
            {"balance", hours_json(out.state.balance_uh)},
            {"spent", hours_json(out.spent_uh)}};
}

json app_server::daily_login(const http::request& req) {
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "wallet");
    auto out = hours_.daily_login(wallet);
    return {{"ok", true},
            {"wallet", wallet},
            {"alreadyClaimedToday", out.already_claimed},
            {"miningStreak", out.streak},
            {"longestStreak", out.longest_streak},
            {"bonusHours", hours_json(out.bonus_uh)},
            {"isMilestone", out.milestone},
            {"unlockedThemes", out.unlocked_themes},
            {"balance", hours_json(out.state.balance_uh)}};
}

json app_server::fortune_cookie(const http::request& req) {
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "wallet");
    auto out = hours_.fortune_cookie(wallet);
    return {{"ok", true},
            {"wallet", wallet},
            {"alreadyClaimed", out.already_claimed},
            {"streak", out.previous_streak},
            {"newStreak", out.new_streak},
            {"earned", hours_json(out.earned_uh)},
            {"dailyRemaining", hours_json(out.state.daily_remaining_uh)},
            {"balance", hours_json(out.state.balance_uh)}};
}

json app_server::submit_score(const http::request& req) {
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "walletName");
    // Each count has its own upper bound: totalTaps up to 10^12, streak up to 100000 and
    // sessionTaps up to 10^9.
    std::int64_t total = count_field(body, "totalTaps", 1'000'000'000'000);
    std::int64_t streak = count_field(body, "streak", 100'000);
    std::int64_t session = count_field(body, "sessionTaps", 1'000'000'000);
    auto out = board_.submit_score(wallet, total, streak, session);
    return {{"ok", true}, {"walletName", wallet}, {"rank", out.rank}, {"score", out.score}};
}

json app_server::leaders(const http::request& req) {
    auto period = parse_period(req.query_param("period").value_or("all"));
    if (!period) bad_input("period must be one of all, today, week, month");
    auto metric = parse_metric(req.query_param("metric").value_or("taps"));
    if (!metric) bad_input("metric must be one of taps, hours, torq, streak");
    // The limit must be between 1 and 100 and defaults to 50.
    std::int64_t limit = int_query(req, "limit", 1, 100, 50);
    // The wallet only asks for the caller's own place: a name no board can hold has none, and everyone
    // still gets the list.
    std::optional<std::string> wallet;
    if (auto raw = req.query_param("wallet")) {
        std::string name = chain::normalise_wallet_name(*raw);
        // An invalid name is silently ignored rather than refused, so the list is still returned
        // with null myRank.
        if (chain::is_valid_wallet_name(name)) wallet = name;
    }
    auto page = board_.leaders(*period, *metric, limit, wallet);
    json entries = json::array();
    for (const auto& e : page.entries)
        entries.push_back({{"rank", e.rank},
                           {"walletName", e.wallet},
                           {"value", metric_value_json(*metric, e.value)},
                           {"taps", e.taps},
                           {"hoursTotal", hours_json(e.hours_uh)},
                           {"streak", e.streak},
                           {"torqBalance", torq_json(e.torq_nano)}});
    // myRank and myValue stay null unless the board page found the caller.
    json answer = {{"period", period_name(*period)},
                   {"metric", metric_name(*metric)},
                   {"entries", entries},
                   {"myRank", nullptr},
                   {"myValue", nullptr},
                   {"updatedAt", clock_.now_ms()}};
    if (page.my_rank) answer["myRank"] = *page.my_rank;
    if (page.my_value) answer["myValue"] = metric_value_json(*metric, *page.my_value);
    return answer;
}

json app_server::game_champions(const http::request&) {
    json games = json::array();
    std::string last_game;
    for (const auto& board : game_boards()) {
        // This compares only with the previous entry, so it relies on each game's boards being
        // listed next to each other in game_boards().
        if (board.game_id == last_game) continue; // a game's first board names its champions
        last_game = board.game_id;
        json champions = json::array();
        // One board that cannot be read must not take the champions of every other game with it.
        try {
            for (const auto& r : game_scores_.top(board, 3))
                champions.push_back({{"rank", r.rank}, {"walletName", r.wallet}, {"value", r.value}});
        } catch (const std::exception& e) {
            // When a board fails to load, the error is logged and that game is still listed, with
            // an empty champions array.
            std::cout << "[devnet] champions of " << board.game_id << " left out: " << e.what() << std::endl;
        }
        games.push_back(
            {{"gameId", board.game_id}, {"gameName", board.game_name}, {"metric", board.metric}, {"champions", champions}});
    }
    return {{"games", games}, {"cached", false}, {"updatedAt", clock_.now_ms()}};
}

json app_server::payouts(const http::request& req) {
    std::string wallet = wallet_query(req, "wallet");
    // Settling first creates any awards for periods that have ended, so the pending list includes
    // them.
    payouts_.settle();
    json list = json::array();
    for (const auto& p : payouts_.pending(wallet))
        list.push_back({{"id", p.id},
                        {"rank", p.rank},
                        {"metric", p.metric},
                        {"periodKind", p.period_kind},
                        {"periodStart", p.period_start},
                        {"hoursAwarded", hours_json(p.hours_uh)}});
    return {{"wallet", wallet}, {"payouts", list}};
}

json app_server::acknowledge_payouts(const http::request& req) {
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "wallet");
    auto ids_it = body.find("ids");
    // A missing or null ids is "required", and a non-array or more than 100 entries is refused.
    // Each id must be an integer of at least 1, so [3, 0] fails on the 0.
    if (ids_it == body.end() || ids_it->is_null()) bad_input("ids is required");
    if (!ids_it->is_array()) bad_input("ids must be an array of payout ids");
    if (ids_it->size() > 100) bad_input("ids may hold at most 100 payout ids");
    std::vector<std::int64_t> ids;
    for (const auto& id : *ids_it) {
        if (!id.is_number_integer() || id.get<std::int64_t>() < 1) bad_input("ids must be an array of payout ids");
        ids.push_back(id.get<std::int64_t>());
    }
    payouts_.settle();
    // The answer reports the count that acknowledge returns, plus the hours balance read after
    // acknowledging.
    std::int64_t acknowledged = payouts_.acknowledge(wallet, ids);
    return {{"ok", true}, {"acknowledged", acknowledged}, {"balance", hours_json(hours_.balance(wallet).balance_uh)}};
}

json app_server::submit_game_score(const http::request& req) {
    json body = read_json_body(req);
    auto game_id = optional_text_field(body, "gameId", 64);
    if (!game_id) bad_input("gameId is required");
    std::string wallet = wallet_field(body, "wallet");
    std::int64_t value = count_field(body, "value", 1'000'000'000'000);
    // A missing board is passed to find_board as an empty name.
    auto board_name = optional_text_field(body, "board", 64).value_or("");
    const game_board* board = find_board(*game_id, board_name);
    if (!board) bad_input("unknown game or board");
    game_scores_.submit(*board, wallet, value);
    return {{"ok", true}, {"gameId", board->game_id}, {"board", board->board}};
}

const game_board& app_server::board_of_route(const http::request& req, std::string_view route) const {
    const std::string& game = req.params.at("game");
    // An unknown game gives 404 before any query parameter is read. Only mode, metric and language
    // take part in choosing the board.
    if (!is_board_game(game)) throw api_error(404, "not found");
    std::map<std::string, std::string> query;
    for (const char* key : {"mode", "metric", "language"})
        if (auto value = req.query_param(key)) query[key] = *value;
    const game_board* board = find_board_for_route(game, route, query);
    if (!board) throw api_error(404, "no such leaderboard for this game");
    return *board;
}

json app_server::game_board_list(const http::request& req, std::string_view route) {
    const game_board& board = board_of_route(req, route);
    // Uses the same 1 to 100 limit, defaulting to 50, as the main leaderboard.
    std::int64_t limit = int_query(req, "limit", 1, 100, 50);
    json entries = json::array();
    for (const auto& r : game_scores_.top(board, limit))
        entries.push_back({{"rank", r.rank}, {"walletName", r.wallet}, {"value", r.value}});
    return {{"gameId", board.game_id}, {"board", board.board}, {"metric", board.metric}, {"entries", entries}};
}

json app_server::post_to_game_board(const http::request& req, std::string_view route) {
    const game_board& board = board_of_route(req, route);
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "walletName");
    std::int64_t score = count_field(body, "score", 1'000'000'000'000);
    game_scores_.submit(board, wallet, score);
    return {{"ok", true}, {"gameId", board.game_id}, {"board", board.board}};
}

json app_server::epoch(const http::request&) {
    auto e = network_.short_epoch();
    return {{"epoch_no", e.number},
            {"progress_pct", std::round(e.progress_pct * 100) / 100},
            {"eta_reset_at", e.reset_at_ms}};
}

// Returns nothing both for an unknown wallet and for a wallet whose miner address has no miner
// record.
std::optional<chain::miner_state> app_server::miner_of(const std::string& wallet) {
    auto found = network_.find_wallet(wallet);
    if (!found) return std::nullopt;
    auto miner = network_.miner(found->miner_address);
    if (!miner) return std::nullopt;
    return *miner;
}

json app_server::miner_stats(const http::request& req) {
    std::string wallet = wallet_query(req, "wallet");
    // days must be from 1 to 30 and defaults to 0. Only days == 1 adds currentTaps.
    std::int64_t days = int_query(req, "days", 1, 30, 0);
    auto miner = miner_of(wallet);
    // Without a miner, the answer holds a null address, false, 0.0 and 0 rather than an error.
    json answer = {{"wallet", wallet},
                   {"minerAddress", miner ? json(miner->address) : json(nullptr)},
                   {"keyRegistered", miner && miner->key_registered},
                   {"lockedTorq", miner ? torq_json(miner->locked_nano) : 0.0},
                   {"tapSum", miner ? miner->tap_sum : 0}};
    if (days == 1) {
        std::uint64_t today = 0;
        if (miner)
            if (auto taps = network_.taps_credited_today(miner->address)) today = *taps;
        answer["currentTaps"] = today;
    }
    return answer;
}

json app_server::wallet_balance(const http::request& req) {
    std::string wallet = wallet_query(req, "wallet");
    auto found = network_.find_wallet(wallet);
    // An unknown wallet reports a liquid balance of 0.0 rather than 404.
    return {{"wallet", wallet}, {"liquid", found ? torq_json(found->liquid_nano) : 0.0}};
}

json app_server::report_wallet_address(const http::request& req) {
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "wallet");
    auto address = optional_address_field(body, "walletAddress");
    if (!address) bad_input("walletAddress is required");
    reports_.report_address(wallet, *address);
    return {{"ok", true}};
}

json app_server::report_balance(const http::request& req) {
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "wallet");
    double torq = number_field(body, "torq");
    if (torq < 0) bad_input("torq must not be negative");
    if (torq > 1e9) bad_input("torq is too large");
    auto address = optional_address_field(body, "walletAddress");
    // torq is limited to 0 through 1e9 and stored as rounded nano-units, so 1.5 becomes
    // 1,500,000,000. The top value gives 10^18, which still fits in int64.
    reports_.report_balance(wallet, std::llround(torq * 1e9), address);
    return {{"ok", true}};
}

json app_server::notify_token(const http::request& req) {
    json body = read_json_body(req);
    std::string wallet = wallet_field(body, "wallet");
    auto miner = miner_of(wallet);
    // The link is refused with 409 until the wallet's miner exists and has a registered key.
    if (!miner || !miner->key_registered)
        throw api_error(409, "the mining address is not registered yet; try again in a minute");
    std::string link = notify_.issue(wallet);
    // expiresAt reads the clock again after issue, adding the fixed token lifetime.
    return {{"ok", true}, {"deeplink", link}, {"expiresAt", clock_.now_ms() + notify_links::token_lifetime_ms}};
}

json app_server::version(const http::request&) {
    std::string problem;
    auto info = releases_->version_info(problem);
    // A version file the shelf cannot read gives 503 with the shelf's reason.
    if (!info) throw api_error(503, problem);
    return *info;
}

http::response app_server::desktop_release(const http::request&) {
    std::string problem;
    auto manifest = releases_->desktop_manifest(problem);
    if (manifest) return http::response::json(200, *manifest);
    // A manifest that exists but cannot be read gives 503. If no manifest exists and there is no
    // problem, the answer is 204.
    if (!problem.empty()) return http::response::error(503, problem);
    auto res = http::response::empty(204);
    // no-store keeps clients from caching the "no release" answer, so they ask again next time.
    res.set_header("Cache-Control", "no-store");
    return res;
}

} // namespace devnet::api
