/*
 * Finds the start of the UTC day, Monday-based week or month containing a millisecond timestamp,
 * and formats dates. It floors the timestamp to whole days, then uses std::chrono calendar types.
 */
#include "api/utc_calendar.hpp"

#include <chrono>
#include <cstdio>

namespace devnet::api {
namespace {

using namespace std::chrono;

// Rounds toward negative infinity, so times before the epoch fall in the earlier day:
// floor_div(-1, ms_per_day) is -1, while plain division gives 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

sys_days day_of(std::int64_t ms) { return sys_days{days{floor_div(ms, ms_per_day)}}; }

std::int64_t to_ms(sys_days day) { return static_cast<std::int64_t>(day.time_since_epoch().count()) * ms_per_day; }

} // namespace

std::int64_t utc_day_start(std::int64_t ms) { return floor_div(ms, ms_per_day) * ms_per_day; }

std::int64_t utc_week_start(std::int64_t ms) {
    sys_days day = day_of(ms);
    // iso_encoding counts Monday as 1 and Sunday as 7, so a Thursday steps back 3 days and a
    // Monday steps back none.
    unsigned from_monday = weekday{day}.iso_encoding() - 1;
    return to_ms(day - days{from_monday});
}

std::int64_t utc_month_start(std::int64_t ms) {
    year_month_day ymd{day_of(ms)};
    return to_ms(sys_days{ymd.year() / ymd.month() / 1});
}

std::int64_t utc_previous_month_start(std::int64_t month_start) {
    year_month_day ymd{day_of(month_start)};
    // year_month arithmetic takes January back to December of the year before.
    year_month previous = ymd.year() / ymd.month() - months{1};
    return to_ms(sys_days{previous / 1});
}

std::string utc_date(std::int64_t ms) {
    year_month_day ymd{day_of(ms)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

} // namespace devnet::api
