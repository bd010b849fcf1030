// The service's work end to end over a fake network: keys and signatures made by the minisign
// tool at test time, the "installed program" a file in a temporary folder.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "shell/update/minisign.h"
#include "shell/update/updater.h"
#include "update_test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace shell::update;

using update_test::base64;
using update_test::read_text;
using update_test::write_text;

// Names under .test are reserved and never resolve publicly. The fake feed looks URLs up as whole
// strings, so the manifest and the maps must use these constants unchanged.
constexpr const char* endpoint = "https://feed.test/veltrano/latest.json";
// The last segment is the file name a signature's trusted comment has to give. Changing it here
// means changing the name passed to `sign` too.
constexpr const char* package_url = "https://feed.test/veltrano/1.4.2/tessarine-veltrano";

// Serves bodies by URL; a URL mapped to an error text fails with it. Honours the size cap.
class fake_feed : public transport {
public:
    std::map<std::string, std::string> bodies;
    // Looked up before `bodies`, so a test can make a URL fail without taking its body away.
    std::map<std::string, std::string> errors;
    // Records each request before its outcome is known, failed ones included, so a test can prove
    // that something was not asked for.
    std::vector<std::string> fetched;
    std::function<void()> while_fetching_package;   // runs inside the package download

    // Answers std::nullopt on success and otherwise the error text, which the failure tests expect
    // to find unchanged in update_error. The refusals come before any event is raised or any byte
    // is written, so a failed fetch leaves no file behind.
    std::optional<std::string> fetch(const fetch_request& r) override {
        fetched.push_back(r.url);
        if (auto e = errors.find(r.url); e != errors.end()) return e->second;
        auto b = bodies.find(r.url);
        if (b == bodies.end()) return "Failed to GET from '" + r.url + "'";
        // A body of exactly the allowed size passes; one byte more is refused.
        if (b->second.size() > r.max_bytes) return "The response from '" + r.url + "' is larger than allowed";
        // Runs before the body is written, so the updater is still in the middle of its install
        // when the test's function is called.
        if (r.url == package_url && while_fetching_package) while_fetching_package();
        if (r.events.started) r.events.started(b->second.size());
        // Reports the body in pieces of 4096 bytes with the remainder last. The usual package of
        // 100013 bytes gives 24 full pieces, 98304 bytes, and one of 1709.
        for (std::size_t at = 0; at < b->second.size(); at += 4096)
            if (r.events.progress) r.events.progress(std::min<std::size_t>(4096, b->second.size() - at));
        write_text(r.path, b->second);
        return std::nullopt;
    }
};

class updater_test : public testing::Test {
protected:
    // Making keys starts an outside tool, so it is done once for a suite and not for each test.
    // Every suite derived from this fixture runs it again and gets its own folder.
    static void SetUpTestSuite() {
        ASSERT_GE(sodium_init(), 0);
        std::string pattern = (fs::temp_directory_path() / "updater-keys-XXXXXX").string();
        keys = ::mkdtemp(pattern.data());
        ASSERT_TRUE(update_test::make_minisign_key(keys, "k"));
        // The second key plays a stranger: its signatures are genuine, but no updater here is
        // configured to accept them.
        ASSERT_TRUE(update_test::make_minisign_key(keys, "o"));
    }
    static void TearDownTestSuite() { fs::remove_all(keys); }

    // Leaves each test with 1.4.1 installed and a correctly signed 1.4.2 on the feed. A test that
    // needs another situation calls `publish` again or edits the feed.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "updater-test-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        fs::create_directories(dir / "bin");
        program = dir / "bin" / "tessarine-veltrano";
        write_text(program, "program 1.4.1");
        fs::permissions(program, static_cast<fs::perms>(0755));
        new_program = std::string(100000, 'x') + "program 1.4.2";
        publish("1.4.2", new_program, sign(new_program, "tessarine-veltrano", "1.4.2"));
    }
    void TearDown() override { fs::remove_all(dir); }

    // The manifest's `signature` of `body` by key `key` ("k" is the build's key).
    static std::string sign(const std::string& body, const std::string& file, const std::string& version,
                            const char* key = "k", bool legacy = false) {
        // The file on disk is called "body" whatever is being signed. What the updater compares is
        // the name in the trusted comment, so `file` and `version` can be chosen to disagree with
        // the manifest.
        write_text(keys / "body", body);
        const fs::path signature = keys / "body.minisig";
        EXPECT_TRUE(update_test::minisign_sign(keys / (std::string(key) + ".key"), keys / "body", signature,
                                               package_comment(file, version), legacy));
        return base64(read_text(signature));
    }

    // Replaces whatever the feed offered before. `signature` is taken as given and need not match
    // `body`, and `size` may contradict the body's real length, which is how the failure cases
    // build their bad releases.
    void publish(const std::string& version, const std::string& body, const std::string& signature,
                 std::optional<std::uint64_t> size = std::nullopt) {
        json m = {{"version", version},
                  {"pub_date", "2026-12-16T12:00:00Z"},
                  {"notes", "notes of " + version},
                  {"platforms",
                   {{"linux-x86_64", {{"url", package_url}, {"size", size.value_or(body.size())}, {"signature", signature}}}}}};
        feed->bodies[endpoint] = m.dump();
        feed->bodies[package_url] = body;
    }

    // The updater shares the fixture's feed, so a later `publish` is seen by one already made. Its
    // restart callback only records the path it is given, and it holds `this`, so the updater must
    // not outlive the test.
    updater make(std::string pubkey = "") {
        settings s;
        s.endpoint = endpoint;
        s.pubkey = pubkey.empty() ? base64(read_text(keys / "k.pub")) : pubkey;
        s.running_version = "1.4.1";
        s.platform = "linux-x86_64";
        s.cache_dir = dir / "cache";
        s.executable = program.string();
        return updater(s, feed, [this](const std::string& exe) { restarted.push_back(exe); });
    }

    // Nothing but the program in its folder, nothing in the cache.
    void expect_no_leftovers() {
        for (const auto& e : fs::directory_iterator(dir / "bin")) {
            EXPECT_EQ(e.path(), program);
        }
        // The cache folder is not part of the setup, so its absence counts as clean too.
        if (fs::exists(dir / "cache")) {
            EXPECT_TRUE(fs::is_empty(dir / "cache"));
        }
    }

    static inline fs::path keys;
    fs::path dir, program;
    std::string new_program;
    // GoogleTest builds a new fixture object for each test, so the bodies, errors and recorded
    // requests start out fresh.
    std::shared_ptr<fake_feed> feed = std::make_shared<fake_feed>();
    std::vector<std::string> restarted;
};

TEST_F(updater_test, offers_a_newer_release_and_installs_it) {
    auto u = make();
    const auto record = u.check();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->version, "1.4.2");
    EXPECT_EQ(record->current_version, "1.4.1");
    EXPECT_EQ(record->date, "2026-12-16T12:00:00Z");
    EXPECT_EQ(record->notes, "notes of 1.4.2");

    std::vector<std::string> events;
    std::uint64_t announced = 0, received = 0;
    download_events ev{[&](std::uint64_t n) { events.push_back("Started"), announced = n; },
                       [&](std::size_t n) {
                           // Folds a run of progress calls into one entry, so the order can be
                           // compared without depending on the size of the pieces. Calling back()
                           // needs an earlier entry, which "Started" provides.
                           if (events.back() != "Progress") events.push_back("Progress");
                           received += n;
                       },
                       [&] { events.push_back("Finished"); }};
    u.download_and_install(record->rid, ev);
    EXPECT_EQ(events, (std::vector<std::string>{"Started", "Progress", "Finished"}));
    EXPECT_EQ(announced, new_program.size());
    // The pieces must add up to the announced size, here 100000 + 13 = 100013 bytes.
    EXPECT_EQ(received, new_program.size());
    EXPECT_EQ(read_text(program), new_program);
    struct stat st {};
    ::stat(program.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // Comparing the whole list shows that the restart was asked for exactly once and with the
    // program's own path.
    EXPECT_EQ(restarted, std::vector<std::string>{program.string()});
    expect_no_leftovers();
}

TEST_F(updater_test, a_legacy_signature_installs_too) {
    publish("1.4.2", new_program, sign(new_program, "tessarine-veltrano", "1.4.2", "k", true));
    auto u = make();
    const auto record = u.check();
    ASSERT_TRUE(record);
    u.download_and_install(record->rid, {});
    EXPECT_EQ(read_text(program), new_program);
}

struct no_offer_case {
    const char* name;
    std::string version;
    bool listed;   // whether the manifest has an entry for this platform
};

class updater_no_offer : public updater_test, public testing::WithParamInterface<no_offer_case> {};

TEST_P(updater_no_offer, answers_nothing) {
    const auto& c = GetParam();
    // Signed correctly for the very version it names, so the missing offer can only come from the
    // version or the platform and not from a bad signature.
    publish(c.version, new_program, sign(new_program, "tessarine-veltrano", c.version));
    if (!c.listed) {
        auto m = json::parse(feed->bodies[endpoint]);
        m["platforms"].erase("linux-x86_64");
        feed->bodies[endpoint] = m.dump();
    }
    auto u = make();
    EXPECT_FALSE(u.check()) << c.name;
    // One request for the manifest and none for the package: the decision is made without
    // downloading anything.
    EXPECT_EQ(feed->fetched, std::vector<std::string>{endpoint});
}

INSTANTIATE_TEST_SUITE_P(update, updater_no_offer, testing::Values(
    no_offer_case{"same_version", "1.4.1", true},
    no_offer_case{"older_version_correctly_signed", "1.4.0", true},
    no_offer_case{"equal_with_more_parts", "1.4.1.0", true},
    no_offer_case{"newer_but_not_for_this_platform", "1.4.2", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct install_failure_case {
    const char* name;
    // Takes the base fixture because the derived one is declared further down. The cases cast to
    // the derived class, which is valid because the test passes itself.
    std::function<void(updater_test&)> arrange;
    std::string error;
};

// The using-declarations make protected members of the base public here, so the lambdas in the
// table, which belong to no class, can reach them.
class updater_install_failure : public updater_test, public testing::WithParamInterface<install_failure_case> {
public:
    using updater_test::new_program;
    using updater_test::publish;
    using updater_test::sign;
    using updater_test::feed;
};

TEST_P(updater_install_failure, keeps_the_old_program_and_leaves_nothing) {
    GetParam().arrange(*this);
    auto u = make();
    const auto record = u.check();
    // The check has to succeed even with a bad signature or a wrong size. These faults come to
    // light only during the install, which is the step under test.
    ASSERT_TRUE(record) << GetParam().name;
    try {
        u.download_and_install(record->rid, {});
        FAIL() << GetParam().name << " was installed";
    } catch (const update_error& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().error) << GetParam().name;
    }
    EXPECT_EQ(read_text(program), "program 1.4.1");
    // No restart may be asked for after a failure, since the old program is still the one in
    // place.
    EXPECT_TRUE(restarted.empty());
    expect_no_leftovers();
}

INSTANTIATE_TEST_SUITE_P(update, updater_install_failure, testing::Values(
    install_failure_case{"one_byte_of_the_package_changed", [](updater_test& t) {
        auto& u = static_cast<updater_install_failure&>(t);
        std::string tampered = u.new_program;
        // Changes a bit and not the length, so the size still agrees with the manifest and the
        // signature is what has to refuse the package.
        tampered[500] ^= 1;
        u.publish("1.4.2", tampered, u.sign(u.new_program, "tessarine-veltrano", "1.4.2"));
    }, "The update's signature does not match the package"},
    install_failure_case{"signed_for_an_older_version", [](updater_test& t) {
        auto& u = static_cast<updater_install_failure&>(t);
        // The manifest claims 1.4.2 while the signed comment says 1.4.0. The manifest itself is
        // not signed, so its version counts only when the signature confirms it.
        u.publish("1.4.2", u.new_program, u.sign(u.new_program, "tessarine-veltrano", "1.4.0"));
    }, "The update's signature names another file or version 'file:tessarine-veltrano\tversion:1.4.0'"},
    install_failure_case{"signed_for_another_file", [](updater_test& t) {
        auto& u = static_cast<updater_install_failure&>(t);
        u.publish("1.4.2", u.new_program, u.sign(u.new_program, "setup.exe", "1.4.2"));
    }, "The update's signature names another file or version 'file:setup.exe\tversion:1.4.2'"},
    install_failure_case{"signed_by_another_key", [](updater_test& t) {
        auto& u = static_cast<updater_install_failure&>(t);
        u.publish("1.4.2", u.new_program, u.sign(u.new_program, "tessarine-veltrano", "1.4.2", "o"));
    }, "The update was signed with another key"},
    install_failure_case{"malformed_signature", [](updater_test& t) {
        auto& u = static_cast<updater_install_failure&>(t);
        // Valid base64 whose content has two lines and no signature, so it passes the decoding and
        // fails on the minisign layout.
        u.publish("1.4.2", u.new_program, base64("untrusted comment: x\nnot a signature\n"));
    }, "The update's signature is not a minisign signature"},
    install_failure_case{"package_larger_than_the_manifest_says", [](updater_test& t) {
        auto& u = static_cast<updater_install_failure&>(t);
        // The manifest says 1000 bytes and the feed holds 100013. The transport's cap refuses the
        // download, so the message is the transport's own.
        u.publish("1.4.2", u.new_program, u.sign(u.new_program, "tessarine-veltrano", "1.4.2"), 1000);
    }, std::string("The response from '") + package_url + "' is larger than allowed"},
    install_failure_case{"package_shorter_than_the_manifest_says", [](updater_test& t) {
        auto& u = static_cast<updater_install_failure&>(t);
        // The opposite lie: 100013 bytes stay under a cap of 200000, so the download succeeds and
        // the comparison of sizes afterwards has to catch it.
        u.publish("1.4.2", u.new_program, u.sign(u.new_program, "tessarine-veltrano", "1.4.2"), 200000);
    }, "The downloaded update is not the size the feed names"},
    install_failure_case{"package_download_fails", [](updater_test& t) {
        // Only the package's URL fails; the manifest is still served, so the check before it finds
        // the update.
        static_cast<updater_install_failure&>(t).feed->errors[package_url] = "Error while downloading file";
    }, "Error while downloading file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(updater_test, a_check_removes_what_an_interrupted_run_left_in_the_cache) {
    fs::create_directories(dir / "cache");
    // Stands for a file left by a run that ended before its own cleanup. Nothing in this process
    // knows of it, so the check has to find it in the cache folder.
    write_text(dir / "cache" / "update-package-0123456789ab", "half a download");
    auto u = make();
    EXPECT_TRUE(u.check());
    expect_no_leftovers();
}

TEST_F(updater_test, a_failed_check_keeps_the_pending_update) {
    auto u = make();
    const auto record = u.check();
    ASSERT_TRUE(record);
    feed->errors[endpoint] = "Failed to GET from '" + std::string(endpoint) + "'";
    // The feed could not be read, which says nothing about the release already offered, so the
    // earlier record must stay valid.
    EXPECT_THROW(u.check(), update_error);
    feed->errors.clear();
    u.download_and_install(record->rid, {});
    EXPECT_EQ(read_text(program), new_program);
}

TEST_F(updater_test, an_empty_check_withdraws_the_pending_update) {
    auto u = make();
    const auto record = u.check();
    ASSERT_TRUE(record);
    // The feed now names the running version, as when a release is taken back. This check succeeds
    // and finds nothing, so unlike a failed one it cancels the earlier offer.
    publish("1.4.1", new_program, sign(new_program, "tessarine-veltrano", "1.4.1"));
    EXPECT_FALSE(u.check());
    try {
        u.download_and_install(record->rid, {});
        FAIL();
    } catch (const update_error& e) {
        EXPECT_EQ(std::string(e.what()), "There is no pending update with the id " + std::to_string(record->rid));
    }
    EXPECT_EQ(read_text(program), "program 1.4.1");
}

TEST_F(updater_test, only_the_latest_record_can_be_installed) {
    auto u = make();
    const auto first = u.check();
    const auto second = u.check();
    ASSERT_TRUE(first && second);
    // The same release gets a new id at each check, so an id stands for one answer of the feed and
    // not for a version.
    EXPECT_NE(first->rid, second->rid);
    EXPECT_THROW(u.download_and_install(first->rid, {}), update_error);
    EXPECT_THROW(u.download_and_install(0, {}), update_error);
    // The refused ids above must not use up or cancel the pending update, which still installs.
    u.download_and_install(second->rid, {});
    EXPECT_EQ(read_text(program), new_program);
}

struct check_failure_case {
    const char* name;
    std::function<void(fake_feed&)> arrange;
    std::string pubkey;   // empty: the build's key
    std::string error;
};

class updater_check_failure : public updater_test, public testing::WithParamInterface<check_failure_case> {};

TEST_P(updater_check_failure, fails_with_its_reason) {
    GetParam().arrange(*feed);
    // Made outside the try block: a bad key setting is to be reported by the check and not by the
    // constructor, where the exception would fail the test.
    auto u = make(GetParam().pubkey);
    try {
        u.check();
        FAIL() << GetParam().name;
    } catch (const update_error& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().error) << GetParam().name;
    }
    expect_no_leftovers();
}

// `manifest_over_the_cap` serves 2 << 20 = 2097152 spaces, so the transport stops it before any
// parsing. In the last case the feed is left in order and only the key setting is bad.
INSTANTIATE_TEST_SUITE_P(update, updater_check_failure, testing::Values(
    check_failure_case{"feed_answers_500", [](fake_feed& f) {
        f.errors[endpoint] = "Failed to GET from '" + std::string(endpoint) + "'"; }, "",
        "Failed to GET from 'https://feed.test/veltrano/latest.json'"},
    check_failure_case{"manifest_not_json", [](fake_feed& f) { f.bodies[endpoint] = "<html>"; }, "",
        "The update manifest is not JSON"},
    check_failure_case{"manifest_over_the_cap", [](fake_feed& f) { f.bodies[endpoint] = std::string(2 << 20, ' '); }, "",
        "The response from 'https://feed.test/veltrano/latest.json' is larger than allowed"},
    check_failure_case{"key_setting_not_base64", [](fake_feed&) {}, "-",
        "The update key is not base64 text"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(updater_test, refuses_to_check_without_a_key_or_an_https_endpoint) {
    settings s;
    s.endpoint = endpoint;
    s.running_version = "1.4.1";
    s.platform = "linux-x86_64";
    s.cache_dir = dir / "cache";
    s.executable = program.string();
    // The restart callback is left empty because neither updater in this test gets as far as an
    // install.
    updater without_key(s, feed, {});
    try {
        without_key.check();
        FAIL();
    } catch (const update_error& e) {
        EXPECT_STREQ(e.what(), "No update key is configured in this build");
    }
    s.pubkey = base64(read_text(keys / "k.pub"));
    s.endpoint = "http://feed.test/veltrano/latest.json";
    updater plain(s, feed, {});
    EXPECT_THROW(plain.check(), update_error);
    // Both refusals come before any request, so an unusable configuration causes no network
    // traffic at all.
    EXPECT_TRUE(feed->fetched.empty());
}

TEST_F(updater_test, a_check_while_an_install_runs_is_refused) {
    auto u = make();
    const auto record = u.check();
    ASSERT_TRUE(record);
    std::string during;
    // Runs inside the outer install's download and calls the same updater again. The inner calls
    // must be refused at once: if they waited for the install to finish, it could never continue.
    // Both exceptions are caught here so that none escapes through the fetch.
    feed->while_fetching_package = [&] {
        try {
            u.check();
        } catch (const update_error& e) {
            during = e.what();
        }
        try {
            u.download_and_install(record->rid, {});
        } catch (const update_error& e) {
            during += std::string(" / ") + e.what();
        }
    };
    u.download_and_install(record->rid, {});
    // Both refusals, joined by " / ", show that the check and the second install were each turned
    // away.
    EXPECT_EQ(during, "An update check or install is already running / An update check or install is already running");
    EXPECT_EQ(read_text(program), new_program);
    // The outer install finishes undisturbed and asks for a single restart, so the refused calls
    // changed nothing.
    EXPECT_EQ(restarted.size(), 1u);
}

}  // namespace
