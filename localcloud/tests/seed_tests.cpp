/*
 * Writes a small seed folder to a temporary directory, imports it into a fresh in-memory service
 * and compares the database and the output folders with what was written. The fixture holds one
 * service and one folder, so a test that imports twice works on the same database and sees what
 * the second run adds or changes. The failure tests put one wrong file into an otherwise valid
 * folder and then check that the import left nothing behind. The clock is the fixture's own and
 * moves only when a test advances it, so time stamps can be compared exactly.
 */
#include "seed.hpp"
#include "support.hpp"

using namespace localcloud;
using namespace localcloud::testing;

namespace {

struct seeding : ::testing::Test {
    fixture f;
    temp_dir seed;
    // These names are the passwordEnv values in users.json. The process environment is not
    // consulted, so the tests don't depend on the machine they run on.
    std::map<std::string, std::string> env_values = {{"OP_PASS", "operator-pass"}, {"ADMIN_PASS", "admin-pass-1"}};
    // An unknown name gives an empty string, which the import has to treat as a password that is
    // not set. The count() check keeps operator[] from adding an empty entry for that name.
    env_lookup env = [this](const std::string& k) { return env_values.count(k) ? env_values[k] : std::string(); };

    void SetUp() override {
        // This document has no stamps, so the import has to fill them in. Its only user is op-1,
        // the uid that users.json gives to the operator account.
        seed.write("documents/Workspace/ws-demo.json", R"({"title": "Demo", "userIds": ["op-1"]})");
        // Here all four stamps are given, so the import has to keep them. The value 1 cannot be
        // mistaken for the fake clock, which starts at 1'700'000'000'000.
        seed.write("documents/facilities/fac-1.json",
                   R"({"title": "Lobby", "workspaceId": "ws-demo", "created": 1, "createdBy": "a", "updated": 2, "updatedBy": "a"})");
        seed.write("documents/globalConfiguration/desktop.json", R"({"minAppVersion": "1.0.0"})");
        seed.write("media/logo.png", "PNGDATA");
        seed.write("files.json", R"([{"path": "Workspaces/ws-demo/media/images/logo", "source": "media/logo.png", "contentType": "image/png"}])");
        // The second account has no uid, so the tests find it by its e-mail address.
        seed.write("users.json", R"([{"email": "op@example.test", "passwordEnv": "OP_PASS", "uid": "op-1"},
                                      {"email": "admin@example.test", "passwordEnv": "ADMIN_PASS", "admin": true}])");
        seed.write("static/tool/index.html", "<p>tool</p>");
    }
    // Repeated calls go to the same database and folder, so a second call tests a repeated import
    // and not a new one.
    seed_summary run() { return seed_folder(f.ctx, seed.path.string(), env); }
    std::size_t count_docs() {
        statement st(f.db.handle(), "SELECT COUNT(*) FROM documents");
        st.step();
        return static_cast<std::size_t>(st.integer(0));
    }
};

TEST_F(seeding, imports_documents_files_accounts_and_static_pages) {
    auto s = run();
    // The three documents are ws-demo, fac-1 and desktop. The media file, the accounts and the
    // static page are not part of this count.
    EXPECT_EQ(s.documents, 3u);
    EXPECT_EQ(s.changed, 3u);
    auto fac = *f.db.get_doc("facilities", "fac-1");
    EXPECT_EQ(fac["created"], 1);  // explicit stamps are kept
    auto ws = *f.db.get_doc("Workspace", "ws-demo");
    EXPECT_EQ(ws["createdBy"], "localcloud-seed");  // missing stamps are filled in
    EXPECT_EQ(ws["created"], f.now->load());
    auto file = f.db.file("Workspaces/ws-demo/media/images/logo");
    ASSERT_TRUE(file);
    // The source file holds the seven bytes of PNGDATA.
    EXPECT_EQ(file->size, 7);
    EXPECT_EQ(file->content_type, "image/png");
    // The stored row holds only a blob name relative to files_dir, so the full path has to be
    // joined before looking on disk.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(f.ctx.options.files_dir) / file->blob));
    auto op = f.db.user_by_email("op@example.test");
    ASSERT_TRUE(op);
    EXPECT_EQ(op->uid, "op-1");
    EXPECT_FALSE(op->admin);
    EXPECT_TRUE(f.db.user_by_email("admin@example.test")->admin);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(f.ctx.options.static_dir) / "tool/index.html"));
}

TEST_F(seeding, a_second_run_changes_nothing) {
    run();
    // The document, file row and password hash are copied after the first run and serve as the
    // reference for the second.
    auto ws = *f.db.get_doc("Workspace", "ws-demo");
    auto file = *f.db.file("Workspaces/ws-demo/media/images/logo");
    auto hash = f.db.user_by_uid("op-1")->password_hash;
    // The clock moves on by a minute first. With a standing clock, a document written again would
    // get the same stamp and the rewrite would go unseen.
    f.advance_ms(60'000);
    auto s = run();
    EXPECT_EQ(s.changed, 0u);
    // The whole document is compared, stamps included, so a changed `updated` alone would fail
    // here.
    EXPECT_EQ(*f.db.get_doc("Workspace", "ws-demo"), ws);
    EXPECT_EQ(f.db.file("Workspaces/ws-demo/media/images/logo")->download_token, file.download_token);
    EXPECT_EQ(f.db.file("Workspaces/ws-demo/media/images/logo")->generation, file.generation);
    EXPECT_EQ(f.db.user_by_uid("op-1")->password_hash, hash);
    // A changed document is written again with a new `updated` stamp but its creation kept.
    seed.write("documents/Workspace/ws-demo.json", R"({"title": "Demo 2", "userIds": ["op-1"]})");
    EXPECT_EQ(run().changed, 1u);
    auto next = *f.db.get_doc("Workspace", "ws-demo");
    EXPECT_EQ(next["title"], "Demo 2");
    EXPECT_EQ(next["created"], ws["created"]);
    // The clock now reads 1'700'000'060'000, while `created` still holds 1'700'000'000'000 from
    // the first run.
    EXPECT_EQ(next["updated"], f.now->load());
}

// One wrong input: the file to write into the copied seed, its content, and a part of the message
// the error must contain.
struct broken_case {
    const char* name;
    const char* file;
    std::string content;
    const char* message_part;
};

TEST_F(seeding, a_broken_seed_is_reported_with_its_file_and_nothing_is_imported) {
    // Where a message names a position, the number is the line in the file. The malformed document
    // has its stray comma on the third line, hence "t1.json:3: ".
    const broken_case cases[] = {
        {"malformed document", "documents/templates/t1.json", "{\n  \"title\": \"T\",\n  \"x\": ,\n}", "t1.json:3: "},
        {"number out of range", "documents/templates/t3.json", "{\"n\": 1e999}", "t3.json: number overflow"},
        {"document not an object", "documents/templates/t2.json", "[1, 2]", "t2.json:1: a document must be a JSON object"},
        {"source outside the folder", "files.json",
         R"([{"path": "Workspaces/w/x", "source": "../../etc/passwd", "contentType": "text/plain"}])", "invalid source path"},
        {"store path trick", "files.json", R"([{"path": "Workspaces/../x", "source": "media/logo.png", "contentType": "image/png"}])",
         "invalid store path"},
        {"missing source", "files.json", R"([{"path": "Workspaces/w/x", "source": "media/none.png", "contentType": "image/png"}])",
         "missing source file"},
        {"unset password setting", "users.json", R"([{"email": "x@example.test", "passwordEnv": "NOT_SET"}])",
         "the password setting NOT_SET of x@example.test is not set"},
        {"document id trick", "documents/templates/..json", "{}", "invalid document id"},
        {"document nested 100 000 levels", "documents/templates/t4.json",
         "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "t4.json: nested deeper than 64 levels"},
        {"document over 1 MiB", "documents/templates/t5.json", "{\"x\":\"" + std::string(1100 * 1024, 'z') + "\"}",
         "t5.json: the document is larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        // Each case gets its own database and folder, so the zero counts below can't be affected
        // by an earlier case.
        fixture fresh;
        temp_dir s2;
        std::filesystem::copy(seed.path, s2.path, std::filesystem::copy_options::recursive |
                                                      std::filesystem::copy_options::overwrite_existing);
        // A case for files.json or users.json replaces the valid list, while a document case adds
        // a file beside the valid documents. Either way the folder still holds valid content that
        // must not be imported.
        s2.write(c.file, c.content);
        try {
            seed_folder(fresh.ctx, s2.path.string(), env);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const seed_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << c.name << ": " << e.what();
        }
        statement st(fresh.db.handle(), "SELECT (SELECT COUNT(*) FROM documents) + (SELECT COUNT(*) FROM users) + "
                                        "(SELECT COUNT(*) FROM files)");
        st.step();
        EXPECT_EQ(st.integer(0), 0) << c.name;
        // The fixture creates files_dir but not static_dir, so a missing static folder shows that
        // no page was copied.
        EXPECT_FALSE(std::filesystem::exists(fresh.ctx.options.static_dir)) << c.name;
    }
}

TEST_F(seeding, a_failure_late_in_the_transaction_rolls_everything_back) {
    run();
    // The first run succeeded, so the failing run starts from a filled database and must leave
    // exactly these rows.
    std::size_t before = count_docs();
    seed.write("documents/templates/new.json", R"({"title": "New"})");
    // The account id op-1 is already taken by another e-mail: this fails after the documents are written.
    seed.write("users.json", R"([{"email": "other@example.test", "passwordEnv": "OP_PASS", "uid": "op-1"}])");
    EXPECT_THROW(run(), seed_error);
    EXPECT_EQ(count_docs(), before);
    // The new document was valid by itself, so its absence comes from the rollback and not from a
    // check on the document.
    EXPECT_FALSE(f.db.get_doc("templates", "new"));
    EXPECT_FALSE(f.db.user_by_email("other@example.test"));
}

TEST(line_numbers, line_of_counts_from_one) {
    EXPECT_EQ(line_of("abc", 0), 1u);
    EXPECT_EQ(line_of("a\nb\nc", 2), 2u);
    EXPECT_EQ(line_of("a\nb\nc", 4), 3u);
    EXPECT_EQ(line_of("a\n", 99), 2u);
}

}  // namespace
