/*
 * Awards bonus hours to the top three taps wallets of the previous UTC week and month, and credits
 * them when the winner acknowledges them. settle computes both finished windows and calls
 * settle_period for each. settle_period claims the period by inserting a marker row and only then
 * reads the leaderboard ranking. acknowledge hands each amount to hours_book inside its own
 * transaction.
 */
#include "api/payouts.hpp"

#include "api/utc_calendar.hpp"

namespace devnet::api {
namespace {

// Micro-hours indexed by rank minus one.
constexpr std::int64_t weekly_uh[3] = {50'000'000, 30'000'000, 20'000'000};
constexpr std::int64_t monthly_uh[3] = {200'000'000, 100'000'000, 50'000'000};
constexpr leader_metric payout_metric = leader_metric::taps;

} // namespace

payout_desk::payout_desk(store::database& db, const chain::clock& clock, leaderboard& board, hours_book& hours)
    : db_(db), clock_(clock), board_(board), hours_(hours) {}

void payout_desk::settle() {
    std::int64_t now = clock_.now_ms();
    std::int64_t this_week = utc_week_start(now);
    std::int64_t this_month = utc_month_start(now);
    // The previous week is the seven days before this week's start. The previous month runs from
    // the start of last month to this month's start. Both windows exclude their end.
    settle_period("weekly", this_week - 7 * ms_per_day, this_week, weekly_uh, now);
    settle_period("monthly", utc_previous_month_start(this_month), this_month, monthly_uh, now);
}

void payout_desk::settle_period(const char* kind, std::int64_t from_ms, std::int64_t to_ms,
                                const std::int64_t (&hours)[3], std::int64_t now_ms) {
    std::string_view metric = metric_name(payout_metric);
    std::string start_day = utc_date(from_ms);
    store::database::transaction tx(db_);
    db_.prepare("INSERT OR IGNORE INTO api_payout_periods (kind, start_day, metric, settled_ms) VALUES (?, ?, ?, ?)")
        .bind_all(std::string_view(kind), start_day, metric, now_ms)
        .run();
    // The marker's primary key (kind, start_day, metric) makes the insert a no-op for a period
    // already settled, so winners are never awarded twice.
    if (db_.changes() == 0) return; // settled before
    auto winners = board_.ranking(payout_metric, from_ms, to_ms);
    // Fewer than three ranked wallets with taps above 0 give fewer payouts.
    for (std::size_t i = 0; i < winners.size() && i < 3; ++i) {
        db_.prepare("INSERT OR IGNORE INTO api_payouts "
                    "(wallet, rank, metric, period_kind, period_start, hours_uh, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .bind_all(winners[i].wallet, static_cast<std::int64_t>(i + 1), metric, std::string_view(kind), start_day,
                      hours[i], now_ms)
            .run();
    }
    tx.commit();
}

std::vector<payout> payout_desk::pending(const std::string& wallet) {
    auto q = db_.prepare("SELECT id, rank, metric, period_kind, period_start, hours_uh FROM api_payouts "
                         "WHERE wallet = ? AND acknowledged_ms IS NULL ORDER BY id");
    q.bind_all(wallet);
    std::vector<payout> out;
    while (q.step()) out.push_back({q.int64(0), q.int64(1), q.text(2), q.text(3), q.text(4), q.int64(5)});
    return out;
}

std::int64_t payout_desk::acknowledge(const std::string& wallet, const std::vector<std::int64_t>& ids) {
    std::int64_t now = clock_.now_ms();
    store::database::transaction tx(db_);
    std::int64_t count = 0;
    for (std::int64_t id : ids) {
        std::int64_t amount = 0;
        std::string source;
        {
            auto find = db_.prepare("SELECT hours_uh, period_kind, period_start FROM api_payouts "
                                    "WHERE id = ? AND wallet = ? AND acknowledged_ms IS NULL");
            find.bind_all(id, wallet);
            // A repeated id in the list is found already acknowledged the second time and skipped,
            // so it is counted and credited only once.
            if (!find.step()) continue; // unknown, someone else's, or already acknowledged
            amount = find.int64(0);
            source = find.text(1) + ":" + find.text(2);
        }
        db_.prepare("UPDATE api_payouts SET acknowledged_ms = ? WHERE id = ?").bind_all(now, id).run();
        // The credit joins this transaction, so marking and crediting commit together.
        hours_.credit_in_transaction(wallet, amount, "payout", source, now);
        ++count;
    }
    tx.commit();
    return count;
}

} // namespace devnet::api
