// Unpacking refuses archives that reach outside their tree; an install interrupted at any step, a
// new version that never opens its window and a release without a runnable program all leave the
// launcher starting the previous version.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "minisign_tool.hpp"
#include "tar_fixture.hpp"
#include "update/archive_unpack.hpp"
#include "update/install_tree.hpp"
#include "update/release_manifest.hpp"
#include "update/download_dir.hpp"
#include "update/update_flow.hpp"

#ifndef TAPQUARRY_LAUNCHER
#error "TAPQUARRY_LAUNCHER must name scripts/launcher.sh"
#endif

namespace tapquarry::update {
namespace {

namespace fs = std::filesystem;
using testing::minisign_key_pair;
using testing::tar_entry;
using testing::write_tar;
using testing::write_text;

// Creates a new, uniquely named folder under the system temp path. mkdtemp rewrites the six
// trailing X characters in place, so the pattern is kept in a mutable std::string and its data()
// is passed.
fs::path make_temp_dir(const char* name) {
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  return ::mkdtemp(pattern.data());
}

// Runs `command` through the shell and returns its standard output, read in 256-byte pieces until
// fread returns 0. Trailing newlines are stripped, so a program printing "1.6.32\n" compares equal
// to "1.6.32".
std::string run_and_read(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[256];
  while (auto got = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  ::pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Each case writes a gzip tar of its entries and unpacks it into an empty tree. A refused case
// must fail with a message containing its refusal phrase, and in every case nothing named escaped
// may appear beside the tree or in /tmp.
TEST(unpack_archive_test, refuses_entries_that_leave_the_tree) {
  struct unpack_case {
    const char* name;
    std::vector<tar_entry> entries;
    const char* refusal;  // nullptr: unpacked
  };
  const tar_entry program{"tapquarry", AE_IFREG, "#!/bin/sh\n", 0755};
  // These cases accept "./tray.png" as a link target but refuse "../tapquarry" from icons/, even
  // though that resolves to a file inside the tree. The "hard:copy" path is the fixture's way of
  // writing an entry named copy that is hard-linked to tapquarry.
  const std::vector<unpack_case> cases = {
      {"plain tree with an inner link",
       {{"./icons/", AE_IFDIR, ""}, program, {"icons/tray.png", AE_IFREG, "png"},
        {"icons/latest.png", AE_IFLNK, "tray.png"}, {"icons/same", AE_IFLNK, "./tray.png"}},
       nullptr},
      {"absolute path", {program, {"/tmp/escaped", AE_IFREG, "x"}}, "absolute"},
      {"parent folder", {program, {"../escaped", AE_IFREG, "x"}}, "leaves the tree"},
      {"parent folder inside a path", {{"icons/../../escaped", AE_IFREG, "x"}}, "leaves the tree"},
      {"absolute link", {{"etc", AE_IFLNK, "/etc"}}, "link leaves the tree"},
      {"link climbing out", {{"icons/out", AE_IFLNK, "../../.."}}, "link leaves the tree"},
      {"link climbing within the tree", {program, {"icons/up", AE_IFLNK, "../tapquarry"}}, "link leaves the tree"},
      // Each climb looks harmless from where the link sits, but the second goes through the first.
      {"link climbing through another link",
       {{"x/", AE_IFDIR, ""}, {"x/l1", AE_IFLNK, ".."}, {"escape", AE_IFLNK, "x/l1/x/l1/../../.."}},
       "link leaves the tree"},
      {"write through a link", {{"icons", AE_IFLNK, "."}, {"icons/x", AE_IFREG, "x"}}, "through a link"},
      {"hard link", {program, {"hard:copy", AE_IFREG, "tapquarry"}}, "hard link"},
      {"device", {{"tty", AE_IFCHR, ""}}, "device"},
      {"pipe", {{"pipe", AE_IFIFO, ""}}, "device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case, so files left by one case cannot satisfy or disturb the next.
    auto dir = make_temp_dir("tapquarry-unpack");
    auto tree = dir / "tree";
    fs::create_directory(tree);
    // The archive sits in dir beside the tree, not inside it, so it never counts as unpacked
    // content.
    write_tar(dir / "release.tar.gz", c.entries);
    auto unpacked = unpack_archive(dir / "release.tar.gz", tree);
    if (c.refusal == nullptr) {
      // Only the plain case is accepted; the check on icons/tray.png shows its entries were really
      // written, not just reported as such.
      EXPECT_TRUE(unpacked) << unpacked.failure().message;
      EXPECT_TRUE(fs::is_regular_file(tree / "icons/tray.png"));
    } else {
      // ASSERT rather than EXPECT, so failure() is read only on a result that did fail.
      ASSERT_FALSE(unpacked);
      EXPECT_NE(unpacked.failure().message.find(c.refusal), std::string::npos) << unpacked.failure().message;
    }
    // Checked for refused cases too, so a refusal that comes after the escaping file was already
    // written still fails the test.
    EXPECT_FALSE(fs::exists(dir / "escaped"));
    EXPECT_FALSE(fs::exists("/tmp/escaped"));
    fs::remove_all(dir);
  }
}

// An installed copy of version 1.6.32 (a stand-in program that prints its version), its launcher,
// and a loopback file server offering signed releases.
class install_flow_test : public ::testing::Test {
 protected:
  // Lays out prefix/lib/tapquarry/1.6.32 with an executable program, a current symlink pointing at
  // it and the launcher copied into prefix/bin. launched_version runs that copy, so it reports
  // which tree the launcher picks.
  void SetUp() override {
    dir = make_temp_dir("tapquarry-install");
    key = minisign_key_pair::generate(dir, "release");
    root = dir / "prefix/lib/tapquarry";
    fs::create_directories(root / "1.6.32");
    fs::create_directories(dir / "prefix/bin");
    write_text(root / "1.6.32/tapquarry", "#!/bin/sh\necho 1.6.32\n");
    fs::permissions(root / "1.6.32/tapquarry", fs::perms(0755));
    // The link target is the relative name 1.6.32, resolved inside root.
    fs::create_directory_symlink("1.6.32", root / "current");
    fs::copy_file(TAPQUARRY_LAUNCHER, dir / "prefix/bin/tapquarry");
    fs::create_directories(dir / "served");
    // Download folders go here, not into the shared /tmp where other tests download at once.
    fs::create_directories(dir / "tmp");
    // The old TMPDIR is saved here so TearDown can put back exactly what the process had.
    if (const char* before = std::getenv("TMPDIR")) tmpdir_before = before;
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    start_server();
  }
  void TearDown() override {
    // server stays -1 when the fork never happened. Otherwise the child is killed and reaped so no
    // server outlives its case.
    if (server > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
    fs::remove_all(dir);
    // The next case in this process must not inherit a folder that is gone.
    if (tmpdir_before) {
      ::setenv("TMPDIR", tmpdir_before->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  void start_server() {
    int ports[2];
    ASSERT_EQ(::pipe(ports), 0);
    server = ::fork();
    // In the child, _exit(127) is reached only if execlp fails. Unlike exit, _exit runs no atexit
    // handlers and flushes no stdio inherited from the test process.
    if (server == 0) {
      ::dup2(ports[1], 1);
      ::execlp("python3", "python3", "-c",
               "import functools,http.server,sys\n"
               "h=functools.partial(http.server.SimpleHTTPRequestHandler,directory=sys.argv[1])\n"
               "h.func.log_message=lambda *a:None\n"
               "s=http.server.HTTPServer(('127.0.0.1',0),h)\n"
               "print(s.server_port,flush=True)\n"
               "s.serve_forever()\n",
               (dir / "served").c_str(), nullptr);
      ::_exit(127);
    }
    ::close(ports[1]);
    // The buffer is zeroed and the read takes at most 15 bytes, so the text stays null-terminated
    // for stoi. stoi stops at the newline, e.g. "43817\n" gives 43817.
    char text[16] = {};
    // The parent closed its copy of the write end first. So if the child dies before printing,
    // read returns 0 instead of blocking, and the assertion fails.
    ASSERT_GT(::read(ports[0], text, sizeof text - 1), 0);
    ::close(ports[0]);
    port = std::stoi(text);
  }

  // Publishes a release archive of `entries` as version `version`, signed with the test key.
  release publish(const std::string& version, std::vector<tar_entry> entries) {
    // For version 1.6.33 this yields tapquarry-1.6.33-linux-x86_64.tar.gz, the name the trusted
    // comment binds.
    std::string name = "tapquarry-" + version + "-linux-x86_64.tar.gz";
    auto archive = dir / "served" / name;
    write_tar(archive, entries);
    release offered;
    offered.version = version;
    offered.url = "http://127.0.0.1:" + std::to_string(port) + "/" + name;
    // The signature covers a trusted comment built from both version and file name. The verifier
    // tests show that a comment naming another version or file is refused.
    offered.signature = key.sign(archive, release_trusted_comment(version, name));
    return offered;
  }

  // 4 << 20 is 4,194,304 bytes of padding next to a shell script that prints `version`.
  static std::vector<tar_entry> program_printing(const std::string& version) {
    // Padding makes the download arrive in several chunks.
    return {{"tapquarry", AE_IFREG, "#!/bin/sh\necho " + version + "\n", 0755},
            {"icons/padding.bin", AE_IFREG, std::string(4 << 20, 'p')}};
  }

  // Offers `offered` as the server's newest release.
  void publish_manifest(const release& offered) {
    // Writes the manifest shape that parse_release_manifest accepts for linux-x86_64: a top-level
    // version plus a per-platform url and signature.
    write_text(dir / "served/manifest.json",
               nlohmann::json{{"version", offered.version},
                              {"platforms", {{"linux-x86_64", {{"url", offered.url}, {"signature", offered.signature}}}}}}
                   .dump());
  }

  update_settings settings() const {
    return {.manifest_url = "http://127.0.0.1:" + std::to_string(port) + "/manifest.json",
            .public_key = key.setting(),
            .running_version = "1.6.32",
            .loopback_http = true};
  }
  std::string launched_version() const { return run_and_read((dir / "prefix/bin/tapquarry").string()); }

  fs::path dir;
  fs::path root;
  minisign_key_pair key;
  // Stays -1 unless start_server forked, which TearDown relies on.
  pid_t server = -1;
  // Empty when TMPDIR was unset, so TearDown unsets it rather than setting an empty value.
  std::optional<std::string> tmpdir_before;
  int port = 0;
};

TEST_F(install_flow_test, escaping_archive_is_refused_and_nothing_is_switched) {
  auto entries = program_printing("1.6.33");
  // From a folder directly under root, ../../../bin/tapquarry resolves to prefix/bin/tapquarry,
  // the launcher itself.
  entries.push_back({"../../../bin/tapquarry", AE_IFREG, "#!/bin/sh\necho hijacked\n", 0755});
  auto offered = publish("1.6.33", entries);

  auto installed = install_update(settings(), offered, install_tree(root));

  ASSERT_FALSE(installed);
  EXPECT_NE(installed.failure().message.find("leaves the tree"), std::string::npos);
  EXPECT_EQ(install_tree(root).current_version(), "1.6.32");
  EXPECT_FALSE(fs::exists(root / "1.6.33"));
  EXPECT_EQ(launched_version(), "1.6.32");
  // No .staging- folder may remain in root after the refusal.
  for (const auto& entry : fs::directory_iterator(root)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".staging-")) << entry.path();
  }
}

// Each step runs install_update in a forked child whose hook SIGKILLs the child when that step is
// reported. The test process survives, and afterwards the launcher must still start 1.6.32.
TEST_F(install_flow_test, kill_at_any_step_leaves_the_previous_version_starting) {
  auto offered = publish("1.6.33", program_printing("1.6.33"));
  for (auto step : {install_step::download, install_step::unpack, install_step::switch_current}) {
    SCOPED_TRACE(static_cast<int>(step));
    pid_t child = ::fork();
    if (child == 0) {
      install_hooks hooks;
      hooks.during = [step](install_step now) {
        if (now == step) ::raise(SIGKILL);
      };
      (void)install_update(settings(), offered, install_tree(root), hooks);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Death by SIGKILL proves the hook fired at that step; an exit status of 0 would mean the step
    // was never reached.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(launched_version(), "1.6.32");
  }

  // A killed download leaves its folder behind; the next host's start removes it, and only it (a
  // test's work folder of a similar name once went with it).
  auto leftovers = std::distance(fs::directory_iterator(dir / "tmp"), fs::directory_iterator());
  // One leftover folder per killed child, all in dir/tmp because SetUp pointed TMPDIR there.
  EXPECT_EQ(leftovers, 3);
  // Decoys with similar names: remove_stale_download_dirs must leave both of these alone.
  fs::create_directory(dir / "tmp/tapquarry-download-e2e-work");
  fs::create_directory(dir / "tmp/tapquarry-update-e2e-x1y2z3");
  remove_stale_download_dirs();
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(dir / "tmp")) kept.push_back(entry.path().filename().string());
  std::sort(kept.begin(), kept.end());
  // Sorted first, because directory iteration order is unspecified.
  EXPECT_EQ(kept, (std::vector<std::string>{"tapquarry-download-e2e-work", "tapquarry-update-e2e-x1y2z3"}));

  // Uninterrupted, the next attempt installs over the leftovers; once the new version has shown its
  // window it becomes current, and the old tree and the leftovers go.
  auto installed = install_update(settings(), offered, install_tree(root));
  ASSERT_TRUE(installed) << installed.failure().message;
  // The new version launches before promote, while 1.6.32 is still kept on disk.
  EXPECT_EQ(launched_version(), "1.6.33");
  EXPECT_TRUE(fs::exists(root / "1.6.32"));
  // promote makes 1.6.33 current, then prune_unused removes 1.6.32 and the leftovers, leaving only
  // the new tree and the link.
  ASSERT_TRUE(install_tree(root).promote("1.6.33"));
  install_tree(root).prune_unused();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"1.6.33", "current"}));
  EXPECT_EQ(launched_version(), "1.6.33");
}

TEST_F(install_flow_test, a_version_that_never_opens_its_window_gives_way_to_the_previous_one) {
  auto offered = publish("1.6.33", program_printing("1.6.33"));
  // A successful install leaves current at 1.6.32 and records 1.6.33 as pending.
  ASSERT_TRUE(install_update(settings(), offered, install_tree(root)));
  EXPECT_EQ(install_tree(root).current_version(), "1.6.32");
  EXPECT_EQ(install_tree(root).pending_version(), "1.6.33");

  // Its script prints and exits without promoting, so the next launches fall back and the pending
  // mark is cleared.
  EXPECT_EQ(launched_version(), "1.6.33");  // its one chance; it exits without a window
  EXPECT_EQ(launched_version(), "1.6.32");
  EXPECT_EQ(launched_version(), "1.6.32");
  EXPECT_EQ(install_tree(root).pending_version(), "");
  // The old version's window prunes the tree that failed; the update can be offered again.
  install_tree(root).prune_unused();
  EXPECT_FALSE(fs::exists(root / "1.6.33"));
  // Once the failed tree is pruned, the same release installs and launches again.
  ASSERT_TRUE(install_update(settings(), offered, install_tree(root)));
  EXPECT_EQ(launched_version(), "1.6.33");
}

TEST_F(install_flow_test, a_release_without_a_runnable_program_is_refused_before_anything_switches) {
  struct program_case {
    const char* name;
    tar_entry program;
    const char* refusal;
  };
  const program_case cases[] = {
      {"not executable", {"tapquarry", AE_IFREG, "#!/bin/sh\necho 1.6.33\n", 0644}, "not executable"},
      {"not a program", {"tapquarry", AE_IFREG, "MZ garbage", 0755}, "not a program"},
      {"a link", {"tapquarry", AE_IFLNK, "icons/padding.bin"}, "has no tapquarry"},
      {"missing", {"other", AE_IFREG, "#!/bin/sh\n", 0755}, "has no tapquarry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case republishes as 1.6.33 over the previous archive. This works because every refusal
    // leaves nothing pending.
    auto offered = publish("1.6.33", {{"icons/padding.bin", AE_IFREG, "p"}, c.program});
    auto installed = install_update(settings(), offered, install_tree(root));
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.failure().message.find(c.refusal), std::string::npos) << installed.failure().message;
    EXPECT_EQ(install_tree(root).pending_version(), "");
    EXPECT_EQ(launched_version(), "1.6.32");
  }
}

TEST_F(install_flow_test, releases_are_compared_with_the_installed_version_not_only_the_running_one) {
  auto newer = publish("1.6.34", program_printing("1.6.34"));
  // Installing 1.6.34 leaves it pending while 1.6.32 still runs.
  ASSERT_TRUE(install_update(settings(), newer, install_tree(root)));
  install_tree tree(root);
  ASSERT_EQ(newest_version(settings(), tree), "1.6.34");  // running 1.6.32, 1.6.34 waits for a restart

  // An older signed release is not offered and not installed over it.
  auto older = publish("1.6.33", program_printing("1.6.33"));
  publish_manifest(older);
  // find_update compares against newest_version, i.e. 1.6.34, so an offer of 1.6.33 succeeds with
  // no release found.
  auto found = find_update(settings(), newest_version(settings(), tree));
  ASSERT_TRUE(found) << found.failure().message;
  EXPECT_FALSE(found.value().has_value());
  // Installing the older release directly is refused as well, and the pending 1.6.34 is untouched.
  auto installed = install_update(settings(), older, tree);
  ASSERT_FALSE(installed);
  EXPECT_NE(installed.failure().message.find("not newer than 1.6.34"), std::string::npos) << installed.failure().message;
  EXPECT_EQ(tree.pending_version(), "1.6.34");

  // The installed one offered again only wants a restart: no download (its file is gone).
  publish_manifest(newer);
  // With the archive gone, any download would fail, so the successful install below shows that
  // none was tried.
  fs::remove(dir / "served" / release_file_name(newer.url));
  found = find_update(settings(), newest_version(settings(), tree));
  ASSERT_TRUE(found && found.value().has_value());
  EXPECT_EQ(found.value()->version, "1.6.34");
  EXPECT_TRUE(install_update(settings(), *found.value(), tree));
  EXPECT_EQ(launched_version(), "1.6.34");
}

}  // namespace
}  // namespace tapquarry::update
