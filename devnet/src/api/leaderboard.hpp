// Score submissions and the mining leaderboard by period and metric.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chain/clock.hpp"
#include "store/database.hpp"

namespace devnet::api {

enum class leader_period { all, today, week, month };
enum class leader_metric { taps, hours, torq, streak };

std::optional<leader_period> parse_period(std::string_view text);
std::optional<leader_metric> parse_metric(std::string_view text);
const char* period_name(leader_period period);
const char* metric_name(leader_metric metric);

// Values are kept in their integer base unit (taps, micro-hours, nano-TORQ, days).
double metric_value_json(leader_metric metric, std::int64_t units);

struct score_outcome {
    std::int64_t rank = 0;
    std::int64_t score = 0;
};

struct leader_entry {
    std::int64_t rank = 0;
    std::string wallet;
    std::int64_t value = 0;
    std::int64_t taps = 0;
    std::int64_t hours_uh = 0;
    std::int64_t streak = 0;
    std::int64_t torq_nano = 0;
};

struct leaders_page {
    std::vector<leader_entry> entries;
    std::optional<std::int64_t> my_rank;
    std::optional<std::int64_t> my_value;
};

struct ranked_wallet {
    std::string wallet;
    std::int64_t value = 0;
};

class leaderboard {
public:
    leaderboard(store::database& db, const chain::clock& clock);

    score_outcome submit_score(const std::string& wallet, std::int64_t total_taps, std::int64_t streak,
                               std::int64_t session_taps);
    leaders_page leaders(leader_period period, leader_metric metric, std::int64_t limit,
                         const std::optional<std::string>& wallet);
    // Wallets with a value above 0 in [from_ms, to_ms), highest first, ties by wallet name.
    std::vector<ranked_wallet> ranking(leader_metric metric, std::int64_t from_ms, std::int64_t to_ms);

private:
    store::database& db_;
    const chain::clock& clock_;
};

} // namespace devnet::api
