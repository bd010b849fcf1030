/*
 * Exercises replacing an installed program with a downloaded one against real files in a temporary
 * folder. Each test stages a copy of the package beside the target, then commits it or lets it go,
 * and checks the target's bytes, its mode and what else lies in its folder. The failure suite runs
 * the same two steps through a file layer in which one kind of call reports an error, and expects
 * the old program to survive whichever step breaks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/update/install.h"
#include "update_test_support.h"

namespace {

namespace fs = std::filesystem;
using shell::update::install_file_system;
using shell::update::staged_executable;

using update_test::read_text;
using update_test::write_text;
// Masks off the file-type bits that stat puts in st_mode, so a regular file with mode 0100751
// compares equal to plain 0751.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// The system's calls, with one step made to fail on purpose.
class failing_files : public install_file_system {
public:
    // Compared by equality in each override, so one value breaks one kind of call and the others
    // go through to the system. "open" selects open_read.
    std::string fail;   // "create", "write", "fchmod", "fsync", "close", "rename", "read"
    int open_read(const std::string& p) override { return fail == "open" ? (errno = EACCES, -1) : install_file_system::open_read(p); }
    int create_exclusive(const std::string& p) override {
        return fail == "create" ? (errno = EACCES, -1) : install_file_system::create_exclusive(p);
    }
    ssize_t read(int fd, void* d, std::size_t n) override { return fail == "read" ? (errno = EIO, -1) : install_file_system::read(fd, d, n); }
    ssize_t write(int fd, const void* d, std::size_t n) override {
        return fail == "write" ? (errno = ENOSPC, -1) : install_file_system::write(fd, d, n);
    }
    int fchmod(int fd, mode_t m) override { return fail == "fchmod" ? (errno = EPERM, -1) : install_file_system::fchmod(fd, m); }
    int fsync(int fd) override { return fail == "fsync" ? (errno = EIO, -1) : install_file_system::fsync(fd); }
    int close(int fd) override {
        // The real close runs first even when a failure is to be reported, so the descriptor is
        // released and only the answer changes.
        const int r = install_file_system::close(fd);
        return fail == "close" ? (errno = EIO, -1) : r;
    }
    int rename(const std::string& a, const std::string& b) override {
        return fail == "rename" ? (errno = EXDEV, -1) : install_file_system::rename(a, b);
    }
};

class install_step : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer that holds the
        // pattern.
        std::string pattern = (fs::temp_directory_path() / "install-test-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "cache");
        target = dir / "bin" / "tessarine-veltrano";
        package = dir / "cache" / "update-package";
        write_text(target, "old program");
        // Differs from the package's 0600 on purpose: a mode of 0751 after the commit can only
        // have come from the old program.
        fs::permissions(target, static_cast<fs::perms>(0751));
        write_text(package, std::string(300000, 'n') + "new program");
        fs::permissions(package, static_cast<fs::perms>(0600));
    }
    void TearDown() override { fs::remove_all(dir); }

    // Files in the program's folder besides the program itself.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir / "bin"))
            if (e.path() != target) out.push_back(e.path().filename().string());
        return out;
    }

    fs::path dir, target, package;
};

TEST_F(install_step, replaces_the_program_keeping_its_mode) {
    std::string error;
    auto staged = staged_executable::stage(package, target, error);
    ASSERT_TRUE(staged) << error;
    EXPECT_EQ(read_text(target), "old program");   // nothing changes before the commit
    EXPECT_EQ(staged->commit(), std::nullopt);
    EXPECT_EQ(read_text(target), read_text(package));
    EXPECT_EQ(mode_of(target), 0751u);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(install_step, a_running_copy_keeps_the_file_it_opened) {
    // The rename swaps the name, so an open descriptor of the old program still reads the old bytes.
    std::ifstream running(target, std::ios::binary);
    std::string error;
    auto staged = staged_executable::stage(package, target, error);
    // commit() answers std::nullopt on success, hence the negation. The && keeps an empty result
    // from being dereferenced.
    ASSERT_TRUE(staged && !staged->commit());
    std::stringstream s;
    s << running.rdbuf();
    EXPECT_EQ(s.str(), "old program");
}

// The inner block ends the life of the staged object without a commit, so the cleanup is left to
// its destructor.
TEST_F(install_step, the_copy_is_removed_when_not_committed) {
    {
        std::string error;
        auto staged = staged_executable::stage(package, target, error);
        ASSERT_TRUE(staged);
        // The staged copy sits in the target's own folder, which keeps the final rename within one
        // file system.
        EXPECT_EQ(leftovers().size(), 1u);
    }
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(read_text(target), "old program");
}

class install_failure : public install_step, public testing::WithParamInterface<const char*> {};

// A broken call may surface while staging or only at the commit, so both outcomes are accepted as
// long as the failure is reported.
TEST_P(install_failure, leaves_the_old_program_and_no_copy) {
    failing_files files;
    files.fail = GetParam();
    std::string error;
    auto staged = staged_executable::stage(package, target, error, files);
    if (staged) EXPECT_NE(staged->commit(), std::nullopt) << GetParam();
    else EXPECT_FALSE(error.empty());
    // Destroys the staged object before the folder is inspected, since an uncommitted copy may
    // live as long as it does.
    staged.reset();
    EXPECT_EQ(read_text(target), "old program") << GetParam();
    EXPECT_EQ(mode_of(target), 0751u);
    EXPECT_TRUE(leftovers().empty()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(update, install_failure,
                         testing::Values("open", "create", "read", "write", "fchmod", "fsync", "close", "rename"));

TEST_F(install_step, refuses_a_target_that_is_not_a_file) {
    std::string error;
    EXPECT_FALSE(staged_executable::stage(package, dir / "bin", error));
    EXPECT_EQ(error, "The program to update is not a file '" + (dir / "bin").string() + "'");
    // A path that does not exist is refused as well, so staging cannot be used for a first
    // installation.
    EXPECT_FALSE(staged_executable::stage(package, dir / "bin" / "absent", error));
}

TEST_F(install_step, a_second_commit_is_refused) {
    std::string error;
    auto staged = staged_executable::stage(package, target, error);
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->commit(), std::nullopt);
    EXPECT_NE(staged->commit(), std::nullopt);
}

}  // namespace
