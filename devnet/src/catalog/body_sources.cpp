/*
 * Provides two http::body_source kinds for streamed replies. One reads a regular file by offset
 * through its own descriptor. The other copies from a byte view whose storage is kept alive by a
 * shared owner. Both clamp each read to their size and return 0 past the end.
 */
#include "catalog/body_sources.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace devnet::catalog {
namespace {

// Owns the descriptor: the destructor closes it, and copying is deleted so it is never closed
// twice.
class file_source final : public http::body_source {
public:
    file_source(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
    ~file_source() override { ::close(m_fd); }
    file_source(const file_source&) = delete;
    file_source& operator=(const file_source&) = delete;

    std::uint64_t size() const override { return m_size; }

    std::size_t read(std::uint64_t offset, char* out, std::size_t count) const override {
        if (offset >= m_size) return 0;
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_size - offset));
        for (;;) {
            // pread takes the offset on each call and leaves the descriptor's position alone, so
            // reads at different offsets do not disturb each other. An interrupted call is
            // retried, and any other error reads as 0 bytes.
            ssize_t got = ::pread(m_fd, out, count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            return got < 0 ? 0 : static_cast<std::size_t>(got);
        }
    }

private:
    int m_fd;
    std::uint64_t m_size;
};

class memory_view_source final : public http::body_source {
public:
    memory_view_source(std::shared_ptr<const void> owner, std::string_view data)
        : m_owner(std::move(owner)), m_data(data) {}

    std::uint64_t size() const override { return m_data.size(); }

    std::size_t read(std::uint64_t offset, char* out, std::size_t count) const override {
        if (offset >= m_data.size()) return 0;
        count = std::min<std::size_t>(count, m_data.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, m_data.data() + offset, count);
        return count;
    }

private:
    // Held only so that m_data's storage outlives this source.
    std::shared_ptr<const void> m_owner;
    std::string_view m_data;
};

} // namespace

std::shared_ptr<const http::body_source> open_file_source(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Directories and other non-regular files are refused. The size is fixed here, so bytes
    // appended to the file later are not served.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<file_source>(fd, static_cast<std::uint64_t>(info.st_size));
}

std::shared_ptr<const http::body_source> memory_source(std::shared_ptr<const void> owner, std::string_view data) {
    return std::make_shared<memory_view_source>(std::move(owner), data);
}

} // namespace devnet::catalog
