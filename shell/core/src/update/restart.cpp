/*
 * Starts a program again once this process has ended. start_after_exit forks a child that blocks
 * on a pipe whose write end this process keeps; at exit the child sees end of file and executes
 * the given path with this process's arguments. Success means the child is waiting, not that the
 * program has started.
 */
#include "shell/update/restart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace shell::update {

namespace {

// This process's arguments, from /proc/self/cmdline (NUL-separated).
std::vector<std::string> own_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    // Empty arguments between two NULs are kept, while the closing NUL adds none.
    while (start < all.size()) {
        const auto end = all.find('\0', start);
        args.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return args;
}

}  // namespace

std::optional<std::string> start_after_exit(const std::string& executable) {
    std::vector<std::string> args = own_arguments();
    if (args.empty()) args.push_back(executable);
    // Built before fork, because allocating in the child could block on a lock another thread
    // held. The pointers refer into args, which must stay unchanged.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int alive[2];
    // Close-on-exec stops programs launched elsewhere in this process from keeping the write end
    // open.
    if (::pipe2(alive, O_CLOEXEC) != 0) return std::string("Cannot start the updated program: ") + std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(alive[0]);
        ::close(alive[1]);
        return std::string("Cannot start the updated program: ") + std::strerror(errno);
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here on: this process had many threads.
        ::close(alive[1]);
        char byte;
        while (::read(alive[0], &byte, 1) != 0 && errno == EINTR) {
        }
        ::setsid();
        ::execv(executable.c_str(), argv.data());
        ::_exit(127);
    }
    // The write end stays open until this process ends; its closing wakes the child.
    ::close(alive[0]);
    return std::nullopt;
}

}  // namespace shell::update
