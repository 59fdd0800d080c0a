#include <gtest/gtest.h>

#include "assets/resolve_path.hpp"

namespace {
using tapquarry::assets::percent_decode;

TEST(PercentDecode, DecodesEscapesAndReplacesInvalidUtf8) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"/plain/path", "/plain/path"},
        {"%41%62", "Ab"},
        {"a+b", "a+b"},  // a path, not a form: '+' stays
        {"%", "%"},
        {"%4", "%4"},
        {"50%", "50%"},
        {"%zz%4g", "%zz%4g"},
        {"%25", "%"},
        {"%2541", "%41"},  // decoded once only
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
        {"%FF", fffd},
        {"%C3", fffd},                          // truncated
        {"%E2%82x", fffd + "x"},                // truncated, one replacement for the maximal subpart
        {"%C0%AF", fffd + fffd},                // overlong
        {"%ED%A0%80", fffd + fffd + fffd},      // surrogate
        {"%F4%90%80%80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"raw\xC3(", "raw" + fffd + "("},       // undecoded bytes are checked too
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(percent_decode(in), expected) << in;
}

}  // namespace
