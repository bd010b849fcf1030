// The pieces of a download that need no network: the payload's JSON, the progress rule, the
// proxy settings and the temporary file handle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "download_file.h"
#include "download_progress.h"
#include "download_proxy.h"
#include "download_temp_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using time_point = std::chrono::steady_clock::time_point;

// A whole percentage keeps its ".0", so 33 is written as 33.0, while the byte counts stay
// integers. The comparison is on the exact text, so a change of key order or spacing fails too.
TEST(file_progress_json, writes_the_keys_in_order_with_a_floating_point_percentage) {
    struct json_case {
        const char* name;
        const char* path;
        std::uint64_t total, transferred;
        double percentage;
        const char* expected;
    };
    // The expected texts are raw strings, so their backslashes are literal. The last path is an
    // ordinary literal that holds one backslash and two quotes, and each of these gains a
    // backslash in the JSON.
    const json_case cases[] = {
        {"start", "C:/data/media/a.jpg", 3, 0, 0,
         R"({"path":"C:/data/media/a.jpg","total_bytes":3,"transferred_bytes":0,"percentage":0.0})"},
        {"a third", "/data/media/images/x.png", 3, 1, 33,
         R"({"path":"/data/media/images/x.png","total_bytes":3,"transferred_bytes":1,"percentage":33.0})"},
        {"done", "/d/f", 1024, 1024, 100, R"({"path":"/d/f","total_bytes":1024,"transferred_bytes":1024,"percentage":100.0})"},
        {"beyond 32 bits", "/d/f", 10000000000ull, 5000000000ull, 50,
         R"({"path":"/d/f","total_bytes":10000000000,"transferred_bytes":5000000000,"percentage":50.0})"},
        {"quotes and backslashes escaped", "C:\\a \"b\"", 0, 0, 0,
         R"({"path":"C:\\a \"b\"","total_bytes":0,"transferred_bytes":0,"percentage":0.0})"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        host::file_progress progress;
        progress.path = tc.path;
        progress.total_bytes = tc.total;
        progress.transferred_bytes = tc.transferred;
        progress.percentage = tc.percentage;
        EXPECT_EQ(host::file_progress_json(progress), tc.expected);
    }
}

// Each step adds a chunk at a given moment and checks the running count, the percentage and
// whether a report is due. Reaching the total does not force a report: the "rounded down" case
// gets to 100 percent after 3 ms and add_chunk still returns false.
TEST(download_progress, counts_bytes_rounds_the_percentage_down_and_reports_every_50_ms) {
    struct step {
        std::uint64_t chunk;
        // Microseconds can express 49.999 ms, just below the limit; the millisecond literals in
        // the cases convert without loss.
        std::chrono::microseconds at;  // since the start
        std::uint64_t transferred;
        double percentage;
        bool report;
    };
    struct progress_case {
        const char* name;
        std::uint64_t total;
        std::vector<step> steps;
    };
    // In the interval case the report at 50 ms restarts the count: 99 ms is 49 ms later and stays
    // silent, 100 ms is due. Rounding down makes 6 of 7 bytes 85, not 86. Past the total, 3 + 9 is
    // capped at 4. With a total of 0 there is nothing to divide by, so the percentage stays 0. In
    // the huge case, 9000000000000000000 times 100 does not fit in 64 bits, so a plain integer
    // multiplication before the division would give a wrong percentage.
    const progress_case cases[] = {
        {"three bytes 60 ms apart", 3, {{1, 60ms, 1, 33, true}, {1, 120ms, 2, 66, true}, {1, 180ms, 3, 100, true}}},
        {"49.999 ms is not yet 50", 10, {{1, 49999us, 1, 10, false}, {1, 50ms, 2, 20, true}}},
        {"the interval runs from the last report", 100,
         {{10, 50ms, 10, 10, true}, {10, 99ms, 20, 20, false}, {10, 100ms, 30, 30, true}}},
        {"rounded down", 7, {{1, 1ms, 1, 14, false}, {5, 2ms, 6, 85, false}, {1, 3ms, 7, 100, false}}},
        {"never past the total", 4, {{3, 60ms, 3, 75, true}, {9, 200ms, 4, 100, true}}},
        {"an empty total keeps 0 percent", 0, {{5, 60ms, 0, 0, true}}},
        {"a huge total does not overflow", 18000000000000000000ull,
         {{9000000000000000000ull, 60ms, 9000000000000000000ull, 50, true}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Time is passed in as a value, so the test neither sleeps nor depends on the speed of the
        // machine.
        const time_point start{};
        host::download_progress progress("/p", tc.total, start);
        for (const auto& s : tc.steps) {
            const bool report = progress.add_chunk(s.chunk, start + s.at);
            EXPECT_EQ(progress.current().transferred_bytes, s.transferred);
            EXPECT_EQ(progress.current().percentage, s.percentage);
            EXPECT_EQ(report, s.report);
            // The caller confirms a report, and that moves the start of the next interval. Calling
            // it after each chunk would let frequent small chunks put off reports without end.
            if (report) progress.reported(start + s.at);
        }
    }
}

TEST(proxy_settings, come_from_the_environment_by_scheme) {
    using env = std::map<std::string, std::string>;
    struct proxy_case {
        const char* name;
        env vars;
        std::string http, https, no_proxy;
    };
    // For each scheme the lower-case variable is tried first, then the upper-case one, then the
    // variable for all schemes. In the last case https therefore gets s:2 from its own variable,
    // and http falls back to all:3.
    const proxy_case cases[] = {
        {"nothing set", {}, "", "", ""},
        {"upper case", {{"HTTP_PROXY", "h:1"}, {"HTTPS_PROXY", "s:2"}, {"NO_PROXY", "a,b"}}, "h:1", "s:2", "a,b"},
        {"lower case", {{"http_proxy", "h:1"}, {"https_proxy", "s:2"}, {"no_proxy", "a"}}, "h:1", "s:2", "a"},
        {"lower case wins", {{"http_proxy", "low:1"}, {"HTTP_PROXY", "up:1"}}, "low:1", "", ""},
        {"an empty value counts as unset", {{"http_proxy", ""}, {"HTTP_PROXY", "up:1"}}, "up:1", "", ""},
        {"ALL_PROXY for both", {{"ALL_PROXY", "all:3"}}, "all:3", "all:3", ""},
        {"all_proxy only where no scheme proxy", {{"all_proxy", "all:3"}, {"HTTPS_PROXY", "s:2"}}, "all:3", "s:2", ""},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The lookup is passed in as a function, so the cases run on a map and leave the
        // environment of the test process alone.
        auto s = host::proxy_settings::from([&](const std::string& name) -> std::optional<std::string> {
            auto it = tc.vars.find(name);
            if (it == tc.vars.end()) return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(s.http, tc.http);
        EXPECT_EQ(s.https, tc.https);
        EXPECT_EQ(s.no_proxy, tc.no_proxy);
        EXPECT_EQ(s.for_url("http://x/y"), tc.http);
        // The scheme is matched without regard to case.
        EXPECT_EQ(s.for_url("HTTPS://x/y"), tc.https);
        // Even with ALL_PROXY set, a scheme other than http and https gets no proxy.
        EXPECT_EQ(s.for_url("ftp://x/y"), "");
    }
}

// Gives each test a new folder that holds one file, the target with the bytes "old", so a test can
// tell whether the destination was replaced, left alone or joined by other files.
class download_temp_file_test : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the six X characters, so it needs a modifiable
        // string.
        std::string templ = (fs::temp_directory_path() / "download-temp-XXXXXX").string();
        m_dir = ::mkdtemp(templ.data());
        m_target = (m_dir / "target.bin").string();
        // The unnamed stream is closed at the end of the statement, so the bytes are on file
        // before a test reads them.
        std::ofstream(m_target) << "old";
    }
    void TearDown() override { fs::remove_all(m_dir); }
    // The result is empty when the name cannot be used as a file name in the folder.
    std::optional<host::download_temp_file> create(const std::string& name = "target.bin") const {
        return host::download_temp_file::create_in(host::download_folder::open(m_dir.string(), host::system_file_system()),
                                                   name, host::system_file_system());
    }
    // Counts everything in the folder: 1 means just the target, 2 means that a temporary file lies
    // beside it.
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir), {})); }
    std::string target_bytes() const {
        std::ifstream in(m_target);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path m_dir;
    std::string m_target;
};

TEST_F(download_temp_file_test, is_removed_unless_committed) {
    {
        auto file = create();
        ASSERT_TRUE(file);
        EXPECT_TRUE(fs::exists(m_dir / file->temp_name()));
        EXPECT_TRUE(file->write("new", 3));
        EXPECT_EQ(entries(), 2u);
        // Ownership of the temporary file passes to the new handle, and with it the duty to remove
        // the file.
        auto moved = std::move(*file);
        file.reset();  // the moved-from handle owns nothing
        EXPECT_EQ(entries(), 2u);
    }
    // The handle that owned the file went out of scope without a commit, so the temporary file is
    // gone and the target was never touched.
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(target_bytes(), "old");
}

TEST_F(download_temp_file_test, replaces_the_destination_on_commit) {
    auto file = create();
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("new bytes", 9));
    ASSERT_TRUE(file->commit());
    // After a commit the handle no longer removes anything: destroying it leaves the new target in
    // place.
    file.reset();
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(target_bytes(), "new bytes");
}

}  // namespace

namespace {

// The suffix is ".download-" and 12 digits, 22 bytes, so with a limit of 255 a name of up to 233
// bytes fits whole and a longer one is cut. The accented name has 127 characters of two bytes; a
// cut at 233 would fall inside one of them, so the kept part has to end earlier, on an even count.
TEST_F(download_temp_file_test, long_names_keep_their_temporary_name_within_the_limit) {
    std::string accented;
    while (accented.size() + 2 <= 255) accented += "\xc3\xa9";    // "é": 254 bytes
    const struct {
        const char* name;
        std::string file;
        bool ok;
    } cases[] = {
        {"one byte", "a", true},
        {"233 bytes, the last that fits a whole suffix", std::string(233, 'a'), true},
        {"234 bytes", std::string(234, 'b'), true},
        {"250 bytes", std::string(246, 'c') + ".mp4", true},
        {"255 bytes, the longest name", std::string(251, 'd') + ".jpg", true},
        {"254 bytes of two-byte characters", accented, true},
        {"256 bytes", std::string(256, 'e'), false},
        {"a folder's name", ".", false},
        {"a path, not a name", "x/y", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = create(c.file);
        ASSERT_EQ(file.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_LE(file->temp_name().size(), host::max_file_name);
        // Cut at a character boundary: the temporary name is still valid UTF-8 before its suffix.
        const std::string kept = file->temp_name().substr(0, file->temp_name().find(".download-"));
        // What stands before the suffix is an unchanged beginning of the target's name.
        EXPECT_EQ(c.file.compare(0, kept.size(), kept), 0);
        // UTF-8 continuation bytes have the top bits 10, so masking with 0xC0 gives 0x80. The
        // first byte left out must not be one, or a character was split. If nothing was cut, the
        // check looks at byte 0 instead.
        EXPECT_NE(static_cast<unsigned char>(c.file[kept.size() < c.file.size() ? kept.size() : 0]) & 0xC0, 0x80u);
        ASSERT_TRUE(file->write("new", 3));
        ASSERT_TRUE(file->commit());
        // The shortened name is for the temporary file alone; the commit puts the bytes under the
        // full name.
        std::ifstream in(m_dir / c.file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    }
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A file is swept if it is a regular file, is named after exactly this target with 12 lower-case
// hexadecimal digits, and nobody holds its lock. Each file set up below breaks one of these
// conditions, apart from the two stale ones.
TEST_F(download_temp_file_test, sweeps_only_the_stale_temporary_files_of_its_own_target) {
    // The file is closed at once and carries no lock, like one left behind by a process that died.
    const auto put = [&](const std::string& name) { std::ofstream(m_dir / name) << "partial"; };
    const std::string stale = "target.bin.download-0123456789ab";
    put(stale);
    put("target.bin.download-ffffffffffff");
    put("other.bin.download-0123456789ab");           // another target's
    put("target.bin.download-0123456789a");           // too short
    put("target.bin.download-0123456789abc");         // too long
    put("target.bin.download-0123456789AB");          // not our digits
    put("target.bin.download-0123456789ag");
    put("xtarget.bin.download-0123456789ab");
    fs::create_directory(m_dir / "target.bin.download-aaaaaaaaaaaa");               // a folder
    // The link's own name fits the pattern, yet it must stay, and so must the file it points to.
    fs::create_symlink(m_dir / "other.bin.download-0123456789ab", m_dir / "target.bin.download-bbbbbbbbbbbb");
    // A live download of the same target in this process holds its file locked.
    auto live = create();
    // Creating this download has already swept the target's stale files, which is why the first
    // explicit sweep below finds none.
    ASSERT_TRUE(live);
    const std::string live_name = live->temp_name();
    // So does one in another process, until that process ends.
    put("target.bin.download-cccccccccccc");
    // Two pipes set the order between the processes: the child reports on ready that it holds the
    // lock, then blocks on finish until the parent lets it go.
    int ready[2], finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child opens the file itself, so the lock belongs to its own open file and ends when
        // the child exits.
        const int fd = ::open((m_dir / "target.bin.download-cccccccccccc").c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        (void)!::read(finish[0], &c, 1);
        ::_exit(0);
    }
    char c;
    // Without this wait the sweep could run before the child has locked its file, and would remove
    // it.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    const int folder = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(host::sweep_stale_temp_files(folder, "target.bin"), 0u) << "the new download swept the two stale ones";
    // Putting one stale file back shows that a direct call sweeps too and returns the number of
    // files removed.
    put(stale);
    EXPECT_EQ(host::sweep_stale_temp_files(folder, "target.bin"), 1u);
    // The names are read once, so the checks below all look at the same state of the folder.
    const std::set<std::string> kept = names_in(m_dir);
    for (const std::string& name :
         {std::string("target.bin"), std::string("other.bin.download-0123456789ab"), std::string("target.bin.download-0123456789a"),
          std::string("target.bin.download-0123456789abc"), std::string("target.bin.download-0123456789AB"),
          std::string("target.bin.download-0123456789ag"), std::string("xtarget.bin.download-0123456789ab"),
          std::string("target.bin.download-aaaaaaaaaaaa"), std::string("target.bin.download-bbbbbbbbbbbb"),
          std::string("target.bin.download-cccccccccccc"), live_name})
        EXPECT_TRUE(kept.count(name)) << name;
    EXPECT_FALSE(kept.count(stale));
    EXPECT_FALSE(kept.count("target.bin.download-ffffffffffff"));

    // The other process ends (as a crash or a power cut would end it): its file is stale now.
    (void)!::write(finish[1], &c, 1);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for, so its lock is certainly released, and its file is the one
    // match left without an owner.
    EXPECT_EQ(host::sweep_stale_temp_files(folder, "target.bin"), 1u);
    EXPECT_FALSE(fs::exists(m_dir / "target.bin.download-cccccccccccc"));
    // The live one is still written and committed as usual.
    ASSERT_TRUE(live->write("live", 4));
    // Three sweeps have passed over this file while it was open, and it can still replace the
    // target.
    ASSERT_TRUE(live->commit());
    EXPECT_EQ(target_bytes(), "live");
    ::close(folder);
    // Both ends of each pipe are still open in the parent, as fork gave the child copies of its
    // own.
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);
}

}  // namespace
