/*
 * Builds leaderboard values by reading per-wallet sums or snapshots from the database for a time
 * window, then ranks wallets highest first. metric_values picks one SQL query per metric, and rank
 * drops values of zero or less and sorts the rest. leaders reads all four metrics so every entry
 * can show them side by side. submit_score records each submission, folds it into a best-score row
 * per wallet and computes the wallet's rank, all in one transaction. Values stay in integer base
 * units until metric_value_json converts them for JSON.
 */
#include "api/leaderboard.hpp"

#include <algorithm>
#include <climits>
#include <map>

#include "api/utc_calendar.hpp"

namespace devnet::api {
namespace {

using value_map = std::map<std::string, std::int64_t>;

// Runs a query whose first column is the wallet and second its value, with ?1 and ?2 bound to the
// half-open window [from_ms, to_ms); a later row for the same wallet overwrites an earlier one.
value_map collect(store::database& db, const char* text, std::int64_t from_ms, std::int64_t to_ms) {
    auto q = db.prepare(text);
    q.bind_all(from_ms, to_ms);
    value_map out;
    while (q.step()) out[q.text(0)] = q.int64(1);
    return out;
}

value_map metric_values(store::database& db, leader_metric metric, std::int64_t from_ms, std::int64_t to_ms,
                        std::int64_t now_ms) {
    switch (metric) {
    case leader_metric::taps:
        return collect(db, "SELECT wallet, saturating_sum(session_taps) FROM api_scores WHERE at_ms >= ?1 AND at_ms < ?2 "
                           "GROUP BY wallet",
                       from_ms, to_ms);
    case leader_metric::hours:
        return collect(db, "SELECT wallet, saturating_sum(amount_uh) FROM api_hours_credits WHERE at_ms >= ?1 AND at_ms < ?2 "
                           "GROUP BY wallet",
                       from_ms, to_ms);
    case leader_metric::torq:
        // A balance is a snapshot: the latest report counts in a period when it was made in that period.
        return collect(db, "SELECT wallet, torq_nano FROM api_balance_reports WHERE updated_ms >= ?1 AND updated_ms < ?2",
                       from_ms, to_ms);
    // The streak metric ignores the window. It compares the stored last log-in day as text with
    // the UTC date of now minus one day, so only wallets whose login_day is at or after that date
    // appear.
    case leader_metric::streak: {
        // The current log-in streak; one that missed yesterday is broken and counts as 0.
        auto q = db.prepare("SELECT wallet, login_streak FROM api_wallets WHERE login_day >= ?");
        q.bind_all(utc_date(now_ms - ms_per_day));
        value_map out;
        while (q.step()) out[q.text(0)] = q.int64(1);
        return out;
    }
    }
    return {};
}

std::int64_t period_start(leader_period period, std::int64_t now_ms) {
    switch (period) {
    // INT64_MIN as the start makes the window cover every stored time.
    case leader_period::all: return INT64_MIN;
    case leader_period::today: return utc_day_start(now_ms);
    case leader_period::week: return utc_week_start(now_ms);
    case leader_period::month: return utc_month_start(now_ms);
    }
    return INT64_MIN;
}

std::int64_t lookup(const value_map& values, const std::string& wallet) {
    auto it = values.find(wallet);
    return it == values.end() ? 0 : it->second;
}

// The map iterates in wallet-name order and stable_sort keeps that order among equal values, so
// ties rank alphabetically; values of 0 or less are left out.
std::vector<ranked_wallet> rank(const value_map& values) {
    std::vector<ranked_wallet> out;
    for (const auto& [wallet, value] : values)
        if (value > 0) out.push_back({wallet, value});
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.value > b.value; });
    return out;
}

} // namespace

std::optional<leader_period> parse_period(std::string_view text) {
    if (text == "all") return leader_period::all;
    if (text == "today") return leader_period::today;
    if (text == "week") return leader_period::week;
    if (text == "month") return leader_period::month;
    return std::nullopt;
}

std::optional<leader_metric> parse_metric(std::string_view text) {
    if (text == "taps") return leader_metric::taps;
    if (text == "hours") return leader_metric::hours;
    if (text == "torq") return leader_metric::torq;
    if (text == "streak") return leader_metric::streak;
    return std::nullopt;
}

const char* period_name(leader_period period) {
    switch (period) {
    case leader_period::all: return "all";
    case leader_period::today: return "today";
    case leader_period::week: return "week";
    case leader_period::month: return "month";
    }
    return "all";
}

const char* metric_name(leader_metric metric) {
    switch (metric) {
    case leader_metric::taps: return "taps";
    case leader_metric::hours: return "hours";
    case leader_metric::torq: return "torq";
    case leader_metric::streak: return "streak";
    }
    return "taps";
}

// Hours are stored as micro-hours and TORQ as nano-TORQ, so 2,500,000 for hours gives 2.5; taps
// and streak days pass through unchanged.
double metric_value_json(leader_metric metric, std::int64_t units) {
    switch (metric) {
    case leader_metric::hours: return static_cast<double>(units) / 1e6;
    case leader_metric::torq: return static_cast<double>(units) / 1e9;
    default: return static_cast<double>(units);
    }
}

leaderboard::leaderboard(store::database& db, const chain::clock& clock) : db_(db), clock_(clock) {}

score_outcome leaderboard::submit_score(const std::string& wallet, std::int64_t total_taps, std::int64_t streak,
                                        std::int64_t session_taps) {
    std::int64_t now = clock_.now_ms();
    store::database::transaction tx(db_);
    db_.prepare("INSERT INTO api_scores (wallet, total_taps, streak, session_taps, at_ms) VALUES (?, ?, ?, ?, ?)")
        .bind_all(wallet, total_taps, streak, session_taps, now)
        .run();
    // Best record: larger total, latest streak, larger score (score = total taps + streak x 10).
    auto best = db_.prepare(R"sql(
INSERT INTO api_score_best (wallet, total_taps, streak, score, updated_ms) VALUES (?1, ?2, ?3, ?2 + ?3 * 10, ?4)
ON CONFLICT (wallet) DO UPDATE SET
    total_taps = MAX(total_taps, excluded.total_taps),
    streak = excluded.streak,
    score = MAX(score, MAX(total_taps, excluded.total_taps) + excluded.streak * 10),
    updated_ms = excluded.updated_ms)sql");
    // Example of the upsert: a stored total of 200 with score 230, then a submission of total 120
    // and streak 5, gives total 200, streak 5 and score max(230, 200 + 50) = 250. A first
    // submission of 120 and 3 stores score 150.
    best.bind(1, wallet).bind(2, total_taps).bind(3, streak).bind(4, now).run();
    score_outcome out;
    {
        auto mine = db_.prepare("SELECT score FROM api_score_best WHERE wallet = ?");
        mine.bind_all(wallet).step();
        out.score = mine.int64(0);
    }
    // Rank is one plus the number of wallets with a higher score, or with the same score and an
    // earlier name. With a=50, b=40 and c=40, c gets 1 + 1 + 1 = 3.
    auto above = db_.prepare("SELECT COUNT(*) FROM api_score_best WHERE score > ?1 OR (score = ?1 AND wallet < ?2)");
    above.bind(1, out.score).bind(2, wallet).step();
    out.rank = above.int64(0) + 1;
    // The insert, the best-row update and both reads share the transaction, so the returned score
    // and rank reflect this submission.
    tx.commit();
    return out;
}

std::vector<ranked_wallet> leaderboard::ranking(leader_metric metric, std::int64_t from_ms, std::int64_t to_ms) {
    return rank(metric_values(db_, metric, from_ms, to_ms, clock_.now_ms()));
}

leaders_page leaderboard::leaders(leader_period period, leader_metric metric, std::int64_t limit,
                                  const std::optional<std::string>& wallet) {
    std::int64_t now = clock_.now_ms();
    std::int64_t from = period_start(period, now);
    // Entries carry every metric for the same period, so all four are read.
    value_map taps = metric_values(db_, leader_metric::taps, from, INT64_MAX, now);
    value_map hours = metric_values(db_, leader_metric::hours, from, INT64_MAX, now);
    value_map torq = metric_values(db_, leader_metric::torq, from, INT64_MAX, now);
    value_map streak = metric_values(db_, leader_metric::streak, from, INT64_MAX, now);
    const value_map& chosen = metric == leader_metric::taps    ? taps
                              : metric == leader_metric::hours ? hours
                              : metric == leader_metric::torq  ? torq
                                                               : streak;
    leaders_page page;
    std::vector<ranked_wallet> ranked = rank(chosen);
    // Stops at limit or at the end of the ranking; a limit of 0 or less gives no entries.
    for (std::size_t i = 0; i < ranked.size() && static_cast<std::int64_t>(i) < limit; ++i) {
        const auto& name = ranked[i].wallet;
        auto rank_no = static_cast<std::int64_t>(i + 1);
        page.entries.push_back({rank_no, name, ranked[i].value, lookup(taps, name), lookup(hours, name),
                                lookup(streak, name), lookup(torq, name)});
        // my_rank is set only when the wallet appears on the returned page. my_value is read from
        // the full metric map and is 0 when the wallet has no value.
        if (wallet && *wallet == name) page.my_rank = rank_no;
    }
    if (wallet) page.my_value = lookup(chosen, *wallet);
    return page;
}

} // namespace devnet::api
