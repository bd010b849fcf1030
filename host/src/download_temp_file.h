#pragma once
// The file side of a download: the destination's folder is opened once, before the fetch, and the
// body goes into a temporary file created inside that open folder; only an explicit commit renames
// it onto the destination, in the same folder. A folder of the path swapped for a link meanwhile
// does not move the write. Every system call goes through `download_file_system`, so tests can make
// creation, writes or the rename fail on purpose.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace host {

// Thin layer over the POSIX calls the download makes; the default forwards to the system.
class download_file_system {
public:
    virtual ~download_file_system() = default;
    // open(2) of a folder (O_RDONLY | O_DIRECTORY | O_CLOEXEC); the descriptor or -1 with errno set.
    virtual int open_folder(const std::string& path);
    // openat(2) in `folder` with O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC.
    virtual int create_exclusive(int folder, const std::string& name);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int close(int fd);
    // renameat(2) within `folder`.
    virtual int rename(int folder, const std::string& from, const std::string& to);
    virtual int unlink(int folder, const std::string& name);
    // True when `name` in `folder` is an existing directory (following links).
    virtual bool is_directory(int folder, const std::string& name);
};

// The process-wide default instance.
download_file_system& system_file_system();

// Longest file name the folders take (bytes).
inline constexpr std::size_t max_file_name = 255;

// "<name>.download-" with the name cut (at a character boundary) so that the whole temporary
// name, with its 12 random hex digits, stays within max_file_name.
std::string temp_name_prefix(std::string_view name);

// An open folder, shared by the download that writes into it.
class download_folder {
public:
    // Opens `path`; null (errno set) when it is missing or not a folder.
    static std::shared_ptr<download_folder> open(const std::string& path, download_file_system& fs);
    ~download_folder();
    download_folder(const download_folder&) = delete;
    download_folder& operator=(const download_folder&) = delete;
    int fd() const { return m_fd; }
    // Where the open folder is now (from /proc/self/fd), for checking it against a scope.
    std::optional<std::string> real_path() const;

private:
    download_folder(download_file_system& fs, int fd) : m_fs(&fs), m_fd(fd) {}
    download_file_system* m_fs;
    int m_fd;
};

// Where a download's file goes: an open folder and the file's name in it.
struct download_target {
    std::shared_ptr<download_folder> folder;    // null: the folder could not be opened
    std::string name;
};

// The folder of `path` opened now, and the last part of `path` as the name.
download_target target_of_path(const std::string& path, download_file_system& fs);

// Removes the temporary files of `name` in `folder` that no live download holds: those that an
// earlier run left behind when it was stopped, crashed or lost power. A live download holds an
// exclusive lock on its temporary file; locks end with the process that held them. Returns how
// many were removed.
std::size_t sweep_stale_temp_files(int folder, std::string_view name);

// A temporary file temp_name_prefix(name) + 12 random hex digits in the download's folder.
// Move-only; destroying it without a successful commit closes and removes the temporary file, so
// the destination is left exactly as it was.
class download_temp_file {
public:
    // Sweeps stale temporary files of `name`, then creates and locks a new one. Fails
    // (std::nullopt) when the folder is not writable, or when the destination is a directory.
    static std::optional<download_temp_file> create_in(std::shared_ptr<download_folder> folder, const std::string& name,
                                                       download_file_system& fs);

    download_temp_file(download_temp_file&& other) noexcept;
    download_temp_file& operator=(download_temp_file&& other) noexcept;
    download_temp_file(const download_temp_file&) = delete;
    download_temp_file& operator=(const download_temp_file&) = delete;
    ~download_temp_file();

    // Writes all of `data`, continuing short writes. False when a write fails.
    bool write(const char* data, std::size_t size);
    // Closes the file; false when the system reports a failed write on close.
    bool close();
    // Renames the closed file onto the destination. False when that fails; the temporary file
    // is then removed by the destructor.
    bool commit();

    // The temporary file's name inside the folder.
    const std::string& temp_name() const { return m_temp_name; }

private:
    download_temp_file(download_file_system& fs, std::shared_ptr<download_folder> folder, int fd, int lock_fd,
                       std::string temp_name, std::string destination);
    void discard() noexcept;

    download_file_system* m_fs = nullptr;
    std::shared_ptr<download_folder> m_folder;
    int m_fd = -1;
    int m_lock_fd = -1;    // a second handle of the file that holds its lock until the rename is done
    std::string m_temp_name;
    std::string m_destination;
    bool m_committed = false;
};

}  // namespace host
