/*
 * Checks how default_key_file builds the key path from XDG_DATA_HOME and HOME, setting or
 * unsetting both per case through ScopedEnv and restoring them afterwards.
 */
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "secret/secret_box.hpp"

namespace {
using tapquarry::secret::default_key_file;

// Saves the variable's current value, sets it or unsets it for nullopt, and restores or unsets it
// on destruction.
class ScopedEnv {
public:
    // Only the name pointer is kept, so the name must outlive the object; string literals do.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(DefaultKeyFile, LivesUnderTheDataHomeForTheIdentifier) {
    struct Case {
        std::optional<std::string> xdg_data_home;
        std::optional<std::string> home;
        std::string expected;
    };
    // An empty or relative XDG_DATA_HOME falls back to HOME/.local/share; with neither variable
    // set the call fails, which the loop compares as "".
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data/io.tapquarry.tapquarry/secret.key"},
        {std::nullopt, "/home/u", "/home/u/.local/share/io.tapquarry.tapquarry/secret.key"},
        {"", "/home/u", "/home/u/.local/share/io.tapquarry.tapquarry/secret.key"},
        {"relative/data", "/home/u", "/home/u/.local/share/io.tapquarry.tapquarry/secret.key"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Declared in the loop, so each row's environment is restored at the end of its iteration.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
        ScopedEnv home("HOME", c.home);
        auto path = default_key_file("io.tapquarry.tapquarry");
        EXPECT_EQ(path.ok() ? path.value().string() : "", c.expected) << c.xdg_data_home.value_or("(unset)");
    }
}

TEST(DefaultKeyFile, RefusesIdentifiersThatAreNotOneFolderName) {
    ScopedEnv home("HOME", "/home/u");
    // Rejected: empty names, "." and "..", and any name with a separator.
    for (const char* id : {"", ".", "..", "../elsewhere", "a/b"}) EXPECT_FALSE(default_key_file(id).ok()) << id;
}

TEST(DefaultKeyFile, UsesTheBuildSetting) {
    ScopedEnv xdg("XDG_DATA_HOME", "/x/data");
    auto path = default_key_file();
    ASSERT_TRUE(path.ok()) << path.error().message;
    // The macro from the build is a string literal, so it joins the path text here.
    EXPECT_EQ(path.value(), "/x/data/" TAPQUARRY_TEST_APP_IDENTIFIER "/secret.key");
}

}  // namespace
