/*
 * Gives each test a fresh in-memory database with the API schema, a manual clock, and the hours,
 * leaderboard and payout modules built on both. Tests move time by hand, and no state survives
 * from one test to the next.
 */
#pragma once
// The application server's rule modules on an in-memory database with a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "api/hours_book.hpp"
#include "api/input.hpp"
#include "api/leaderboard.hpp"
#include "api/payouts.hpp"
#include "api/schema.hpp"
#include "api/utc_calendar.hpp"
#include "chain/clock.hpp"
#include "store/database.hpp"

namespace devnet::testing {

// Unix milliseconds of a UTC date and time.
inline std::int64_t utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0) {
    using namespace std::chrono;
    auto date = sys_days{std::chrono::year{year} / month / day};
    // Hours and minutes are added to midnight of the date, so utc(y, m, d, 1) is exactly hour_ms
    // later than utc(y, m, d).
    return duration_cast<milliseconds>((date + hours{hour} + minutes{minute}).time_since_epoch()).count();
}

inline constexpr std::int64_t minute_ms = 60'000;
inline constexpr std::int64_t hour_ms = 60 * minute_ms;
inline constexpr std::int64_t day_ms = 24 * hour_ms;
inline constexpr std::int64_t hours_uh = 1'000'000;

class api_fixture : public ::testing::Test {
protected:
    // Monday 14 December 2026, 10:00 UTC.
    chain::manual_clock clock{utc(2026, 12, 14, 10)};
    // The lambda runs during member initialisation. A failed open throws, which fails the test at
    // construction instead of leaving db null.
    std::unique_ptr<store::database> db = [] {
        auto opened = store::database::open(":memory:");
        if (!opened) throw std::runtime_error(opened.err().message);
        auto owned = std::move(opened.value());
        api::create_schema(*owned);
        return owned;
    }();
    // These rely on clock and db declared above. Members are initialised in declaration order, so
    // moving them higher would hand them references to unbuilt objects.
    api::hours_book hours{*db, clock};
    api::leaderboard board{*db, clock};
    api::payout_desk payouts{*db, clock, board, hours};
};

} // namespace devnet::testing
