#pragma once
// Version texts: dotted numbers of which only the first three parts count, as the page compares them.
#include <string_view>

namespace tapquarry::update {

// Negative, zero or positive as `a` is older than, the same as or newer than `b`. A part that is
// not a number counts as 0, a missing part as 0.
int compare_versions(std::string_view a, std::string_view b);

}  // namespace tapquarry::update
