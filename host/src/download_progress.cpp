/*
 * Counts received bytes against an announced total and tells the caller when the next report is
 * due.
 */
#include "download_progress.h"

#include <utility>

namespace host {

download_progress::download_progress(std::string path, std::uint64_t total_bytes, time_point now)
    : m_progress{std::move(path), total_bytes, 0, 0.0}, m_last(now) {}

bool download_progress::add_chunk(std::uint64_t size, time_point now) {
    auto& p = m_progress;
    // Clamping to what remains keeps remaining() from wrapping below zero: 80 of 100 bytes plus a
    // 50-byte chunk gives 100.
    p.transferred_bytes += size < remaining() ? size : remaining();
    if (p.total_bytes > 0) {
        // Whole-number percentage, rounded down; the wide product cannot overflow.
        auto whole = static_cast<unsigned __int128>(p.transferred_bytes) * 100 / p.total_bytes;
        p.percentage = static_cast<double>(static_cast<std::uint64_t>(whole));
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - m_last) >= interval;
}

}  // namespace host
