// Benchmark driver: runs the download core as the host does, each call a task on the shell's
// bounded runtime.
//   driver one <url> <path>             one download; prints the resident-size growth
//   driver many <count> <url> <dir>     <count> downloads of <url>/<i> at once into <dir>/<i>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "download_file.h"
#include "shell/app.h"

namespace {

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

long peak_kib() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int fail(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto no_events = [](const host::file_progress&) {};
    auto sink = [](const host::file_progress& p) { (void)host::file_progress_json(p); };
    if (args.size() == 3 && args[0] == "one") {
        // A small download first, as a running host has made one before: the library's own
        // set-up is not part of the growth. It goes to a file of its own, so that the measured
        // download creates its file as curl does rather than replacing one.
        const std::string warm_up = args[2] + ".warm-up";
        if (auto e = host::download_file(args[1].substr(0, args[1].find("/bytes/")) + "/bytes/1", warm_up, no_events))
            return fail(*e);
        std::remove(warm_up.c_str());
        const long before = resident_kib();
        if (auto e = host::download_file(args[1], args[2], sink)) return fail(*e);
        std::printf("resident before %ld KiB, peak %ld KiB, growth %ld KiB\n", before, peak_kib(), peak_kib() - before);
        return 0;
    }
    if (args.size() == 4 && args[0] == "many") {
        const int count = std::atoi(args[1].c_str());
        std::vector<std::optional<std::string>> results(static_cast<size_t>(count));
        std::mutex lock;
        std::condition_variable finished;
        int left = count;
        for (int i = 0; i < count; ++i) {
            const bool queued = shell::spawn_task([&, i] {
                auto result = host::download_file(args[2] + "/" + std::to_string(i), args[3] + "/" + std::to_string(i), sink);
                std::lock_guard guard(lock);
                results[static_cast<size_t>(i)] = std::move(result);
                if (--left == 0) finished.notify_all();
            });
            if (!queued) return fail("the runtime could not start a worker");
        }
        std::unique_lock guard(lock);
        finished.wait(guard, [&] { return left == 0; });
        for (const auto& r : results)
            if (r) return fail(*r);
        return 0;
    }
    return fail("usage: driver one <url> <path> | driver many <count> <url> <dir>");
}
