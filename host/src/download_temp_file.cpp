#include "download_temp_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace host {

int download_file_system::create_exclusive(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
ssize_t download_file_system::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int download_file_system::close(int fd) { return ::close(fd); }
int download_file_system::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str());
}
int download_file_system::unlink(const std::string& path) { return ::unlink(path.c_str()); }
bool download_file_system::is_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

download_file_system& system_file_system() {
    static download_file_system fs;
    return fs;
}

namespace detail {
std::string random_suffix() {
    thread_local std::mt19937_64 gen{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string s(12, '0');
    auto bits = gen();
    for (auto& c : s) {
        c = digits[bits & 0xf];
        bits >>= 4;
    }
    return s;
}
}  // namespace detail

std::optional<download_temp_file> download_temp_file::create_beside(const std::string& destination,
                                                                    download_file_system& fs) {
    if (destination.empty() || destination.back() == '/' || fs.is_directory(destination)) return std::nullopt;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = destination + ".download-" + detail::random_suffix();
        int fd = fs.create_exclusive(temp);
        if (fd >= 0) return download_temp_file(fs, fd, std::move(temp), destination);
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

download_temp_file::download_temp_file(download_file_system& fs, int fd, std::string temp_path,
                                       std::string destination)
    : m_fs(&fs), m_fd(fd), m_temp_path(std::move(temp_path)), m_destination(std::move(destination)) {}

download_temp_file::download_temp_file(download_temp_file&& other) noexcept
    : m_fs(other.m_fs),
      m_fd(std::exchange(other.m_fd, -1)),
      m_temp_path(std::move(other.m_temp_path)),
      m_destination(std::move(other.m_destination)),
      m_committed(std::exchange(other.m_committed, true)) {}

download_temp_file& download_temp_file::operator=(download_temp_file&& other) noexcept {
    if (this != &other) {
        discard();
        m_fs = other.m_fs;
        m_fd = std::exchange(other.m_fd, -1);
        m_temp_path = std::move(other.m_temp_path);
        m_destination = std::move(other.m_destination);
        m_committed = std::exchange(other.m_committed, true);
    }
    return *this;
}

download_temp_file::~download_temp_file() { discard(); }

void download_temp_file::discard() noexcept {
    if (m_fd >= 0) m_fs->close(std::exchange(m_fd, -1));
    if (!m_committed) {
        m_fs->unlink(m_temp_path);
        m_committed = true;
    }
}

bool download_temp_file::write(const char* data, std::size_t size) {
    if (m_fd < 0) return false;
    while (size > 0) {
        ssize_t n = m_fs->write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool download_temp_file::close() {
    if (m_fd < 0) return false;
    return m_fs->close(std::exchange(m_fd, -1)) == 0;
}

bool download_temp_file::commit() {
    if (m_fd >= 0 && !close()) return false;
    if (m_committed || m_fs->rename(m_temp_path, m_destination) != 0) return false;
    m_committed = true;
    return true;
}

}  // namespace host
