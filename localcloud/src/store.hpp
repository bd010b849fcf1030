// SQLite-backed storage of documents, accounts, refresh tokens, the outbox and file metadata.
// Every statement uses bound parameters only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <sqlite3.h>

#include "common.hpp"

namespace localcloud {

using sql_value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class statement {
public:
    statement(sqlite3* db, const std::string& sql);
    ~statement();
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    statement& bind(int index, const sql_value& value);
    statement& bind_all(const std::vector<sql_value>& values);
    bool step();  // true while a row is available
    void run();   // steps to completion
    bool is_null(int col) const;
    std::string text(int col) const;
    std::int64_t integer(int col) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

struct user_row {
    std::string uid;
    std::string email;
    std::string password_hash;
    bool admin = false;
    std::int64_t created = 0;
    std::int64_t last_login = 0;
    std::int64_t password_updated = 0;
    std::int64_t failed_count = 0;
    std::int64_t locked_until = 0;
};

struct file_row {
    std::string path;
    std::string blob;  // sha256 hex of the content: the file name under the files folder
    std::int64_t size = 0;
    std::string content_type;
    std::string download_token;
    std::int64_t generation = 0;
    std::int64_t created = 0;
    std::int64_t updated = 0;
};

struct outbox_row {
    std::int64_t id = 0;
    std::string email;
    std::string request_type;
    std::string oob_code;
    std::string link;
    std::int64_t created = 0;
};

// A collection as held in memory for listing: documents by id, as their stored (compact JSON) text,
// which listings read without parsing it whole. A view never changes once made; a write makes a new
// one that shares the unchanged documents.
struct cached_doc {
    std::string raw;
};
struct collection_view {
    std::map<std::string, std::shared_ptr<const cached_doc>> docs;
    std::int64_t version = 0;  // the collection's write count when the view was read
};
using collection_ptr = std::shared_ptr<const collection_view>;

class store {
public:
    explicit store(const std::string& db_path);  // ":memory:" for tests
    ~store();
    store(const store&) = delete;
    store& operator=(const store&) = delete;

    // All access is serialised; callers that need several steps to be atomic hold this lock.
    std::recursive_mutex& mutex() { return m_mutex; }
    sqlite3* handle() { return m_db; }

    // Runs f inside one transaction; rolls back when f throws.
    void transaction(const std::function<void()>& f);

    // Documents: `data` is the stored fields (the document id is not among them).
    std::optional<json> get_doc(const std::string& collection, const std::string& id);
    void put_doc(const std::string& collection, const std::string& id, const json& data);
    // Every document of a collection, read once and then kept up to date by put_doc. Each write
    // counts up its collection's version (kept by triggers, so writes of other processes count
    // too); a commit elsewhere is noticed through SQLite's data_version and drops the views of the
    // collections it changed, and only those. Needs no lock: the view is the caller's to keep, and
    // a file database is read through a connection of its own beside the writer (WAL).
    collection_ptr collection(const std::string& name);
    // Forgets every view (the next listing reads its collection again).
    void drop_views();

    // Users.
    std::optional<user_row> user_by_email(const std::string& email);
    std::optional<user_row> user_by_uid(const std::string& uid);
    void put_user(const user_row& user);

    // Refresh tokens are kept as hashes only.
    void add_refresh_token(const std::string& token, const std::string& uid, std::int64_t now);
    std::optional<std::string> uid_for_refresh_token(const std::string& token);
    void remove_refresh_tokens(const std::string& uid);

    void add_outbox(const outbox_row& row);
    std::vector<outbox_row> outbox();

    std::optional<file_row> file(const std::string& path);
    void put_file(const file_row& row);

private:
    std::int64_t collection_version(sqlite3* db, const std::string& name);
    void forget_changed_views();
    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
    // The reader: a second connection of a file database, for listings (nullptr in memory).
    sqlite3* m_reader = nullptr;
    std::mutex m_reader_mutex;
    std::mutex m_cache_mutex;
    std::map<std::string, collection_ptr> m_cache;
    std::int64_t m_data_version = -1;  // the reader's (or, in memory, the writer's) last seen
};

}  // namespace localcloud
