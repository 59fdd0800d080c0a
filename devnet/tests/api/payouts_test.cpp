// Weekly and monthly bonus hours for the top three on taps: settled once per period, credited once
// when the winner acknowledges them.
#include <algorithm>

#include "api_fixture.hpp"

namespace devnet::testing {
namespace {

class payout_rules : public api_fixture {
protected:
    void taps_at(std::int64_t at_ms, const std::string& wallet, std::int64_t taps) {
        clock.set(at_ms);
        board.submit_score(wallet, taps, 0, taps);
    }

    std::vector<api::payout> settled_pending(const std::string& wallet) {
        payouts.settle();
        return payouts.pending(wallet);
    }
};

TEST_F(payout_rules, top_three_of_the_finished_week_and_month) {
    taps_at(utc(2026, 11, 20, 10), "xena", 10);  // November
    taps_at(utc(2026, 12, 8, 10), "ann", 300);   // week of Monday 7 December
    taps_at(utc(2026, 12, 9, 10), "bea", 200);
    taps_at(utc(2026, 12, 10, 10), "cid", 100);
    taps_at(utc(2026, 12, 11, 10), "dot", 50);
    taps_at(utc(2026, 12, 14, 9), "dot", 500);   // the current week does not count yet
    clock.set(utc(2026, 12, 14, 10));

    struct row {
        const char* wallet;
        std::int64_t rank;
        const char* kind;
        const char* start;
        std::int64_t hours;
    };
    const row rows[] = {
        {"ann", 1, "weekly", "2026-12-07", 50},
        {"bea", 2, "weekly", "2026-12-07", 30},
        {"cid", 3, "weekly", "2026-12-07", 20},
        {"xena", 1, "monthly", "2026-11-01", 200},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.wallet);
        auto list = settled_pending(r.wallet);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].rank, r.rank);
        EXPECT_EQ(list[0].metric, "taps");
        EXPECT_EQ(list[0].period_kind, r.kind);
        EXPECT_EQ(list[0].period_start, r.start);
        EXPECT_EQ(list[0].hours_uh, r.hours * hours_uh);
    }
    EXPECT_TRUE(settled_pending("dot").empty());

    // A week later the current week is settled; the earlier one is not paid twice.
    clock.set(utc(2026, 12, 21, 0, 1));
    auto dot = settled_pending("dot");
    ASSERT_EQ(dot.size(), 1u);
    EXPECT_EQ(dot[0].period_start, "2026-12-14");
    EXPECT_EQ(settled_pending("ann").size(), 1u);
}

TEST_F(payout_rules, acknowledging_credits_once_and_only_ones_own) {
    taps_at(utc(2026, 12, 8, 10), "ann", 300);
    taps_at(utc(2026, 12, 9, 10), "bea", 200);
    clock.set(utc(2026, 12, 15, 10));
    auto ann = settled_pending("ann");
    auto bea = settled_pending("bea");
    ASSERT_EQ(ann.size(), 1u);
    ASSERT_EQ(bea.size(), 1u);

    struct step {
        const char* wallet;
        std::vector<std::int64_t> ids;
        std::int64_t acknowledged;
        std::int64_t balance_hours;
    };
    const step steps[] = {
        {"ann", {ann[0].id, bea[0].id, 999999}, 1, 50}, // someone else's and unknown ids are ignored
        {"ann", {ann[0].id, ann[0].id}, 0, 50},         // acknowledging again pays nothing
        {"bea", {bea[0].id}, 1, 30},
        {"bea", {}, 0, 30},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(payouts.acknowledge(s.wallet, s.ids), s.acknowledged) << s.wallet;
        EXPECT_EQ(hours.balance(s.wallet).balance_uh, s.balance_hours * hours_uh) << s.wallet;
    }
    EXPECT_TRUE(settled_pending("ann").empty());
    EXPECT_TRUE(settled_pending("bea").empty());
}

} // namespace
} // namespace devnet::testing
