/*
 * Writes a download under a temporary name and renames it onto the destination once complete.
 * target_of_path opens the folder, create_in sweeps leftovers and creates a locked temporary file
 * there, write fills it and commit closes and renames it. File names are resolved against the open
 * folder descriptor, so the folder's path is not walked again. The lock tells a sweep, in this or
 * another process, which temporary files are still in use, so it must outlast the file's temporary
 * name.
 */
#include "download_temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>
#include <vector>

namespace host {

int download_file_system::open_folder(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
int download_file_system::create_exclusive(int folder, const std::string& name) {
    return ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}
ssize_t download_file_system::write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int download_file_system::close(int fd) { return ::close(fd); }
int download_file_system::rename(int folder, const std::string& from, const std::string& to) {
    return ::renameat(folder, from.c_str(), folder, to.c_str());
}
int download_file_system::unlink(int folder, const std::string& name) { return ::unlinkat(folder, name.c_str(), 0); }
bool download_file_system::is_directory(int folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

download_file_system& system_file_system() {
    static download_file_system fs;
    return fs;
}

namespace {

constexpr std::string_view temp_marker = ".download-";
constexpr std::size_t random_digits = 12;

std::string random_suffix() {
    // One generator per thread, so concurrent downloads need no lock here.
    thread_local std::mt19937_64 gen{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string s(random_digits, '0');
    auto bits = gen();
    // Each digit uses four bits, so twelve digits take 48 of the 64 drawn.
    for (auto& c : s) {
        c = digits[bits & 0xf];
        bits >>= 4;
    }
    return s;
}

bool is_hex_digits(std::string_view s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::string temp_name_prefix(std::string_view name) {
    // 255 - 10 - 12 leaves 233 bytes for the name. Creation and sweep both build their prefix here
    // and must keep agreeing, or leftovers would no longer be recognised.
    const std::size_t room = max_file_name - temp_marker.size() - random_digits;
    if (name.size() > room) {
        std::size_t cut = room;
        // Never split a UTF-8 sequence: step back over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name = name.substr(0, cut);
    }
    return std::string(name) + std::string(temp_marker);
}

std::shared_ptr<download_folder> download_folder::open(const std::string& path, download_file_system& fs) {
    const int fd = fs.open_folder(path);
    if (fd < 0) return nullptr;
    return std::shared_ptr<download_folder>(new download_folder(fs, fd));
}

download_folder::~download_folder() {
    if (m_fd >= 0) m_fs->close(m_fd);
}

std::optional<std::string> download_folder::real_path() const {
    const std::string link = "/proc/self/fd/" + std::to_string(m_fd);
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    // readlink cuts a long path silently, so a completely filled buffer is treated as truncated.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    // Linux appends " (deleted)" to the link text of a removed folder; a folder whose real name
    // ends that way is refused too.
    if (path.empty() || path.front() != '/' || path.ends_with(" (deleted)")) return std::nullopt;
    return path;
}

download_target target_of_path(const std::string& path, download_file_system& fs) {
    download_target target;
    // Without a file name the target stays empty, and create_in turns down its null folder.
    if (path.empty() || path.back() == '/') return target;
    const auto slash = path.find_last_of('/');
    target.name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "a.txt" opens ".", "/a.txt" opens "/" and "/x/a.txt" opens "/x".
    target.folder = download_folder::open(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash), fs);
    return target;
}

std::size_t sweep_stale_temp_files(int folder, std::string_view name) {
    const std::string prefix = temp_name_prefix(name);
    // A fresh descriptor is opened because closedir closes the one it was given, while the
    // caller's folder must stay open.
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return 0;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return 0;
    }
    // Names are gathered first so that the folder is not changed by this function while it is
    // being read.
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entry_name(entry->d_name);
        // The exact length and the hex check spare other files that merely begin with the prefix.
        if (entry_name.size() == prefix.size() + random_digits && entry_name.starts_with(prefix) &&
            is_hex_digits(entry_name.substr(prefix.size())))
            candidates.emplace_back(entry_name);
    }
    ::closedir(dir);
    std::size_t removed = 0;
    for (const std::string& candidate : candidates) {
        // O_NONBLOCK keeps the open from hanging on a FIFO that happens to carry a matching name.
        const int fd = ::openat(folder, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;    // gone meanwhile, or a link: not ours to remove
        struct stat held {}, named {};
        // Only a regular file that no live download locks, and still the one under that name.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev && ::unlinkat(folder, candidate.c_str(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

std::optional<download_temp_file> download_temp_file::create_in(std::shared_ptr<download_folder> folder,
                                                                const std::string& name, download_file_system& fs) {
    // The name must be a single path component, so that it cannot lead out of the open folder.
    if (!folder || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.size() > max_file_name || fs.is_directory(folder->fd(), name))
        return std::nullopt;
    sweep_stale_temp_files(folder->fd(), name);
    const std::string prefix = temp_name_prefix(name);
    // Only a name collision is retried, with new random digits; any other error ends the attempt
    // at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = prefix + random_suffix();
        const int fd = fs.create_exclusive(folder->fd(), temp);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        // The lock marks the file as live for sweeps of other downloads (and other processes).
        const int lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        // The duplicate shares the open file description, and with it the lock, so closing the
        // data descriptor later does not release it.
        if (lock_fd < 0 || ::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
            if (lock_fd >= 0) ::close(lock_fd);
            fs.close(fd);
            fs.unlink(folder->fd(), temp);
            return std::nullopt;
        }
        return download_temp_file(fs, std::move(folder), fd, lock_fd, std::move(temp), name);
    }
    return std::nullopt;
}

download_temp_file::download_temp_file(download_file_system& fs, std::shared_ptr<download_folder> folder, int fd,
                                       int lock_fd, std::string temp_name, std::string destination)
    : m_fs(&fs),
      m_folder(std::move(folder)),
      m_fd(fd),
      m_lock_fd(lock_fd),
      m_temp_name(std::move(temp_name)),
      m_destination(std::move(destination)) {}

// The source is left with no descriptors and marked committed, so its destructor neither closes
// nor removes what now belongs to this object.
download_temp_file::download_temp_file(download_temp_file&& other) noexcept
    : m_fs(other.m_fs),
      m_folder(std::move(other.m_folder)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_lock_fd(std::exchange(other.m_lock_fd, -1)),
      m_temp_name(std::move(other.m_temp_name)),
      m_destination(std::move(other.m_destination)),
      m_committed(std::exchange(other.m_committed, true)) {}

download_temp_file& download_temp_file::operator=(download_temp_file&& other) noexcept {
    if (this != &other) {
        // The file held so far is abandoned first; otherwise its descriptors and temporary file
        // would be left behind.
        discard();
        m_fs = other.m_fs;
        m_folder = std::move(other.m_folder);
        m_fd = std::exchange(other.m_fd, -1);
        m_lock_fd = std::exchange(other.m_lock_fd, -1);
        m_temp_name = std::move(other.m_temp_name);
        m_destination = std::move(other.m_destination);
        m_committed = std::exchange(other.m_committed, true);
    }
    return *this;
}

download_temp_file::~download_temp_file() { discard(); }

// Removes the file before releasing its lock. Each step resets its own state, so a repeated call,
// or one after a commit or a move, does nothing more.
void download_temp_file::discard() noexcept {
    if (m_fd >= 0) m_fs->close(std::exchange(m_fd, -1));
    if (!m_committed) {
        if (m_folder) m_fs->unlink(m_folder->fd(), m_temp_name);
        m_committed = true;
    }
    if (m_lock_fd >= 0) ::close(std::exchange(m_lock_fd, -1));
}

bool download_temp_file::write(const char* data, std::size_t size) {
    if (m_fd < 0) return false;
    while (size > 0) {
        ssize_t n = m_fs->write(m_fd, data, size);
        if (n < 0) {
            // Interrupted before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        // Counting zero progress as failure keeps the loop from spinning forever.
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool download_temp_file::close() {
    if (m_fd < 0) return false;
    // The descriptor is forgotten even if closing fails, so a number the system may have reused is
    // not closed twice.
    return m_fs->close(std::exchange(m_fd, -1)) == 0;
}

bool download_temp_file::commit() {
    // Closing comes first because some write errors surface only then, and such a file must not
    // replace the destination.
    if (m_fd >= 0 && !close()) return false;
    // On failure m_committed stays false, which leaves the removal to discard().
    if (m_committed || !m_folder || m_fs->rename(m_folder->fd(), m_temp_name, m_destination) != 0) return false;
    m_committed = true;
    // Released only after the rename; earlier, a concurrent sweep could take the finished file for
    // a leftover and delete it.
    if (m_lock_fd >= 0) ::close(std::exchange(m_lock_fd, -1));
    return true;
}

}  // namespace host
