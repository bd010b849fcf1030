/*
 * Puts a downloaded program in place of the installed one without exposing a half-written file.
 * stage copies the package to a new file beside the target, gives it the target's mode and flushes
 * it; commit then renames it over the target. In between, a staged_executable owns the copy and
 * deletes it if destroyed uncommitted.
 */
#include "shell/update/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "shell/random_token.h"

namespace shell::update {

int install_file_system::open_read(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
int install_file_system::create_exclusive(const std::string& path) {
    // O_EXCL fails with EEXIST if the name is taken, so an existing file is not overwritten. Mode
    // 0600 keeps other users out until stage sets the final mode.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}
ssize_t install_file_system::read(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }
ssize_t install_file_system::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int install_file_system::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int install_file_system::fsync(int fd) { return ::fsync(fd); }
int install_file_system::close(int fd) { return ::close(fd); }
int install_file_system::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str());
}
int install_file_system::unlink(const std::string& path) { return ::unlink(path.c_str()); }
std::optional<mode_t> install_file_system::mode_of(const std::string& path) {
    struct stat st {};
    // stat follows a symlink, so the mode is that of the file it points to. The mask drops the
    // file type and keeps the permission, setuid, setgid and sticky bits.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return st.st_mode & 07777;
}

install_file_system& system_install_files() {
    static install_file_system fs;
    return fs;
}

namespace {

std::string errno_text() { return std::strerror(errno); }

// Copies all of `in` to `out`; false on a failed read or write.
bool copy_all(install_file_system& fs, int in, int out) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = fs.read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // write may take fewer bytes than asked: if it takes 40000 of 65536, the next call offers
        // the remaining 25536. A zero return counts as failure, since retrying it could loop
        // forever.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = fs.write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

}  // namespace

std::optional<staged_executable> staged_executable::stage(const std::string& package, const std::string& target,
                                                          std::string& error, install_file_system& fs) {
    const auto mode = fs.mode_of(target);
    if (!mode) {
        error = "The program to update is not a file '" + target + "'";
        return std::nullopt;
    }
    const int in = fs.open_read(package);
    if (in < 0) {
        error = "Cannot read the downloaded update '" + package + "'";
        return std::nullopt;
    }
    std::string path;
    int out = -1;
    for (int attempt = 0; attempt < 8 && out < 0; ++attempt) {
        path = target + ".update-" + random_token().substr(0, 12);
        out = fs.create_exclusive(path);
        // A new random name helps only when the old one was taken; for other errors the loop stops
        // at once.
        if (out < 0 && errno != EEXIST) break;
    }
    if (out < 0) {
        // The message is built before close, which could overwrite errno.
        error = "Cannot write beside the program '" + target + "': " + errno_text();
        fs.close(in);
        return std::nullopt;
    }
    staged_executable staged(fs, path, target);   // removes the copy on any failure below
    const bool copied = copy_all(fs, in, out);
    fs.close(in);
    // The mode is set after the last write, because writing can clear setuid bits. fsync comes
    // before commit's rename, so a crash should not leave the target's name on unwritten data.
    const bool ok = copied && fs.fchmod(out, *mode) == 0 && fs.fsync(out) == 0;
    // close runs even if an earlier step failed, and its own result counts because some file
    // systems report write errors there.
    const bool closed = fs.close(out) == 0;
    if (!ok || !closed) {
        error = "Cannot write beside the program '" + target + "'";
        return std::nullopt;
    }
    return staged;
}

staged_executable::staged_executable(install_file_system& fs, std::string path, std::string target)
    : m_fs(&fs), m_path(std::move(path)), m_target(std::move(target)) {}

// The moved-from object is marked done, so its destructor does not unlink the file the new owner
// holds. Returning from stage relies on this.
staged_executable::staged_executable(staged_executable&& other) noexcept
    : m_fs(other.m_fs),
      m_path(std::move(other.m_path)),
      m_target(std::move(other.m_target)),
      m_done(std::exchange(other.m_done, true)) {}

staged_executable::~staged_executable() {
    if (!m_done) m_fs->unlink(m_path);
}

std::optional<std::string> staged_executable::commit() {
    if (m_done) return "The update was already installed or discarded";
    // rename replaces the name atomically within one file system, which is why the copy sits
    // beside the target. On failure m_done stays false, so the destructor still removes the copy.
    if (m_fs->rename(m_path, m_target) != 0) return "Cannot replace the program '" + m_target + "': " + errno_text();
    m_done = true;
    // Make the rename itself durable; a failure here leaves a complete file either way.
    const std::string folder = std::filesystem::path(m_target).parent_path().string();
    if (const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return std::nullopt;
}

// Linux adds a deleted mark to this link's text once the running file has been replaced, so the
// path must be read before commit. An unreadable link gives an empty string.
std::string running_executable() {
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

}  // namespace shell::update
