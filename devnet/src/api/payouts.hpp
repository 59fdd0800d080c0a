// Bonus hours for the top three wallets of each finished week (50/30/20 h) and month (200/100/50 h) on
// the taps metric. A period is settled once; the hours are credited when the wallet acknowledges them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/hours_book.hpp"
#include "api/leaderboard.hpp"

namespace devnet::api {

struct payout {
    std::int64_t id = 0;
    std::int64_t rank = 0;
    std::string metric;
    std::string period_kind; // "weekly" or "monthly"
    std::string period_start; // UTC date of the period's first day
    std::int64_t hours_uh = 0;
};

class payout_desk {
public:
    payout_desk(store::database& db, const chain::clock& clock, leaderboard& board, hours_book& hours);

    // Settles the last finished week and month when not done yet; idempotent.
    void settle();
    std::vector<payout> pending(const std::string& wallet);
    // Marks the wallet's own unacknowledged payouts among ids and credits their hours; answers how many.
    std::int64_t acknowledge(const std::string& wallet, const std::vector<std::int64_t>& ids);

private:
    void settle_period(const char* kind, std::int64_t from_ms, std::int64_t to_ms, const std::int64_t (&hours)[3],
                       std::int64_t now_ms);

    store::database& db_;
    const chain::clock& clock_;
    leaderboard& board_;
    hours_book& hours_;
};

} // namespace devnet::api
