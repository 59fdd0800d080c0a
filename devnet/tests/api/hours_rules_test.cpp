// Hours rules over time: the daily earning cap, spending while mining, the log-in streak and the
// fortune cookie. The clock is moved by hand; "today" is the UTC day.
#include <optional>
#include <string>
#include <vector>

#include "api_fixture.hpp"

namespace devnet::testing {
namespace {

using hours_rules = api_fixture;

// Each scenario runs from 10:00 UTC on 14 December 2026 with a wallet of its own, so no credit or
// cap carries over. The cap is 48 hours a UTC day: asking 47 leaves 1, and a following ask of 2 is
// cut to the 1 that is left.
TEST_F(hours_rules, earning_is_capped_per_utc_day) {
    // One earn call. The clock first moves by advance_ms, then ask hours are requested. earned and
    // remaining are the expected credit and the cap left, given in hours and compared after
    // conversion to micro-hours.
    struct step {
        std::int64_t advance_ms;
        double ask;
        double earned;
        double remaining;
    };
    struct scenario {
        const char* name;
        std::vector<step> steps;
    };
    // In the new-day case, 13 h 59 min after 10:00 is 23:59, where the full 48 empties the cap.
    // One minute later it is a new UTC day, so 3 more are credited with 45 left. Tenths are
    // compared as whole micro-hours, so three asks of 0.1 land exactly on 47.7.
    const scenario scenarios[] = {
        {"under the cap everything is credited", {{0, 2, 2, 46}}},
        {"crossing the cap credits the rest", {{0, 47, 47, 1}, {minute_ms, 2, 1, 0}}},
        {"at the cap nothing more", {{0, 48, 48, 0}, {hour_ms, 0.5, 0, 0}}},
        {"a new UTC day opens a new cap", {{13 * hour_ms + 59 * minute_ms, 48, 48, 0}, {minute_ms, 3, 3, 45}}},
        {"tenths add up exactly", {{0, 0.1, 0.1, 47.9}, {0, 0.1, 0.1, 47.8}, {0, 0.1, 0.1, 47.7}}},
    };
    int n = 0;
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        std::string wallet = "earner" + std::to_string(n++);
        // The reset matters because earlier scenarios moved the clock; the new-day case needs the
        // 14 hours left before midnight.
        clock.set(utc(2026, 12, 14, 10));
        std::int64_t credited = 0;
        for (const auto& st : s.steps) {
            clock.advance(st.advance_ms);
            auto out = hours.earn(wallet, api::to_micro_hours(st.ask), "game", std::nullopt);
            // Summed from what earn returned, not from the asks, so the closing checks also catch
            // a credit that was cut.
            credited += out.earned_uh;
            EXPECT_EQ(out.earned_uh, api::to_micro_hours(st.earned));
            EXPECT_EQ(out.state.daily_remaining_uh, api::to_micro_hours(st.remaining));
            // The cap resets at the next UTC midnight after the call: at 23:59 on the 14th that is
            // 00:00 on the 15th, and one minute later it is 00:00 on the 16th.
            EXPECT_EQ(out.state.daily_cap_reset_at_ms, api::utc_day_start(clock.now_ms()) + day_ms);
        }
        // The wallet only earned here, so its balance and its lifetime total must both equal the
        // sum of credits.
        auto state = hours.balance(wallet);
        EXPECT_EQ(state.balance_uh, credited);
        EXPECT_EQ(state.total_earned_uh, credited);
    }
}

// The log-in and cookie bonuses are claimed first, yet a full 48 hours of play still goes through.
// Bonuses add to the day's earnings and to the balance, but not to what counts against the play
// cap.
TEST_F(hours_rules, bonuses_do_not_use_the_play_allowance) {
    auto login = hours.daily_login("carol");
    auto cookie = hours.fortune_cookie("carol");
    auto played = hours.earn("carol", 48 * hours_uh, "game", std::nullopt);
    EXPECT_EQ(played.earned_uh, 48 * hours_uh);
    EXPECT_EQ(played.state.earned_today_uh, 48 * hours_uh + login.bonus_uh + cookie.earned_uh);
    EXPECT_EQ(played.state.balance_uh, played.state.earned_today_uh);
}

// Each scenario funds a fresh wallet, starts mining, then repeats mining_start every
// report_every_ms as a client does. Each repeat and the final stop return what they settled, and
// their sum must equal spent_uh.
TEST_F(hours_rules, mining_spends_one_hour_per_hour) {
    struct scenario {
        const char* name;
        std::int64_t balance_uh;
        bool whitelisted;
        std::int64_t report_every_ms; // the client's session starts and 5-minute reports
        std::int64_t mined_ms;
        std::int64_t spent_uh;
        bool mining_after_start;
    };
    // Fifteen-second sessions over 36 minutes are 144 slices whose charges must add to exactly 0.6
    // hours. The silent client sends nothing for three hours yet pays only for the report grace,
    // priced at one hour per hour; 5/18 is the step from milliseconds to micro-hours.
    const scenario scenarios[] = {
        {"half an hour costs half an hour", 2 * hours_uh, false, 5 * minute_ms, 30 * minute_ms, hours_uh / 2, true},
        {"sessions of 15 s add up exactly", 2 * hours_uh, false, 15'000, 36 * minute_ms, hours_uh * 6 / 10, true},
        {"the balance never goes below zero", hours_uh / 4, false, 5 * minute_ms, 30 * minute_ms, hours_uh / 4, true},
        {"whitelisted wallets never spend", 2 * hours_uh, true, 5 * minute_ms, 30 * minute_ms, 0, false},
        // A client that stops reporting (closed, crashed) is charged until ten minutes after its last start.
        {"a silent client stops costing after the grace", hours_uh, false, 3 * hour_ms, 3 * hour_ms,
         api::mining_report_grace_ms * 5 / 18, true},
        {"an empty balance does not start", 0, false, 5 * minute_ms, 30 * minute_ms, 0, false},
    };
    int n = 0;
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        std::string wallet = "miner" + std::to_string(n++);
        // Skipped in the empty-balance case, so that wallet has never been credited.
        if (s.balance_uh > 0) hours.earn(wallet, s.balance_uh, "game", std::nullopt);
        // Set before the first start so mining_start already sees the flag; a whitelisted wallet
        // comes back with mining false.
        hours.set_whitelisted(wallet, s.whitelisted);
        auto started = hours.mining_start(wallet, std::nullopt);
        EXPECT_EQ(started.state.mining, s.mining_after_start);
        EXPECT_EQ(started.state.whitelisted, s.whitelisted);
        std::int64_t spent = 0;
        std::int64_t elapsed = 0;
        // Reports go out while the next one still falls before mined_ms. For 30 minutes at
        // 5-minute steps that is five reports, at 5 to 25 minutes, leaving elapsed at 25. When one
        // step is as long as the whole run, as for the silent client, no report is made.
        for (; elapsed + s.report_every_ms < s.mined_ms; elapsed += s.report_every_ms) {
            clock.advance(s.report_every_ms);
            spent += hours.mining_start(wallet, std::nullopt).spent_uh;
        }
        // Covers the remainder, so the stop lands exactly mined_ms after the first start.
        clock.advance(s.mined_ms - elapsed);
        auto stopped = hours.mining_stop(wallet, std::nullopt);
        spent += stopped.spent_uh;
        EXPECT_EQ(spent, s.spent_uh);
        // Ties the returned charges to the stored balance: what was spent left the wallet, and
        // nothing else did.
        EXPECT_EQ(stopped.state.balance_uh, s.balance_uh - s.spent_uh);
        EXPECT_FALSE(stopped.state.mining);
        // A second stop has nothing left to charge.
        EXPECT_EQ(hours.mining_stop(wallet, std::nullopt).spent_uh, 0);
    }
}

// Six minutes into a session, a balance read already shows 0.1 hour gone although nothing is
// settled yet. The next start settles exactly that 0.1, so the stop charges only the six minutes
// after it, 0.2 hours in all.
TEST_F(hours_rules, each_session_start_settles_what_ran_and_reads_show_the_live_balance) {
    hours.earn("dave", 3 * hours_uh, "game", std::nullopt);
    hours.mining_start("dave", std::nullopt);
    clock.advance(6 * minute_ms);
    EXPECT_EQ(hours.balance("dave").balance_uh, 3 * hours_uh - hours_uh / 10);
    EXPECT_EQ(hours.mining_start("dave", std::nullopt).spent_uh, hours_uh / 10);
    clock.advance(6 * minute_ms);
    auto stopped = hours.mining_stop("dave", std::nullopt);
    EXPECT_EQ(stopped.spent_uh, hours_uh / 10);
    EXPECT_EQ(stopped.state.balance_uh, 3 * hours_uh - hours_uh / 5);
}

TEST_F(hours_rules, daily_login_streak_milestones_and_breaks) {
    struct day {
        std::int64_t streak;
        double bonus;
        std::optional<std::string> theme;
    };
    std::vector<day> expected;
    // Expected bonus for day d is 10 hours on a milestone day, otherwise d hours up to 6. So day 5
    // pays 5, day 7 pays 10 and day 8 pays 6.
    for (std::int64_t d = 1; d <= 28; ++d) {
        auto theme = api::milestone_theme(d);
        expected.push_back({d, theme ? 10.0 : static_cast<double>(std::min<std::int64_t>(d, 6)), theme});
    }
    // Indices are the day minus one, so the milestones fall on days 7, 14, 21 and 28.
    EXPECT_EQ(expected[6].theme, "ghibli");
    EXPECT_EQ(expected[13].theme, "cyber");
    EXPECT_EQ(expected[20].theme, "pop");
    EXPECT_EQ(expected[27].theme, "vapor");

    // Only first claims add to this, since erin earns nothing else here.
    std::int64_t balance = 0;
    for (const auto& want : expected) {
        SCOPED_TRACE("streak day " + std::to_string(want.streak));
        auto first = hours.daily_login("erin");
        balance += first.bonus_uh;
        EXPECT_FALSE(first.already_claimed);
        EXPECT_EQ(first.streak, want.streak);
        EXPECT_EQ(first.bonus_uh, api::to_micro_hours(want.bonus));
        EXPECT_EQ(first.milestone, want.theme.has_value());
        EXPECT_EQ(first.unlocked_themes, want.theme ? std::vector<std::string>{*want.theme} : std::vector<std::string>{});
        EXPECT_EQ(first.state.balance_uh, balance);

        // A second claim three hours later on the same day pays nothing, keeps the streak and
        // unlocks no theme.
        clock.advance(3 * hour_ms);
        auto again = hours.daily_login("erin");
        EXPECT_TRUE(again.already_claimed);
        EXPECT_EQ(again.bonus_uh, 0);
        EXPECT_EQ(again.streak, want.streak);
        EXPECT_TRUE(again.unlocked_themes.empty());
        // Together with the three hours above, the clock moves one whole day, so the next first
        // claim falls on the following UTC day.
        clock.advance(day_ms - 3 * hour_ms);
    }
    // After the loop the last claim is one day old. One more day means a whole day was skipped, so
    // the streak restarts at 1 while the longest streak keeps 28.
    clock.advance(day_ms); // a day without logging in
    auto after_gap = hours.daily_login("erin");
    EXPECT_EQ(after_gap.streak, 1);
    EXPECT_EQ(after_gap.longest_streak, 28);
}

TEST_F(hours_rules, fortune_cookie_once_per_utc_day) {
    struct step {
        std::int64_t at_ms;
        bool already_claimed;
        std::int64_t streak_before;
        std::int64_t new_streak;
        double earned;
    };
    // Times are absolute: the clock is set, not advanced, and earned equals the new streak in
    // these rows. On the 18th the 17th was missed, so the streak before is reported as 0 and the
    // new one restarts at 1.
    const step steps[] = {
        {utc(2026, 12, 14, 23, 58), false, 0, 1, 1},
        {utc(2026, 12, 14, 23, 59), true, 1, 1, 0},
        // Just after midnight UTC is a new day, minutes after the last claim.
        {utc(2026, 12, 15, 0, 1), false, 1, 2, 2},
        {utc(2026, 12, 16, 12, 0), false, 2, 3, 3},
        {utc(2026, 12, 18, 12, 0), false, 0, 1, 1},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(api::utc_date(st.at_ms));
        clock.set(st.at_ms);
        auto out = hours.fortune_cookie("frank");
        EXPECT_EQ(out.already_claimed, st.already_claimed);
        EXPECT_EQ(out.previous_streak, st.streak_before);
        EXPECT_EQ(out.new_streak, st.new_streak);
        EXPECT_EQ(out.earned_uh, api::to_micro_hours(st.earned));
    }
    // A streak of 40 earns 12 hours, not 40, so the payout does not keep rising with the streak.
    EXPECT_EQ(api::cookie_bonus_uh(40), 12 * hours_uh);
}

} // namespace
} // namespace devnet::testing
