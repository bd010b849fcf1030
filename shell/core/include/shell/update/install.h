#pragma once
// Installing an update on Linux: the verified package replaces the running executable by one
// rename in the executable's own folder, so the old file stays whole until the new one is
// complete, and the new file keeps the old one's mode.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace shell::update {

// The system calls of an install; tests replace them to make a step fail on purpose.
class install_file_system {
public:
    virtual ~install_file_system() = default;
    virtual int open_read(const std::string& path);
    // O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC with mode 0600.
    virtual int create_exclusive(const std::string& path);
    virtual ssize_t read(int fd, void* data, std::size_t size);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    // The permission bits of `path` (following links), or std::nullopt.
    virtual std::optional<mode_t> mode_of(const std::string& path);
};

install_file_system& system_install_files();

// A copy of a package beside the executable it is to replace ("<target>.update-<random>"), with
// the target's mode. Move-only; destroyed without a commit it removes the copy, leaving the target
// as it was.
class staged_executable {
public:
    // Copies `package` next to `target`. On failure returns std::nullopt and sets `error`.
    static std::optional<staged_executable> stage(const std::string& package, const std::string& target,
                                                  std::string& error,
                                                  install_file_system& fs = system_install_files());

    staged_executable(staged_executable&& other) noexcept;
    staged_executable& operator=(staged_executable&&) = delete;
    staged_executable(const staged_executable&) = delete;
    ~staged_executable();

    const std::string& path() const { return m_path; }
    // Renames the copy over the target. std::nullopt on success, else the reason (the target is untouched).
    std::optional<std::string> commit();

private:
    staged_executable(install_file_system& fs, std::string path, std::string target);

    install_file_system* m_fs;
    std::string m_path;
    std::string m_target;
    bool m_done = false;
};

// The running program's executable, links resolved ("/proc/self/exe").
std::string running_executable();

}  // namespace shell::update
