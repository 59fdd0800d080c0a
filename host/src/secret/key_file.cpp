/*
 * Loads the 32-byte per-user key from its file, or creates the file when it is missing. An
 * existing file is opened read-only and checked by fstat for type, mode and size before it is
 * read. When it is missing, its folders are made private, fresh random bytes go to a uniquely
 * named temporary file, and link() publishes that file. A lost creation race loops back to read
 * the winner's file, at most max_attempts times.
 */
#include "secret/key_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tapquarry::secret {
namespace fs = std::filesystem;
namespace {

// Bounds the open/create cycle in load_or_create_key; each lost race or vanished file uses up one
// attempt.
constexpr int max_attempts = 3;

// Owns a descriptor and closes it on scope exit unless release() hands it over; -1 means no
// descriptor.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

Error unusable(const fs::path& path, const std::string& what, int err) {
    return {ErrorCode::key_file_unusable, "key file " + path.string() + ": " + what + ": " + std::strerror(err)};
}

std::string octal_mode(mode_t mode) {
    char text[8];
    // Keeps only the permission and special bits, so a regular file with st_mode 0100644 prints as
    // 0644.
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

Result<KeyBytes> read_key(int fd, const fs::path& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return unusable(path, "cannot inspect it", errno);
    if (!S_ISREG(st.st_mode)) return Error{ErrorCode::key_file_unusable, "key file " + path.string() + " is not a regular file"};
    // Any group or other bit refuses the key: mode 0640 gives 0640 & 077 = 040 and fails, while
    // 0600 passes.
    if ((st.st_mode & 077) != 0) {
        return Error{ErrorCode::key_file_permissions, "key file " + path.string() + " has mode " + octal_mode(st.st_mode) +
                                                          "; group and others must have no access (expected 0600)"};
    }
    if (st.st_size != static_cast<off_t>(sizeof(KeyBytes::bytes))) {
        return Error{ErrorCode::key_file_size, "key file " + path.string() + " holds " + std::to_string(st.st_size) +
                                                   " bytes; expected " + std::to_string(sizeof(KeyBytes::bytes))};
    }
    KeyBytes key;
    std::size_t got = 0;
    while (got < key.bytes.size()) {
        const ssize_t n = ::read(fd, key.bytes.data() + got, key.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unusable(path, "cannot read it", errno);
        // End of file before the key is complete means the file got shorter after fstat; the check
        // after the loop reports it.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got != key.bytes.size()) return Error{ErrorCode::key_file_size, "key file " + path.string() + " shrank while being read"};
    return key;
}

bool write_all(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates each missing folder of `dir` with mode 0700; folders that exist keep their mode.
Result<bool> make_private_dirs(const fs::path& dir) {
    // Builds the path one component at a time; for an absolute path the first mkdir is on "/" and
    // gets EEXIST.
    fs::path partial;
    for (const fs::path& part : dir) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) == 0) {
            ::chmod(partial.c_str(), 0700);  // umask may have taken bits we want to be exact
            continue;
        }
        if (errno != EEXIST) return unusable(partial, "cannot create its folder", errno);
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return Error{ErrorCode::key_file_unusable, "key folder " + dir.string() + " is not a folder"};
    }
    return true;
}

void sync_dir(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

enum class Created { yes, already_there };

Result<Created> create_key_file(const fs::path& path, const KeyBytes& key) {
    // The temporary file sits in the key's own folder, so link() never has to cross file systems.
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    unsigned char tag[8];
    randombytes_buf(tag, sizeof tag);
    char hex[sizeof tag * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, tag, sizeof tag);
    // Eight random bytes give sixteen hex characters, so for secret.key the name is
    // .secret.key.<hex>.tmp, hidden and new on each attempt.
    const fs::path temp = dir / ("." + path.filename().string() + "." + hex + ".tmp");

    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) return unusable(path, "cannot create it", errno);
    // The descriptor is released into close() so that a close error counts as a failed write and
    // Fd does not close it a second time.
    const bool written = ::fchmod(fd.get(), 0600) == 0 && write_all(fd.get(), key.bytes.data(), key.bytes.size()) &&
                         ::fsync(fd.get()) == 0 && ::close(fd.release()) == 0;
    if (!written) {
        const int err = errno;
        ::unlink(temp.c_str());
        return unusable(path, "cannot write it", err);
    }
    // link() never replaces an existing file: exactly one creator wins.
    const int linked = ::link(temp.c_str(), path.c_str());
    const int err = errno;
    ::unlink(temp.c_str());
    if (linked != 0) {
        if (err == EEXIST) return Created::already_there;
        return unusable(path, "cannot create it", err);
    }
    // The protected secret is useless without this file: make its creation durable.
    sync_dir(dir);
    return Created::yes;
}

}  // namespace

KeyBytes::~KeyBytes() { sodium_memzero(bytes.data(), bytes.size()); }

Result<KeyBytes> load_or_create_key(const fs::path& key_file) {
    if (key_file.empty()) return Error{ErrorCode::key_file_unusable, "no key file given"};
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
        Fd fd(::open(key_file.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() >= 0) return read_key(fd.get(), key_file);
        if (errno != ENOENT) return unusable(key_file, "cannot open it", errno);

        // A bare file name has no parent, so no folders are made and the file lands in the working
        // folder.
        if (!key_file.parent_path().empty()) {
            if (auto made = make_private_dirs(key_file.parent_path()); !made) return made.error();
        }
        KeyBytes key;
        randombytes_buf(key.bytes.data(), key.bytes.size());
        auto created = create_key_file(key_file, key);
        if (!created) return created.error();
        // The freshly generated key is returned directly, since it holds the same bytes that were
        // just linked into place.
        if (created.value() == Created::yes) return key;
        // Another process created it first: read theirs.
    }
    // Reached only after max_attempts rounds that each found the file missing at open but present
    // at link time.
    return Error{ErrorCode::key_file_unusable, "key file " + key_file.string() + " keeps disappearing"};
}

}  // namespace tapquarry::secret
