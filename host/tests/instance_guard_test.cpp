// The single-instance guard needs no display: a lock file, a UNIX socket and a GLib main context.
#include "platform/gtk/unix_instance_guard.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <glib.h>

namespace tapquarry::platform::gtk {
namespace {

// g_mkdtemp replaces the XXXXXX in place, hence the writable array. The destructor unlinks the two
// known files first because rmdir removes only empty directories.
struct temp_dir {
  std::string path;
  temp_dir() {
    char pattern[] = "/tmp/tapquarry-guard-XXXXXX";
    path = g_mkdtemp(pattern);
  }
  ~temp_dir() {
    for (const char* name : {"/app.lock", "/app.sock"}) ::unlink((path + name).c_str());
    ::rmdir(path.c_str());
  }
  instance_paths paths() const { return {path + "/app.lock", path + "/app.sock"}; }
};

TEST(instance_guard, second_claim_hands_over_command_line_and_directory) {
  temp_dir dir;
  std::vector<second_launch> launches;
  auto first = claim_instance(dir.paths(), [&](const second_launch& l) { launches.push_back(l); });
  ASSERT_TRUE(first.ok()) << first.failure().message;
  EXPECT_EQ(first.value()->role(), instance_role::primary);

  struct stat info {};
  ASSERT_EQ(::stat(dir.paths().socket_file.c_str(), &info), 0);
  // The 077 mask keeps just the group and other permission bits, which must all be clear.
  EXPECT_EQ(info.st_mode & 077, 0u) << "the socket must be private to the user";

  // Only the primary receives launches, so this handler failing the test if called checks the
  // second claim never became primary.
  auto second = claim_instance(dir.paths(), [](const second_launch&) { FAIL() << "not the primary"; });
  ASSERT_TRUE(second.ok()) << second.failure().message;
  EXPECT_EQ(second.value()->role(), instance_role::secondary);

  // The hand-over is delivered on the default GLib main context, so the test pumps it without
  // blocking, up to 200 turns of 5 ms, about one second.
  for (int turn = 0; turn < 200 && launches.empty(); ++turn) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_FALSE(launches[0].arguments.empty());
  gchar* here = g_get_current_dir();
  EXPECT_EQ(launches[0].working_directory, here);
  g_free(here);
}

TEST(instance_guard, a_new_instance_takes_over_after_the_first_ends) {
  temp_dir dir;
  {
    auto first = claim_instance(dir.paths(), {});
    ASSERT_TRUE(first.ok());
  }
  auto next = claim_instance(dir.paths(), {});
  ASSERT_TRUE(next.ok()) << next.failure().message;
  EXPECT_EQ(next.value()->role(), instance_role::primary);
}

TEST(instance_guard, stale_socket_file_does_not_block_start_up) {
  temp_dir dir;
  // A regular file now sits where the socket belongs.
  g_file_set_contents(dir.paths().socket_file.c_str(), "left over", -1, nullptr);
  auto first = claim_instance(dir.paths(), {});
  ASSERT_TRUE(first.ok()) << first.failure().message;
  EXPECT_EQ(first.value()->role(), instance_role::primary);
}

TEST(instance_guard, identifier_must_be_a_plain_file_name) {
  // Rejected: empty names, path separators, parent references and a leading dot.
  for (const char* id : {"../evil", "a/b", "", ".hidden"}) {
    EXPECT_FALSE(default_instance_paths(id).ok()) << id;
  }
  EXPECT_TRUE(default_instance_paths("io.tapquarry.tapquarry").ok());
}

}  // namespace
}  // namespace tapquarry::platform::gtk
