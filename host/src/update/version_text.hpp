#pragma once
// Version texts: dotted numbers of which only the first three parts count, as the page compares them.
#include <string_view>

namespace tapquarry::update {

// Negative, zero or positive as `a` is older than, the same as or newer than `b`. A part that is
// not a run of decimal digits ("-1", "x", "") counts as 0, a missing part as 0; parts are compared
// as numbers of any length, so a part too large for an integer still orders above a smaller one.
int compare_versions(std::string_view a, std::string_view b);

// A version a release may carry (it becomes a folder name): three or four parts of decimal digits
// separated by dots, at most 64 characters in all.
bool is_release_version(std::string_view text);

}  // namespace tapquarry::update
