#pragma once
// Progress bookkeeping of one download: the running `file_progress` record and the 50 ms rule
// that decides when it is reported. Pure: the caller passes in the clock readings.
#include <chrono>
#include <cstdint>
#include <string>

#include "download_file.h"

namespace host {

class download_progress {
public:
    using time_point = std::chrono::steady_clock::time_point;
    static constexpr std::chrono::milliseconds interval{50};

    download_progress(std::string path, std::uint64_t total_bytes, time_point now);

    // Counts a chunk of `size` bytes (never past the total) and recomputes the percentage.
    // Returns true when at least 50 whole milliseconds have passed since the last report.
    bool add_chunk(std::uint64_t size, time_point now);
    // Marks a report as made at `now`.
    void reported(time_point now) { m_last = now; }

    const file_progress& current() const { return m_progress; }
    bool complete() const { return m_progress.transferred_bytes == m_progress.total_bytes; }
    std::uint64_t remaining() const { return m_progress.total_bytes - m_progress.transferred_bytes; }

private:
    file_progress m_progress;
    time_point m_last;
};

}  // namespace host
