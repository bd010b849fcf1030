// The pieces of a download that need no network: the payload's JSON, the progress rule, the
// proxy settings and the temporary file handle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "download_file.h"
#include "download_progress.h"
#include "download_proxy.h"
#include "download_temp_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using time_point = std::chrono::steady_clock::time_point;

TEST(file_progress_json, writes_the_keys_in_order_with_a_floating_point_percentage) {
    struct json_case {
        const char* name;
        host::file_progress progress;
        std::string expected;
    };
    const json_case cases[] = {
        {"start", {"C:/data/media/a.jpg", 3, 0, 0},
         R"({"path":"C:/data/media/a.jpg","total_bytes":3,"transferred_bytes":0,"percentage":0.0})"},
        {"a third", {"/data/media/images/x.png", 3, 1, 33},
         R"({"path":"/data/media/images/x.png","total_bytes":3,"transferred_bytes":1,"percentage":33.0})"},
        {"done", {"/d/f", 1024, 1024, 100}, R"({"path":"/d/f","total_bytes":1024,"transferred_bytes":1024,"percentage":100.0})"},
        {"beyond 32 bits", {"/d/f", 10000000000ull, 5000000000ull, 50},
         R"({"path":"/d/f","total_bytes":10000000000,"transferred_bytes":5000000000,"percentage":50.0})"},
        {"quotes and backslashes escaped", {"C:\\a \"b\"", 0, 0, 0},
         R"({"path":"C:\\a \"b\"","total_bytes":0,"transferred_bytes":0,"percentage":0.0})"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        EXPECT_EQ(host::file_progress_json(tc.progress), tc.expected);
    }
}

TEST(download_progress, counts_bytes_rounds_the_percentage_down_and_reports_every_50_ms) {
    struct step {
        std::uint64_t chunk;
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
        const time_point start{};
        host::download_progress progress("/p", tc.total, start);
        for (const auto& s : tc.steps) {
            const bool report = progress.add_chunk(s.chunk, start + s.at);
            EXPECT_EQ(progress.current().transferred_bytes, s.transferred);
            EXPECT_EQ(progress.current().percentage, s.percentage);
            EXPECT_EQ(report, s.report);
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
        auto s = host::proxy_settings::from([&](const std::string& name) -> std::optional<std::string> {
            auto it = tc.vars.find(name);
            if (it == tc.vars.end()) return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(s.http, tc.http);
        EXPECT_EQ(s.https, tc.https);
        EXPECT_EQ(s.no_proxy, tc.no_proxy);
        EXPECT_EQ(s.for_url("http://x/y"), tc.http);
        EXPECT_EQ(s.for_url("HTTPS://x/y"), tc.https);
        EXPECT_EQ(s.for_url("ftp://x/y"), "");
    }
}

class download_temp_file_test : public testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "download-temp-XXXXXX").string();
        m_dir = ::mkdtemp(templ.data());
        m_target = (m_dir / "target.bin").string();
        std::ofstream(m_target) << "old";
    }
    void TearDown() override { fs::remove_all(m_dir); }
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
        auto file = host::download_temp_file::create_beside(m_target, host::system_file_system());
        ASSERT_TRUE(file);
        EXPECT_EQ(fs::path(file->temp_path()).parent_path(), m_dir);
        EXPECT_TRUE(file->write("new", 3));
        EXPECT_EQ(entries(), 2u);
        auto moved = std::move(*file);
        file.reset();  // the moved-from handle owns nothing
        EXPECT_EQ(entries(), 2u);
    }
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(target_bytes(), "old");
}

TEST_F(download_temp_file_test, replaces_the_destination_on_commit) {
    auto file = host::download_temp_file::create_beside(m_target, host::system_file_system());
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("new bytes", 9));
    ASSERT_TRUE(file->commit());
    file.reset();
    EXPECT_EQ(entries(), 1u);
    EXPECT_EQ(target_bytes(), "new bytes");
}

}  // namespace
