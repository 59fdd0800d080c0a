// UTC calendar arithmetic on millisecond timestamps: days decide "today", weeks start on Monday.
#pragma once

#include <cstdint>
#include <string>

namespace devnet::api {

inline constexpr std::int64_t ms_per_day = 86'400'000;

std::int64_t utc_day_start(std::int64_t ms);
std::int64_t utc_week_start(std::int64_t ms);  // Monday 00:00 UTC
std::int64_t utc_month_start(std::int64_t ms); // first of the month 00:00 UTC
std::int64_t utc_previous_month_start(std::int64_t month_start);
std::string utc_date(std::int64_t ms);          // "YYYY-MM-DD"

} // namespace devnet::api
