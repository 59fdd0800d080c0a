// Leaderboard ordering by metric and period, the caller's own place, and score submissions.
#include <string>
#include <utility>
#include <vector>

#include "api/game_boards.hpp"
#include "api/miner_reports.hpp"
#include "api_fixture.hpp"

namespace devnet::testing {
namespace {

using ranking = std::vector<std::pair<std::string, std::int64_t>>;

// Shares the fixture's database and clock with the board, so reported balances show up on the torq
// lists.
class leaderboard_rules : public api_fixture {
protected:
    api::miner_reports reports{*db, clock};

    // Sets the clock to an absolute time before submitting, with streak 0 and the same count as
    // total and session taps. On the taps lists a wallet's submissions in a period add up, as
    // amy's 500 and 50 give 550.
    void taps_at(std::int64_t at_ms, const std::string& wallet, std::int64_t taps) {
        clock.set(at_ms);
        board.submit_score(wallet, taps, 0, taps);
    }

    // Checks along the way that ranks run 1, 2, 3 in list order with no gaps or shared places,
    // then returns each entry's wallet and value.
    ranking order(api::leader_period period, api::leader_metric metric, std::int64_t limit = 50) {
        ranking out;
        for (const auto& e : board.leaders(period, metric, limit, std::nullopt).entries) {
            EXPECT_EQ(e.rank, static_cast<std::int64_t>(out.size() + 1));
            out.emplace_back(e.wallet, e.value);
        }
        return out;
    }
};

// Read on Wednesday 16 December at 12:00. The month starts on 1 December, the week on Monday the
// 14th at 00:00 and today at midnight of the 16th, each start included. Ben and bob tie on 300 and
// are listed by name.
TEST_F(leaderboard_rules, taps_by_period) {
    taps_at(utc(2026, 11, 20, 10), "amy", 500);  // last month
    taps_at(utc(2026, 12, 2, 10), "bob", 300);   // this month, an earlier week
    taps_at(utc(2026, 12, 3, 10), "ben", 300);
    taps_at(utc(2026, 12, 14, 0), "cat", 200);   // Monday 00:00, the first moment of this week
    taps_at(utc(2026, 12, 16, 0), "dan", 100);   // today, from midnight
    taps_at(utc(2026, 12, 16, 8), "amy", 50);
    taps_at(utc(2026, 12, 13, 23, 59), "eve", 0); // nothing counted: never listed
    clock.set(utc(2026, 12, 16, 12));            // Wednesday

    struct row {
        api::leader_period period;
        ranking expected;
    };
    const row rows[] = {
        {api::leader_period::all, {{"amy", 550}, {"ben", 300}, {"bob", 300}, {"cat", 200}, {"dan", 100}}},
        {api::leader_period::month, {{"ben", 300}, {"bob", 300}, {"cat", 200}, {"dan", 100}, {"amy", 50}}},
        {api::leader_period::week, {{"cat", 200}, {"dan", 100}, {"amy", 50}}},
        {api::leader_period::today, {{"dan", 100}, {"amy", 50}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(api::period_name(r.period));
        EXPECT_EQ(order(r.period, api::leader_metric::taps), r.expected);
    }
    // A limit of 2 cuts the all-time list after its first two entries.
    EXPECT_EQ(order(api::leader_period::all, api::leader_metric::taps, 2), (ranking{{"amy", 550}, {"ben", 300}}));
}

// Amy logs in on three days in a row and bob once on the day after, so their streaks are 3 and 1.
TEST_F(leaderboard_rules, other_metrics_and_entry_fields) {
    hours.earn("amy", 3 * hours_uh, "game", std::nullopt);
    hours.earn("bob", 5 * hours_uh, "game", std::nullopt);
    reports.report_balance("amy", 2'500'000'000, std::nullopt);
    reports.report_balance("bob", 1'000'000'000, std::nullopt);
    board.submit_score("bob", 40, 0, 40);
    for (int day = 0; day < 3; ++day) {
        hours.daily_login("amy");
        clock.advance(day_ms);
    }
    hours.daily_login("bob");
    // amy: 3 h + log-in bonuses 1 + 2 + 3; bob: 5 h + 1.

    EXPECT_EQ(order(api::leader_period::all, api::leader_metric::hours),
              (ranking{{"amy", 9 * hours_uh}, {"bob", 6 * hours_uh}}));
    EXPECT_EQ(order(api::leader_period::all, api::leader_metric::torq),
              (ranking{{"amy", 2'500'000'000}, {"bob", 1'000'000'000}}));
    EXPECT_EQ(order(api::leader_period::all, api::leader_metric::streak), (ranking{{"amy", 3}, {"bob", 1}}));
    // Balances are snapshots: a report made before today does not count for today.
    EXPECT_TRUE(order(api::leader_period::today, api::leader_metric::torq).empty());

    // Each entry carries every metric, not only the one it is ranked by: bob, second on hours,
    // also shows his taps, streak and torq.
    auto page = board.leaders(api::leader_period::all, api::leader_metric::hours, 50, std::nullopt);
    ASSERT_EQ(page.entries.size(), 2u);
    const auto& bob = page.entries[1];
    EXPECT_EQ(bob.taps, 40);
    EXPECT_EQ(bob.hours_uh, 6 * hours_uh);
    EXPECT_EQ(bob.streak, 1);
    EXPECT_EQ(bob.torq_nano, 1'000'000'000);

    // Two more days pass with no log-in. A lapsed streak is not listed at all, so the list is
    // empty.
    clock.advance(2 * day_ms); // bob's streak lapses; amy's too
    EXPECT_TRUE(order(api::leader_period::all, api::leader_metric::streak).empty());
}

// Five wallets with 100, 90, 80, 70 and 60 taps. The caller's value is given whenever a wallet is
// named, but a rank only when that wallet falls inside the returned list; with no wallet, both are
// empty.
TEST_F(leaderboard_rules, own_place_only_inside_the_list) {
    for (int i = 0; i < 5; ++i) board.submit_score("p" + std::to_string(i), 100 - i * 10, 0, 100 - i * 10);
    struct row {
        std::optional<std::string> wallet;
        std::int64_t limit;
        std::optional<std::int64_t> rank;
        std::optional<std::int64_t> value;
    };
    const row rows[] = {
        {"p1", 50, 2, 90},
        {"p4", 3, std::nullopt, 60},        // outside the top 3: no rank, still its value
        {"nobody", 50, std::nullopt, 0},    // unknown wallets start at zero
        {std::nullopt, 50, std::nullopt, std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.wallet.value_or("(none)"));
        auto page = board.leaders(api::leader_period::all, api::leader_metric::taps, r.limit, r.wallet);
        EXPECT_EQ(page.my_rank, r.rank);
        EXPECT_EQ(page.my_value, r.value);
    }
}

// The expected scores fit the best total taps plus ten per streak day. Gus first scores 100 + 2×10
// = 120; then, with 50 taps and streak 3, his best 100 + 30 = 130 ties hal and ranks ahead by
// name. Hal's later 10 taps would score 10, so his 130 stays.
TEST_F(leaderboard_rules, score_submissions_keep_the_best) {
    struct step {
        const char* wallet;
        std::int64_t total_taps;
        std::int64_t streak;
        std::int64_t rank;
        std::int64_t score;
    };
    const step steps[] = {
        {"gus", 100, 2, 1, 120},
        {"hal", 90, 4, 1, 130},
        {"gus", 50, 3, 1, 130},   // smaller total: the larger is kept, the new streak applies; ties go by name
        {"gus", 200, 0, 1, 200},
        {"hal", 10, 0, 2, 130},   // a worse round never lowers the best score
    };
    for (const auto& s : steps) {
        auto out = board.submit_score(s.wallet, s.total_taps, s.streak, s.total_taps);
        EXPECT_EQ(out.rank, s.rank) << s.wallet << " " << s.total_taps;
        EXPECT_EQ(out.score, s.score) << s.wallet << " " << s.total_taps;
    }
}

// Sums past 2^63 once failed the whole query, and with it every list that read the board.
TEST_F(leaderboard_rules, sums_stop_at_the_largest_value_instead_of_failing) {
    // Three submissions of half the maximum add up past INT64_MAX. The total must stop at
    // INT64_MAX, and bob's entry must still come through. The assertion checks that this board
    // sums rather than keeping a best.
    constexpr std::int64_t max = INT64_MAX;
    api::game_scores scores{*db, clock};
    const api::game_board& total = *api::find_board("gem-swap", "");
    ASSERT_EQ(total.aggregate, api::board_aggregate::total);
    for (int i = 0; i < 3; ++i) scores.submit(total, "amy", max / 2);
    scores.submit(total, "bob", 7);
    auto top = scores.top(total, 3);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].wallet, "amy");
    EXPECT_EQ(top[0].value, max);
    EXPECT_EQ(top[1].value, 7);

    // Likewise, half the maximum twice plus 2 is one past INT64_MAX, this time on the taps list.
    taps_at(utc(2026, 12, 14, 11), "amy", max / 2);
    taps_at(utc(2026, 12, 14, 12), "amy", max / 2 + 2);
    taps_at(utc(2026, 12, 14, 13), "bob", 5);
    EXPECT_EQ(order(api::leader_period::all, api::leader_metric::taps), (ranking{{"amy", max}, {"bob", 5}}));
}

} // namespace
} // namespace devnet::testing
