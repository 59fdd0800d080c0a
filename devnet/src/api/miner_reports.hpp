// What the token reporter tells the server: a wallet's on-chain address and its TORQ balance.
// The latest report per wallet is kept; the balance feeds the "torq" leaderboard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chain/clock.hpp"
#include "store/database.hpp"

namespace devnet::api {

class miner_reports {
public:
    miner_reports(store::database& db, const chain::clock& clock);
    void report_address(const std::string& wallet, const std::string& address);
    void report_balance(const std::string& wallet, std::int64_t torq_nano, const std::optional<std::string>& address);

private:
    store::database& db_;
    const chain::clock& clock_;
};

// Subscription links for the notification chat bot: one single-use start token per request.
class notify_links {
public:
    static constexpr std::int64_t token_lifetime_ms = 10 * 60 * 1000;

    notify_links(store::database& db, const chain::clock& clock, std::string bot_url);
    std::string issue(const std::string& wallet);

private:
    store::database& db_;
    const chain::clock& clock_;
    std::string bot_url_;
};

} // namespace devnet::api
