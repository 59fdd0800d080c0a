// The application server's JSON API under /api: hours, scores and leaderboards, payouts, mining views
// read from the network, token reports, notification links, versions and the games catalog.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/game_boards.hpp"
#include "api/hours_book.hpp"
#include "api/leaderboard.hpp"
#include "api/miner_reports.hpp"
#include "api/payouts.hpp"
#include "api/write_proof.hpp"
#include "catalog/game_catalog.hpp"
#include "catalog/releases.hpp"
#include "chain/network.hpp"
#include "http/router.hpp"

namespace devnet::api {

struct app_settings {
    // Where a notification subscription link points; a start token is appended.
    std::string notify_bot_url = "https://t.me/TapquarryDevnetBot";
    // Wallets that mine without spending hours (added to the stored whitelist at start).
    std::vector<std::string> whitelist;
};

class app_server : public std::enable_shared_from_this<app_server> {
public:
    // Creates the api_ tables in db when missing. db, clock and network must outlive the server.
    app_server(store::database& db, const chain::clock& clock, chain::network& network,
               std::shared_ptr<const catalog::game_catalog> games, std::shared_ptr<const catalog::release_shelf> releases,
               app_settings settings);

    // The routes keep the server alive; call on a server owned by a shared_ptr.
    void add_routes(http::router& routes);

private:
    using json = nlohmann::json;

    json hours_balance(const http::request& req);
    json hours_earn(const http::request& req);
    json mining_start(const http::request& req);
    json mining_stop(const http::request& req);
    json daily_login(const http::request& req);
    json fortune_cookie(const http::request& req);
    json submit_score(const http::request& req);
    json leaders(const http::request& req);
    json game_champions(const http::request& req);
    json payouts(const http::request& req);
    json acknowledge_payouts(const http::request& req);
    json submit_game_score(const http::request& req);
    json game_board_list(const http::request& req, std::string_view route);
    json post_to_game_board(const http::request& req, std::string_view route);
    const game_board& board_of_route(const http::request& req, std::string_view route) const;
    json epoch(const http::request& req);
    json miner_stats(const http::request& req);
    json wallet_balance(const http::request& req);
    json report_wallet_address(const http::request& req);
    json report_balance(const http::request& req);
    json notify_token(const http::request& req);
    json version(const http::request& req);
    http::response desktop_release(const http::request& req);

    std::optional<chain::miner_state> miner_of(const std::string& wallet);

    const chain::clock& clock_;
    chain::network& network_;
    std::shared_ptr<const catalog::game_catalog> games_;
    std::shared_ptr<const catalog::release_shelf> releases_;
    app_settings settings_;
    hours_book hours_;
    leaderboard board_;
    payout_desk payouts_;
    game_scores game_scores_;
    miner_reports reports_;
    notify_links notify_;
    write_guard guard_;
};

} // namespace devnet::api
