// Mining hours per wallet: earning with a daily cap, spending while mining, daily log-in and fortune
// cookie bonuses. Amounts are integer micro-hours; "today" is the current UTC day of the injected clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chain/clock.hpp"
#include "store/database.hpp"

namespace devnet::api {

inline constexpr std::int64_t daily_play_cap_uh = 48'000'000;
// An open mining period stops counting this long after the client's last start report, so a client
// that vanished does not drain the balance for the rest of the day.
inline constexpr std::int64_t mining_report_grace_ms = 10 * 60 * 1000;

struct hours_state {
    std::int64_t balance_uh = 0;
    std::int64_t total_earned_uh = 0;
    std::int64_t earned_today_uh = 0;
    std::int64_t daily_remaining_uh = daily_play_cap_uh;
    std::int64_t daily_cap_reset_at_ms = 0;
    bool whitelisted = false;
    bool mining = false;
};

struct earn_outcome {
    std::int64_t earned_uh = 0;
    hours_state state;
};

struct mining_outcome {
    std::int64_t spent_uh = 0;
    hours_state state;
};

struct login_outcome {
    bool already_claimed = false;
    std::int64_t streak = 0;
    std::int64_t longest_streak = 0;
    std::int64_t bonus_uh = 0;
    bool milestone = false;
    std::vector<std::string> unlocked_themes;
    hours_state state;
};

struct cookie_outcome {
    bool already_claimed = false;
    std::int64_t previous_streak = 0;
    std::int64_t new_streak = 0;
    std::int64_t earned_uh = 0;
    hours_state state;
};

// Bonus rules: hours for a log-in streak day, the theme a milestone day unlocks, hours for a cookie streak day.
std::int64_t login_bonus_uh(std::int64_t streak);
std::optional<std::string> milestone_theme(std::int64_t streak);
std::int64_t cookie_bonus_uh(std::int64_t streak);

class hours_book {
public:
    hours_book(store::database& db, const chain::clock& clock);

    hours_state balance(const std::string& wallet);
    earn_outcome earn(const std::string& wallet, std::int64_t requested_uh, const std::string& source,
                      const std::optional<std::string>& miner_address);
    mining_outcome mining_start(const std::string& wallet, const std::optional<std::string>& miner_address);
    mining_outcome mining_stop(const std::string& wallet, const std::optional<std::string>& miner_address);
    login_outcome daily_login(const std::string& wallet);
    cookie_outcome fortune_cookie(const std::string& wallet);

    // Credits hours outside the daily cap (payouts); the caller owns the transaction.
    void credit_in_transaction(const std::string& wallet, std::int64_t amount_uh, const char* kind,
                               const std::string& source, std::int64_t now_ms);

    void set_whitelisted(const std::string& wallet, bool whitelisted);
    bool whitelisted(const std::string& wallet);

private:
    struct wallet_row {
        std::int64_t balance_uh = 0;
        std::optional<std::int64_t> mining_since_ms;
        std::int64_t mining_carry = 0;
        std::optional<std::string> login_day;
        std::int64_t login_streak = 0;
        std::int64_t login_longest = 0;
        std::optional<std::string> cookie_day;
        std::int64_t cookie_streak = 0;
    };

    wallet_row load(const std::string& wallet);
    void ensure(const std::string& wallet, const std::optional<std::string>& miner_address);
    struct spend {
        std::int64_t micro_hours = 0;
        std::int64_t carry = 0;
    };
    spend pending_spend(const wallet_row& row, std::int64_t now_ms) const;
    std::int64_t settle(const std::string& wallet, std::int64_t now_ms, bool reopen);
    hours_state state_of(const std::string& wallet, std::int64_t now_ms);

    store::database& db_;
    const chain::clock& clock_;
};

} // namespace devnet::api
