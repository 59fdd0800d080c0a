/*
 * Tests SecretBox against real key files in a fresh temporary directory per test: round trips
 * after reopening, the modes of created folders and key file, rejection of altered or foreign
 * texts with specific error codes, refusal of bad key files without touching them, and concurrent
 * first-time creation. The tampering cases depend on a protected text being "tqs1:" followed by
 * base64 of nonce, MAC and cipher text, in that order.
 */
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <sodium.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include "secret/secret_box.hpp"

namespace {
namespace fs = std::filesystem;
using tapquarry::secret::ErrorCode;
using tapquarry::secret::SecretBox;

class SecretBoxTest : public testing::Test {
protected:
    void SetUp() override {
        // A random suffix keeps concurrent test runs apart; TearDown removes the whole tree.
        dir_ = fs::temp_directory_path() / ("secret-box-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    SecretBox open(const fs::path& key_file) {
        auto box = SecretBox::open(key_file);
        EXPECT_TRUE(box.ok()) << box.error().message;
        return std::move(box).value();
    }

    static mode_t mode_of(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        // Keeps the permission and special bits and drops the file type.
        return st.st_mode & 07777;
    }

    static std::string read_bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A 64-character hex-like secret, used so tests can check that no error message ever echoes
    // it.
    static std::string hex_secret() { return std::string(64, 'a'); }

    fs::path dir_;
};

TEST_F(SecretBoxTest, ProtectedTextsRoundTripAndSurviveReopening) {
    const fs::path key_file = dir_ / "secret.key";
    // The inputs cover empty text, an embedded NUL, multi-byte UTF-8 and a 10000-byte string.
    const std::string plains[] = {"", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
                                  "ключ \xF0\x9F\x94\x91", std::string("with\0nul", 8), std::string(10000, 'x')};
    std::vector<std::string> texts;
    {
        const SecretBox box = open(key_file);
        for (const std::string& plain : plains) {
            auto text = box.protect(plain);
            ASSERT_TRUE(text.ok());
            EXPECT_TRUE(text.value().starts_with("tqs1:"));
            // The plain text must not appear in the result; for the empty plain, "\x01" is
            // searched instead, since find("") always matches at 0.
            EXPECT_EQ(text.value().find(plain.empty() ? "\x01" : plain), std::string::npos);
            texts.push_back(text.value());
        }
        // A fresh nonce each time: equal secrets do not give equal texts.
        EXPECT_NE(box.protect("same").value(), box.protect("same").value());
    }
    const SecretBox reopened = open(key_file);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto plain = reopened.unprotect(texts[i]);
        ASSERT_TRUE(plain.ok()) << plain.error().message;
        EXPECT_EQ(plain.value(), plains[i]);
    }
}

TEST_F(SecretBoxTest, CreatesPrivateFoldersAndKeyFileWhateverTheUmask) {
    const fs::path key_file = dir_ / "data" / "io.tapquarry.tapquarry" / "secret.key";
    // With a zero umask, any mode left to the umask would come out wider, so these checks show the
    // modes are set explicitly: 0700 for folders, 0600 for the key.
    const mode_t saved = ::umask(0);
    open(key_file);
    ::umask(saved);
    EXPECT_EQ(mode_of(dir_ / "data"), 0700u);
    EXPECT_EQ(mode_of(key_file.parent_path()), 0700u);
    EXPECT_EQ(mode_of(key_file), 0600u);
    EXPECT_EQ(fs::file_size(key_file), SecretBox::key_size);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(key_file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SecretBoxTest, RefusesAlteredForeignAndUnknownTexts) {
    const SecretBox box = open(dir_ / "secret.key");
    const SecretBox other = open(dir_ / "other.key");
    const std::string text = box.protect(hex_secret()).value();

    // Flip one byte of the decoded nonce, the MAC and the cipher text, and re-encode.
    auto flipped = [&](std::size_t offset_from_start, bool from_end) {
        std::vector<unsigned char> raw(text.size());
        std::size_t size = 0;
        sodium_base642bin(raw.data(), raw.size(), text.data() + 5, text.size() - 5, nullptr, &size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL);
        raw[from_end ? size - 1 - offset_from_start : offset_from_start] ^= 0x01;
        std::string encoded(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(encoded.data(), encoded.size(), raw.data(), size, sodium_base64_VARIANT_ORIGINAL);
        return "tqs1:" + encoded.substr(0, encoded.size() - 1);
    };

    struct Case {
        const char* name;
        std::string text;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"nonce flipped", flipped(0, false), ErrorCode::not_authentic},
        {"mac flipped", flipped(crypto_secretbox_NONCEBYTES, false), ErrorCode::not_authentic},
        {"cipher text flipped", flipped(0, true), ErrorCode::not_authentic},
        {"truncated", text.substr(0, text.size() - 4), ErrorCode::not_authentic},
        {"another key file", other.protect(hex_secret()).value(), ErrorCode::not_authentic},
        {"newer version", "tqs2:" + text.substr(5), ErrorCode::unknown_version},
        {"bad base64", "tqs1:!!!!", ErrorCode::malformed},
        {"trailing newline", text + "\n", ErrorCode::malformed},
        {"too short", "tqs1:AAAA", ErrorCode::malformed},
        {"plain secret", hex_secret(), ErrorCode::malformed},
        {"empty", "", ErrorCode::malformed},
        {"no version", "tqs:" + text.substr(5), ErrorCode::malformed},
    };
    for (const Case& c : cases) {
        auto plain = box.unprotect(c.text);
        ASSERT_FALSE(plain.ok()) << c.name;
        EXPECT_EQ(plain.error().code, c.expected) << c.name << ": " << plain.error().message;
        // No error message may contain the secret that was protected.
        EXPECT_EQ(plain.error().message.find(hex_secret()), std::string::npos) << c.name;
    }
}

TEST_F(SecretBoxTest, RefusesUnsafeOrDamagedKeyFilesAndLeavesThemAlone) {
    struct Case {
        const char* name;
        std::string content;
        mode_t mode;
        ErrorCode expected;
    };
    // Each row has the right size but a bad mode, or mode 0600 but the wrong size; 32 bytes is the
    // valid length.
    const Case cases[] = {
        {"readable by all", std::string(32, 'k'), 0644, ErrorCode::key_file_permissions},
        {"readable by group", std::string(32, 'k'), 0640, ErrorCode::key_file_permissions},
        {"writable by others", std::string(32, 'k'), 0602, ErrorCode::key_file_permissions},
        {"too short", std::string(31, 'k'), 0600, ErrorCode::key_file_size},
        {"too long", std::string(33, 'k'), 0600, ErrorCode::key_file_size},
        {"empty", "", 0600, ErrorCode::key_file_size},
    };
    for (const Case& c : cases) {
        const fs::path key_file = dir_ / (std::string(c.name) + ".key");
        std::ofstream(key_file, std::ios::binary) << c.content;
        ASSERT_EQ(::chmod(key_file.c_str(), c.mode), 0);

        auto box = SecretBox::open(key_file);
        ASSERT_FALSE(box.ok()) << c.name;
        EXPECT_EQ(box.error().code, c.expected) << c.name << ": " << box.error().message;
        // The error names the key file's path.
        EXPECT_NE(box.error().message.find(key_file.string()), std::string::npos) << box.error().message;
        // Replacing it would make every protected text unreadable.
        EXPECT_EQ(read_bytes(key_file), c.content) << c.name;
        EXPECT_EQ(mode_of(key_file), c.mode) << c.name;
    }

    auto folder = SecretBox::open(dir_);
    ASSERT_FALSE(folder.ok());
    // A directory passed as the key file gives key_file_unusable.
    EXPECT_EQ(folder.error().code, ErrorCode::key_file_unusable);
}

// Eight threads open the same missing key file at once. The jthreads join when the block ends, and
// every text then decrypts under a box opened afterwards, which holds only if all of them used one
// key.
TEST_F(SecretBoxTest, ProcessesStartingTogetherAgreeOnOneKey) {
    const fs::path key_file = dir_ / "fresh" / "secret.key";
    constexpr int openers = 8;
    std::vector<std::string> texts(openers);
    std::vector<std::string> errors(openers);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < openers; ++i) {
            threads.emplace_back([&, i] {
                auto box = SecretBox::open(key_file);
                if (box) texts[i] = box.value().protect("secret " + std::to_string(i)).value();
                else errors[i] = box.error().message;
            });
        }
    }
    const SecretBox box = open(key_file);
    for (int i = 0; i < openers; ++i) {
        ASSERT_EQ(errors[i], "") << i;
        auto plain = box.unprotect(texts[i]);
        ASSERT_TRUE(plain.ok()) << i << ": " << plain.error().message;
        EXPECT_EQ(plain.value(), "secret " + std::to_string(i));
    }
}

}  // namespace
