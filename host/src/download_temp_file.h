#pragma once
// The file side of a download: the body goes into a temporary file beside the destination, and
// only an explicit commit renames it onto the destination. Every system call goes through
// `download_file_system`, so tests can make creation, writes or the rename fail on purpose.
#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>

namespace host {

// Thin layer over the POSIX calls the download makes; the default forwards to the system.
class download_file_system {
public:
    virtual ~download_file_system() = default;
    // open(2) with O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC; returns the descriptor or -1 with errno set.
    virtual int create_exclusive(const std::string& path);
    virtual ssize_t write(int fd, const void* data, std::size_t size);
    virtual int close(int fd);
    virtual int rename(const std::string& from, const std::string& to);
    virtual int unlink(const std::string& path);
    // True when `path` names an existing directory (following links).
    virtual bool is_directory(const std::string& path);
};

// The process-wide default instance.
download_file_system& system_file_system();

// A temporary file named "<destination>.download-<random>" in the destination's folder. Move-only;
// destroying it without a successful commit closes and removes the temporary file, so the
// destination is left exactly as it was.
class download_temp_file {
public:
    // Creates the temporary file. Fails (std::nullopt) when the folder does not exist or is not
    // writable, or when the destination itself is a directory.
    static std::optional<download_temp_file> create_beside(const std::string& destination,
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

    const std::string& temp_path() const { return m_temp_path; }

private:
    download_temp_file(download_file_system& fs, int fd, std::string temp_path, std::string destination);
    void discard() noexcept;

    download_file_system* m_fs = nullptr;
    int m_fd = -1;
    std::string m_temp_path;
    std::string m_destination;
    bool m_committed = false;
};

}  // namespace host
