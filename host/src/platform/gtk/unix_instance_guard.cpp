/*
 * Makes one process per user and app identifier the primary. An exclusive flock on a lock file
 * decides; the holder listens on a Unix socket, and a later launch that finds the lock held
 * connects, checks the peer's user and sends its command line and working directory as a launch
 * message. The primary watches its listener on the GLib main loop, reads each connection up to a
 * size cap and hands the parsed message to the second-launch handler. default_instance_paths picks
 * both files in a private directory before claim_instance uses them.
 */
#include "unix_instance_guard.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <glib-unix.h>
#include <glib.h>

#include "../launch_message.hpp"
#include "callback_guard.hpp"

namespace tapquarry::platform::gtk {

namespace {

// Reading stops once the text reaches this size; the last 4096-byte read can take it past by less
// than one buffer.
constexpr std::size_t max_message_size = 64 * 1024;
// hand_over retries every 50 ms until this runs out, about 100 attempts.
constexpr auto connect_patience = std::chrono::seconds(5);

// Owns one descriptor, closed on reset or destruction; a moved-from handle holds -1.
class unique_fd {
 public:
  explicit unique_fd(int fd = -1) : m_fd(fd) {}
  unique_fd(unique_fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  unique_fd& operator=(unique_fd&& other) noexcept {
    reset(std::exchange(other.m_fd, -1));
    return *this;
  }
  ~unique_fd() { reset(); }
  int get() const { return m_fd; }
  void reset(int fd = -1) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }

 private:
  int m_fd;
};

std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Rejects empty names, a leading dot and any character but letters, digits, '.', '_' and '-':
// "app.id" passes, "../x" and "a/b" fail.
bool is_safe_file_stem(const std::string& name) {
  return !name.empty() && name.front() != '.' &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return g_ascii_isalnum(c) || c == '.' || c == '_' || c == '-';
         });
}

// A directory only this user can enter, not a link planted by someone else.
bool is_private_directory(const std::string& path) {
  // lstat does not follow links, so a symlink fails S_ISDIR; mode 0700 passes, 0755 fails the 077
  // mask.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 077) == 0;
}

bool peer_is_same_user(int fd) {
  // On Linux, SO_PEERCRED gives the uid of the process on the other end of the connection.
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
         credentials.uid == ::getuid();
}

result<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path needs room for the terminating NUL, so the path must be shorter than the array.
  if (path.size() >= sizeof address.sun_path) {
    return error{"instance socket path is too long"};
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

std::string launch_message() {
  second_launch launch;
  gchar* command_line = nullptr;
  gsize length = 0;
  if (g_file_get_contents("/proc/self/cmdline", &command_line, &length, nullptr)) {
    // /proc/self/cmdline holds NUL-terminated arguments: "app\0--x\0" (length 8) yields "app" with
    // at moving to 4, then "--x" with at moving to 8.
    for (gsize at = 0; at < length;) {
      std::string argument(command_line + at);
      at += argument.size() + 1;
      launch.arguments.push_back(std::move(argument));
    }
    g_free(command_line);
  }
  gchar* directory = g_get_current_dir();
  launch.working_directory = directory;
  g_free(directory);
  return encode_launch_message(launch);
}

// Holds nothing: the launch was handed over and its role reports that.
class secondary_instance final : public instance_guard {
 public:
  instance_role role() const override { return instance_role::secondary; }
};

class primary_instance final : public instance_guard {
 public:
  primary_instance(unique_fd lock, unique_fd listener, std::string socket_file,
                   second_launch_handler handler)
      : m_lock(std::move(lock)),
        m_listener(std::move(listener)),
        m_socket_file(std::move(socket_file)),
        m_handler(std::move(handler)) {
    // The watch carries this, so it is removed in the destructor before the object goes.
    m_watch = g_unix_fd_add(m_listener.get(), G_IO_IN, &primary_instance::on_connection, this);
  }
  // After this body the members are destroyed and m_lock closes its descriptor, which releases the
  // flock.
  ~primary_instance() override {
    if (m_watch) g_source_remove(m_watch);
    ::unlink(m_socket_file.c_str());
  }
  instance_role role() const override { return instance_role::primary; }

 private:
  static gboolean on_connection(gint, GIOCondition, gpointer data) {
    without_exceptions("second launch", [data] { static_cast<primary_instance*>(data)->accept_one(); });
    // Stays installed for the launches after this one.
    return G_SOURCE_CONTINUE;
  }

  void accept_one() {
    // The listener is non-blocking, so a spurious wake-up fails here and returns; a peer of
    // another user is dropped unread.
    unique_fd peer(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.get() < 0 || !peer_is_same_user(peer.get())) {
      return;
    }
    // A peer that stalls must not freeze the window for long.
    timeval patience{.tv_sec = 1, .tv_usec = 0};
    ::setsockopt(peer.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::string text;
    char buffer[4096];
    while (text.size() < max_message_size) {
      auto got = ::read(peer.get(), buffer, sizeof buffer);
      // Ends at end of file (the sender closed), on an error or at the one-second receive timeout.
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    // Whatever arrived is parsed, even a message cut short by the timeout or the cap.
    if (m_handler) m_handler(parse_launch_message(text));
  }

  unique_fd m_lock;
  unique_fd m_listener;
  std::string m_socket_file;
  second_launch_handler m_handler;
  guint m_watch = 0;
};

result<unique_fd> listen_on(const std::string& path) {
  auto address = socket_address(path);
  if (!address) return address.failure();
  unique_fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (listener.get() < 0) return error{errno_text("socket")};
  // We hold the lock, so a socket file left here belongs to an instance that has ended.
  ::unlink(path.c_str());
  // 0077 makes bind create the socket file without group or other permissions; the old mask is
  // restored right after.
  const auto old_mask = ::umask(0077);
  const int bound = ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address.value()),
                           sizeof(sockaddr_un));
  ::umask(old_mask);
  if (bound != 0) return error{errno_text("bind instance socket")};
  if (::listen(listener.get(), 8) != 0) return error{errno_text("listen on instance socket")};
  return listener;
}

result<void> hand_over(const std::string& path) {
  auto address = socket_address(path);
  if (!address) return address.failure();
  const auto deadline = std::chrono::steady_clock::now() + connect_patience;
  // The running instance may still be starting up and not listening yet.
  for (;;) {
    unique_fd peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (peer.get() < 0) return error{errno_text("socket")};
    if (::connect(peer.get(), reinterpret_cast<const sockaddr*>(&address.value()),
                  sizeof(sockaddr_un)) == 0) {
      // The listener's user is checked so that a socket of another user gets no command line.
      if (!peer_is_same_user(peer.get())) {
        return error{"the instance socket belongs to another user"};
      }
      const auto message = launch_message();
      std::size_t sent = 0;
      while (sent < message.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error instead of SIGPIPE.
        auto wrote = ::send(peer.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) return error{errno_text("send to running instance")};
        sent += static_cast<std::size_t>(wrote);
      }
      // peer's destructor closes the socket here, which gives the primary its end of file.
      return {};
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return error{errno_text("the running instance does not answer")};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

result<instance_paths> default_instance_paths(const std::string& app_identifier) {
  if (!is_safe_file_stem(app_identifier)) {
    return error{"application identifier is not a plain name"};
  }
  std::string directory;
  // XDG_RUNTIME_DIR is used only when it passes is_private_directory.
  if (const char* runtime = g_getenv("XDG_RUNTIME_DIR"); runtime && is_private_directory(runtime)) {
    directory = runtime;
  } else {
    // Example: uid 1000 with a temporary folder of /tmp gives "/tmp/tapquarry-1000".
    directory = std::string(g_get_tmp_dir()) + "/tapquarry-" + std::to_string(::getuid());
    ::mkdir(directory.c_str(), 0700);
    if (!is_private_directory(directory)) {
      return error{"no private runtime directory for the instance socket"};
    }
  }
  // Example: identifier "app.x" gives "<directory>/app.x.lock" and "<directory>/app.x.sock".
  return instance_paths{directory + "/" + app_identifier + ".lock",
                        directory + "/" + app_identifier + ".sock"};
}

result<std::unique_ptr<instance_guard>> claim_instance(const instance_paths& paths,
                                                       second_launch_handler on_second_launch) {
  // O_NOFOLLOW refuses a lock file that is a symbolic link.
  unique_fd lock(::open(paths.lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.get() < 0) return error{errno_text("open instance lock")};
  // LOCK_NB fails with EWOULDBLOCK while another process holds the lock; the kernel drops the lock
  // when its holder's descriptor closes, even after a crash.
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return error{errno_text("lock instance")};
    if (auto handed = hand_over(paths.socket_file); !handed) return handed.failure();
    return std::unique_ptr<instance_guard>(std::make_unique<secondary_instance>());
  }
  // Reached only while holding the lock, which is what lets listen_on delete an old socket file.
  auto listener = listen_on(paths.socket_file);
  if (!listener) return listener.failure();
  return std::unique_ptr<instance_guard>(std::make_unique<primary_instance>(
      std::move(lock), std::move(listener.value()), paths.socket_file,
      std::move(on_second_launch)));
}

}  // namespace tapquarry::platform::gtk
