/*
 * Tracks each wallet's balance of hours in micro-hours, charges mining time against it, and books
 * earnings and daily bonuses as ledger rows. api_wallets holds the balance, the open mining
 * period, the sub-micro-hour carry and the login and cookie streaks. api_hours_credits holds one
 * row per credit, and the daily play cap and earned totals are summed from it. Each public
 * operation runs in one transaction, makes sure the wallet row exists, settles any open mining
 * period, and only then credits. Time already mined is therefore charged against the balance held
 * before the credit.
 */
#include "api/hours_book.hpp"

#include <algorithm>
#include <climits>

#include "api/utc_calendar.hpp"

namespace devnet::api {
namespace {

// Micro-hours per hour; all balances and bonuses use this unit.
constexpr std::int64_t hour_uh = 1'000'000;

// One hour of mining costs one hour: 1 ms = 5/18 micro-hour. What falls below a micro-hour is carried
// to the next settlement, so many short sessions cost exactly what one long one does.
constexpr std::int64_t cost_num = 5;
// Worked example: one hour is 3,600,000 ms × 5 / 18 = 1,000,000 micro-hours. A 10 ms session gives
// 50 units, which costs 2 micro-hours and carries 14 units.
constexpr std::int64_t cost_den = 18;

// Adds every kind of credit at or after since_ms; passing INT64_MIN sums the whole history.
std::int64_t sum_credits(store::database& db, const std::string& wallet, std::int64_t since_ms) {
    auto q = db.prepare("SELECT COALESCE(SUM(amount_uh), 0) FROM api_hours_credits WHERE wallet = ? AND at_ms >= ?");
    q.bind_all(wallet, since_ms);
    q.step();
    return q.int64(0);
}

// Only 'earn' credits count toward the daily play cap; login and cookie bonuses do not.
std::int64_t sum_play(store::database& db, const std::string& wallet, std::int64_t since_ms) {
    auto q = db.prepare("SELECT COALESCE(SUM(amount_uh), 0) FROM api_hours_credits "
                        "WHERE wallet = ? AND at_ms >= ? AND kind = 'earn'");
    q.bind_all(wallet, since_ms);
    q.step();
    return q.int64(0);
}

std::int64_t next_streak(const std::optional<std::string>& last_day, std::int64_t streak, std::int64_t now_ms) {
    // The streak grows only when the last claim was on yesterday's UTC date; any older or missing
    // day restarts it at 1. Callers handle a claim on the same day before calling this.
    return last_day && *last_day == utc_date(now_ms - ms_per_day) ? streak + 1 : 1;
}

} // namespace

std::int64_t login_bonus_uh(std::int64_t streak) {
    // Streaks 1–6 give that many hours, and any later non-milestone day gives 6. Milestones 7, 14,
    // 21 and 28 give 10 hours. For example, streak 3 gives 3,000,000 and streak 35 gives
    // 6,000,000.
    if (milestone_theme(streak)) return 10 * hour_uh;
    return std::clamp<std::int64_t>(streak, 1, 6) * hour_uh;
}

std::optional<std::string> milestone_theme(std::int64_t streak) {
    switch (streak) {
    case 7: return "ghibli";
    case 14: return "cyber";
    case 21: return "pop";
    case 28: return "vapor";
    default: return std::nullopt;
    }
}

// The cookie bonus grows by one hour per streak day up to 12 hours; streak 0 is clamped to 1 hour.
std::int64_t cookie_bonus_uh(std::int64_t streak) { return std::clamp<std::int64_t>(streak, 1, 12) * hour_uh; }

hours_book::hours_book(store::database& db, const chain::clock& clock) : db_(db), clock_(clock) {}

hours_book::wallet_row hours_book::load(const std::string& wallet) {
    auto q = db_.prepare("SELECT balance_uh, mining_since_ms, login_day, login_streak, login_longest, cookie_day, "
                         "cookie_streak, mining_carry FROM api_wallets WHERE wallet = ?");
    q.bind_all(wallet);
    wallet_row row;
    // With no stored row, a default wallet_row is returned. NULL columns also leave their optional
    // fields unset.
    if (!q.step()) return row;
    row.balance_uh = q.int64(0);
    if (!q.is_null(1)) row.mining_since_ms = q.int64(1);
    if (!q.is_null(2)) row.login_day = q.text(2);
    row.login_streak = q.int64(3);
    row.login_longest = q.int64(4);
    if (!q.is_null(5)) row.cookie_day = q.text(5);
    row.cookie_streak = q.int64(6);
    row.mining_carry = q.int64(7);
    return row;
}

void hours_book::ensure(const std::string& wallet, const std::optional<std::string>& miner_address) {
    // Creating the row is idempotent. The miner address is overwritten only when one is given, so
    // calls without it keep the stored address.
    db_.prepare("INSERT OR IGNORE INTO api_wallets (wallet) VALUES (?)").bind_all(wallet).run();
    if (miner_address)
        db_.prepare("UPDATE api_wallets SET miner_address = ? WHERE wallet = ?").bind_all(*miner_address, wallet).run();
}

hours_book::spend hours_book::pending_spend(const wallet_row& row, std::int64_t now_ms) const {
    if (!row.mining_since_ms) return {0, row.mining_carry};
    // Charging stops at the end of the reporting grace window, and a clock earlier than the start
    // is treated as zero elapsed time.
    std::int64_t end = std::min(now_ms, *row.mining_since_ms + mining_report_grace_ms);
    std::int64_t units = std::max<std::int64_t>(0, end - *row.mining_since_ms) * cost_num + row.mining_carry;
    std::int64_t cost = units / cost_den;
    // A cost reaching the balance takes the whole balance and drops the carry, so a balance never
    // goes below zero. For example, one full hour on a 600,000 balance spends 600,000.
    if (cost >= row.balance_uh) return {row.balance_uh, 0};
    return {cost, units % cost_den};
}

std::int64_t hours_book::settle(const std::string& wallet, std::int64_t now_ms, bool reopen) {
    wallet_row row = load(wallet);
    if (!row.mining_since_ms) return 0;
    spend spent = pending_spend(row, now_ms);
    std::int64_t balance = row.balance_uh - spent.micro_hours;
    // Books the pending spend and then either reopens the period at now or closes it. Reopening
    // needs the caller's request, a period still inside the grace window and a remaining balance.
    // Moving the start to now keeps the same time from being charged twice. The return value is
    // what was spent, or 0 when no period was open.
    bool still_reporting = now_ms <= *row.mining_since_ms + mining_report_grace_ms;
    auto update =
        db_.prepare("UPDATE api_wallets SET balance_uh = ?, mining_since_ms = ?, mining_carry = ? WHERE wallet = ?");
    update.bind(1, balance).bind(3, spent.carry).bind(4, wallet);
    if (reopen && still_reporting && balance > 0)
        update.bind(2, now_ms);
    else
        update.bind(2, nullptr);
    update.run();
    return spent.micro_hours;
}

hours_state hours_book::state_of(const std::string& wallet, std::int64_t now_ms) {
    wallet_row row = load(wallet);
    hours_state state;
    std::int64_t today = utc_day_start(now_ms);
    state.whitelisted = whitelisted(wallet);
    // A whitelisted wallet's shown balance is not reduced by an open mining period.
    state.balance_uh = row.balance_uh - (state.whitelisted ? 0 : pending_spend(row, now_ms).micro_hours);
    state.total_earned_uh = sum_credits(db_, wallet, INT64_MIN);
    state.earned_today_uh = sum_credits(db_, wallet, today);
    // The remaining allowance is the cap minus today's earn credits, floored at 0. It resets at
    // the next UTC midnight.
    state.daily_remaining_uh = std::max<std::int64_t>(0, daily_play_cap_uh - sum_play(db_, wallet, today));
    state.daily_cap_reset_at_ms = today + ms_per_day;
    state.mining = row.mining_since_ms && now_ms <= *row.mining_since_ms + mining_report_grace_ms;
    return state;
}

hours_state hours_book::balance(const std::string& wallet) { return state_of(wallet, clock_.now_ms()); }

earn_outcome hours_book::earn(const std::string& wallet, std::int64_t requested_uh, const std::string& source,
                              const std::optional<std::string>& miner_address) {
    std::int64_t now = clock_.now_ms();
    store::database::transaction tx(db_);
    ensure(wallet, miner_address);
    settle(wallet, now, true);
    std::int64_t played_today = sum_play(db_, wallet, utc_day_start(now));
    // The credit is the smaller of the request and what is left under the cap. With 300,000 left
    // and 500,000 requested, 300,000 is credited; with nothing left, nothing is written.
    std::int64_t earned = std::clamp<std::int64_t>(daily_play_cap_uh - played_today, 0, requested_uh);
    if (earned > 0) credit_in_transaction(wallet, earned, "earn", source, now);
    earn_outcome out{earned, state_of(wallet, now)};
    tx.commit();
    return out;
}

// This runs inside the caller's transaction. The ledger row is what the credit sums read later,
// and the balance column is raised by the same amount.
void hours_book::credit_in_transaction(const std::string& wallet, std::int64_t amount_uh, const char* kind,
                                       const std::string& source, std::int64_t now_ms) {
    db_.prepare("INSERT OR IGNORE INTO api_wallets (wallet) VALUES (?)").bind_all(wallet).run();
    db_.prepare("INSERT INTO api_hours_credits (wallet, at_ms, kind, source, amount_uh) VALUES (?, ?, ?, ?, ?)")
        .bind_all(wallet, now_ms, std::string_view(kind), source, amount_uh)
        .run();
    db_.prepare("UPDATE api_wallets SET balance_uh = balance_uh + ? WHERE wallet = ?").bind_all(amount_uh, wallet).run();
}

mining_outcome hours_book::mining_start(const std::string& wallet, const std::optional<std::string>& miner_address) {
    std::int64_t now = clock_.now_ms();
    store::database::transaction tx(db_);
    ensure(wallet, miner_address);
    mining_outcome out;
    if (!whitelisted(wallet)) {
        // Every session start reports again: close what ran so far and open a fresh period.
        out.spent_uh = settle(wallet, now, false);
        // The CASE has no ELSE, so a wallet with no balance left gets a NULL start and no open
        // period.
        db_.prepare("UPDATE api_wallets SET mining_since_ms = CASE WHEN balance_uh > 0 THEN ? END WHERE wallet = ?")
            .bind_all(now, wallet)
            .run();
    }
    out.state = state_of(wallet, now);
    tx.commit();
    return out;
}

mining_outcome hours_book::mining_stop(const std::string& wallet, const std::optional<std::string>& miner_address) {
    std::int64_t now = clock_.now_ms();
    store::database::transaction tx(db_);
    ensure(wallet, miner_address);
    mining_outcome out;
    // A stop closes any open period without reopening it, including for a whitelisted wallet.
    out.spent_uh = settle(wallet, now, false);
    out.state = state_of(wallet, now);
    tx.commit();
    return out;
}

login_outcome hours_book::daily_login(const std::string& wallet) {
    std::int64_t now = clock_.now_ms();
    std::string today = utc_date(now);
    store::database::transaction tx(db_);
    ensure(wallet, std::nullopt);
    wallet_row row = load(wallet);
    login_outcome out;
    // A second claim on the same UTC date only reports the stored streaks and credits nothing.
    if (row.login_day && *row.login_day == today) {
        out.already_claimed = true;
        out.streak = row.login_streak;
        out.longest_streak = row.login_longest;
    } else {
        out.streak = next_streak(row.login_day, row.login_streak, now);
        out.longest_streak = std::max(row.login_longest, out.streak);
        out.bonus_uh = login_bonus_uh(out.streak);
        if (auto theme = milestone_theme(out.streak)) {
            out.milestone = true;
            out.unlocked_themes.push_back(*theme);
        }
        db_.prepare("UPDATE api_wallets SET login_day = ?, login_streak = ?, login_longest = ? WHERE wallet = ?")
            .bind_all(today, out.streak, out.longest_streak, wallet)
            .run();
        // Settling before the credit charges the time mined so far against the earlier balance. A
        // period closed here for lack of balance stays closed after the bonus arrives.
        settle(wallet, now, true);
        credit_in_transaction(wallet, out.bonus_uh, "login", "daily-login", now);
    }
    out.state = state_of(wallet, now);
    tx.commit();
    return out;
}

cookie_outcome hours_book::fortune_cookie(const std::string& wallet) {
    std::int64_t now = clock_.now_ms();
    std::string today = utc_date(now);
    store::database::transaction tx(db_);
    ensure(wallet, std::nullopt);
    wallet_row row = load(wallet);
    cookie_outcome out;
    if (row.cookie_day && *row.cookie_day == today) {
        out.already_claimed = true;
        out.previous_streak = row.cookie_streak;
        out.new_streak = row.cookie_streak;
    } else {
        // A missed day breaks the streak, so the streak before this claim is then 0.
        bool continues = row.cookie_day && *row.cookie_day == utc_date(now - ms_per_day);
        // For example, a claim after yesterday's streak of 4 reports previous 4 and new 5 and
        // earns 5 hours. After a gap, previous is 0 and new is 1.
        out.previous_streak = continues ? row.cookie_streak : 0;
        out.new_streak = next_streak(row.cookie_day, row.cookie_streak, now);
        out.earned_uh = cookie_bonus_uh(out.new_streak);
        db_.prepare("UPDATE api_wallets SET cookie_day = ?, cookie_streak = ? WHERE wallet = ?")
            .bind_all(today, out.new_streak, wallet)
            .run();
        settle(wallet, now, true);
        credit_in_transaction(wallet, out.earned_uh, "cookie", "fortune-cookie", now);
    }
    out.state = state_of(wallet, now);
    tx.commit();
    return out;
}

void hours_book::set_whitelisted(const std::string& wallet, bool on) {
    // Adding the same wallet twice or removing an absent one changes nothing.
    db_.prepare(on ? "INSERT OR IGNORE INTO api_whitelist (wallet) VALUES (?)" : "DELETE FROM api_whitelist WHERE wallet = ?")
        .bind_all(wallet)
        .run();
}

bool hours_book::whitelisted(const std::string& wallet) {
    auto q = db_.prepare("SELECT 1 FROM api_whitelist WHERE wallet = ?");
    q.bind_all(wallet);
    // True exactly when a row was found.
    return q.step();
}

} // namespace devnet::api
