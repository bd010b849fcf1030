// Start-up and memory of the host against the bare window, run in turn A B A B ...:
// from exec to the page's first script ("BENCH-READY" on standard error), then the resident size
// of the started process (not its web content process) after two idle seconds.
//   bench_startup_runner <runs> <host> <bare window> <page folder>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// One run's result; it exists only if the process reported ready.
struct sample {
    double startup_ms;
    double rss_mib;
};

// The kernel gives this value in kB, so 204800 becomes 200 MiB. The number is read after the six
// characters of the label; a process that is already gone gives 0.
double rss_mib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Starts the command with its standard error on a pipe, waits for the ready text, measures, then
// stops the whole process group. Returns nothing when the pipe ends before that text appears.
std::optional<sample> run_once(const std::vector<std::string>& command, const std::filesystem::path& home) {
    // Every run gets an empty home, so no run profits from caches or settings an earlier one
    // stored there.
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return std::nullopt;
    // Taken before the fork, so process creation and exec are part of the start-up time.
    const auto start = clock_type::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // A process group of its own lets the parent signal the helper processes too, through the
        // negative pid.
        setpgid(0, 0);
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        for (const char* var : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            setenv(var, (home / var).c_str(), 1);
        setenv("VELTRANO_CONSOLE_STDERR", "1", 1);
        std::vector<char*> argv;
        // execv takes pointers to non-const char but does not change the strings; the list must
        // end with a null pointer.
        for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the parent; the pipe then closes and the run counts as not reported.
        _exit(127);
    }
    // If the parent kept its write end, read would never see the end of the pipe when the child
    // dies early.
    close(pipe_fds[1]);
    std::string seen;
    char buffer[4096];
    std::optional<sample> result;
    while (true) {
        const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        // The search covers everything received so far, because the text may be split between two
        // reads; the same string serves the error message.
        if (seen.find("BENCH-READY") != std::string::npos) {
            // The time is fixed before the two-second sleep, which serves only the memory figure.
            const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            result = sample{ms, rss_mib(pid)};
            break;
        }
    }
    kill(-pid, SIGTERM);
    // Keep draining so the process never blocks on a full pipe while it stops.
    std::thread drain([fd = pipe_fds[0]] {
        char b[4096];
        while (read(fd, b, sizeof b) > 0) {
        }
    });
    int status = 0;
    waitpid(pid, &status, 0);
    // Helpers that outlived SIGTERM are still in the group after its leader has been reaped.
    // Ending them also closes their copies of the pipe's write end, on which the drain thread may
    // be waiting.
    kill(-pid, SIGKILL);
    close(pipe_fds[0]);
    drain.join();
    if (!result) std::fprintf(stderr, "bench startup: %s did not report: %s\n", command[0].c_str(), seen.c_str());
    return result;
}

// Gives 0 for an empty list, as with zero runs, and the upper middle value for an even count.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_startup_runner <runs> <host> <bare window> <page folder>\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::vector<std::string> host{argv[2]}, bare{argv[3], argv[4]};
    // The process id keeps two runners on one machine out of each other's folder.
    const auto home = std::filesystem::temp_directory_path() / ("veltrano-bench-" + std::to_string(getpid()));
    run_once(host, home);    // warm-up, not counted
    run_once(bare, home);
    std::vector<double> host_ms, bare_ms, host_mib, bare_mib, time_ratio, memory_ratio;
    for (int i = 0; i < runs; ++i) {
        auto a = run_once(host, home);
        auto b = run_once(bare, home);
        if (!a || !b) return 1;
        host_ms.push_back(a->startup_ms);
        bare_ms.push_back(b->startup_ms);
        host_mib.push_back(a->rss_mib);
        bare_mib.push_back(b->rss_mib);
        // The two runs of a pair follow each other directly, so the ratio suffers little from
        // drift: 550 ms against 500 ms gives 1.10.
        time_ratio.push_back(a->startup_ms / b->startup_ms);
        memory_ratio.push_back(a->rss_mib / b->rss_mib);
    }
    std::filesystem::remove_all(home);
    std::printf("start-up from exec to the page's first script, %d paired runs (medians)\n", runs);
    std::printf("  host:        %8.1f ms   resident %6.1f MiB\n", median(host_ms), median(host_mib));
    std::printf("  bare window: %8.1f ms   resident %6.1f MiB\n", median(bare_ms), median(bare_mib));
    std::printf("  start-up ratio (target <= 1.10): %.3f\n", median(time_ratio));
    std::printf("  memory ratio   (target <= 1.10): %.3f\n", median(memory_ratio));
    return 0;
}
