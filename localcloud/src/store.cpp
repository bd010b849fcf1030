/*
 * Keeps documents, accounts, refresh-token hashes, the outbox and file metadata in one SQLite
 * database, with in-memory views of whole collections on top. Writes and single-row reads use the
 * connection m_db under m_mutex; listings of a file database use m_reader under m_reader_mutex, so
 * they need not wait for a writer. Triggers count the writes of each collection, and put_doc,
 * collection and forget_changed_views compare that count with a view's version to patch, keep or
 * drop it. Locks are taken in the order m_mutex, m_reader_mutex, m_cache_mutex; the last is held
 * just for map work, not while SQL runs.
 */
#include "store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace localcloud {

namespace detail {

// Runs at every open, so each step must work on a filled database: tables are created if absent,
// while triggers are dropped and made anew to carry the current definition. The journal mode comes
// before BEGIN because SQLite cannot switch to WAL inside a transaction. A collection's first
// insert adds a row at 0 and raises it to 1; deletes raise the count too and leave the row, so a
// version does not fall back to 0 when a collection empties.
const char* const schema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS documents (
    collection TEXT NOT NULL,
    id TEXT NOT NULL,
    data TEXT NOT NULL,
    PRIMARY KEY (collection, id)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS collection_versions (
    collection TEXT PRIMARY KEY,
    version INTEGER NOT NULL
) WITHOUT ROWID;
DROP TRIGGER IF EXISTS documents_inserted;
DROP TRIGGER IF EXISTS documents_updated;
DROP TRIGGER IF EXISTS documents_deleted;
CREATE TRIGGER documents_inserted AFTER INSERT ON documents BEGIN
    INSERT INTO collection_versions (collection, version) SELECT NEW.collection, 0
        WHERE NOT EXISTS (SELECT 1 FROM collection_versions WHERE collection = NEW.collection);
    UPDATE collection_versions SET version = version + 1 WHERE collection = NEW.collection;
END;
CREATE TRIGGER documents_updated AFTER UPDATE ON documents BEGIN
    INSERT INTO collection_versions (collection, version) SELECT NEW.collection, 0
        WHERE NOT EXISTS (SELECT 1 FROM collection_versions WHERE collection = NEW.collection);
    UPDATE collection_versions SET version = version + 1 WHERE collection IN (NEW.collection, OLD.collection);
END;
CREATE TRIGGER documents_deleted AFTER DELETE ON documents BEGIN
    UPDATE collection_versions SET version = version + 1 WHERE collection = OLD.collection;
END;
CREATE TABLE IF NOT EXISTS users (
    uid TEXT PRIMARY KEY,
    email TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    admin INTEGER NOT NULL DEFAULT 0,
    created INTEGER NOT NULL,
    last_login INTEGER NOT NULL DEFAULT 0,
    password_updated INTEGER NOT NULL DEFAULT 0,
    failed_count INTEGER NOT NULL DEFAULT 0,
    locked_until INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS refresh_tokens (
    token_hash TEXT PRIMARY KEY,
    uid TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS outbox (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    email TEXT NOT NULL,
    request_type TEXT NOT NULL,
    oob_code TEXT NOT NULL,
    link TEXT NOT NULL,
    created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS files (
    path TEXT PRIMARY KEY,
    blob TEXT NOT NULL,
    size INTEGER NOT NULL,
    content_type TEXT NOT NULL,
    download_token TEXT NOT NULL,
    generation INTEGER NOT NULL,
    created INTEGER NOT NULL,
    updated INTEGER NOT NULL
);
COMMIT;
)sql";

// sqlite3_errmsg describes the latest call on the connection, so call this before using db again.
// Being noreturn, it also lets step() end without a return value.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

}  // namespace detail

// Compiles the first statement in sql; any text after it is ignored. On failure SQLite leaves
// m_stmt null, so nothing leaks although the destructor does not run.
statement::statement(sqlite3* db, const std::string& sql) : m_db(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        detail::fail(db, "cannot prepare statement");
}

// Finalizing also ends a SELECT that was left after its first row, as the single-row lookups below
// do.
statement::~statement() { sqlite3_finalize(m_stmt); }

// Parameters count from 1. Returning *this allows chains such as bind(1, a).bind(2, b).run().
statement& statement::bind(int index, const sql_value& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value))
        rc = sqlite3_bind_null(m_stmt, index);
    else if (auto* i = std::get_if<std::int64_t>(&value))
        rc = sqlite3_bind_int64(m_stmt, index, *i);
    else if (auto* d = std::get_if<double>(&value))
        rc = sqlite3_bind_double(m_stmt, index, *d);
    else {
        const auto& s = std::get<std::string>(value);
        // SQLITE_TRANSIENT makes SQLite copy the text at once, because value is often a temporary
        // that is gone before step() runs.
        rc = sqlite3_bind_text(m_stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) detail::fail(m_db, "cannot bind parameter");
    return *this;
}

// values[0] goes to ?1, values[1] to ?2 and so on, so the list must follow the numbering in the
// SQL.
statement& statement::bind_all(const std::vector<sql_value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
    return *this;
}

// Anything but a row or the end throws, including a lock still held by another connection when the
// busy timeout runs out.
bool statement::step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    detail::fail(m_db, "statement failed");
}

void statement::run() {
    while (step()) {
    }
}

// text() turns NULL into "" and integer() turns it into 0, so this is how to tell them apart. Ask
// before reading the column, since a conversion may change the reported type.
bool statement::is_null(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

std::string statement::text(int col) const {
    // The text is fetched before its length, because sqlite3_column_bytes then reports the size of
    // this UTF-8 form. Copying by length keeps embedded zero bytes, and the copy outlives the next
    // step().
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
}

std::int64_t statement::integer(int col) const { return sqlite3_column_int64(m_stmt, col); }

namespace detail {

// The database holds password hashes, refresh-token hashes and reset codes: only its owner may read
// it. SQLite gives its -wal and -shm files the database file's mode; ones left from before are fixed.
void make_private(const std::string& db_path) {
    // The same test decides in_memory in the constructor; keep the two alike.
    if (db_path.empty() || db_path == ":memory:" || db_path.rfind("file:", 0) == 0) return;
    // Creating the file here, before SQLite does, gives it mode 0600 from its first moment. SQLite
    // takes an empty file as a new database.
    int fd = ::open(db_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open database '" + db_path + "': " + std::strerror(errno));
    // The mode given to open() counts only when the file is created; this one corrects a file that
    // already existed.
    int rc = ::fchmod(fd, 0600);
    // close() may overwrite errno, so the reason is kept for the message.
    int saved = errno;
    ::close(fd);
    if (rc != 0) throw std::runtime_error("cannot restrict database '" + db_path + "': " + std::strerror(saved));
    // The results are ignored because these side files are often absent.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) ::chmod((db_path + suffix).c_str(), 0600);
}

}  // namespace detail

// Opens the writer, prepares the schema, then opens the reader, which needs the tables to be
// there. A constructor that throws gets no destructor call, so each failure closes m_db itself.
store::store(const std::string& db_path) {
    detail::make_private(db_path);
    if (sqlite3_open_v2(db_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails; it carries the message
        // and must still be closed.
        std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open database '" + db_path + "': " + msg);
    }
    // Set before the schema runs, since its BEGIN IMMEDIATE may have to wait for another process,
    // here up to five seconds.
    sqlite3_busy_timeout(m_db, 5000);
    char* err = nullptr;
    if (sqlite3_exec(m_db, detail::schema, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        // A failure after BEGIN IMMEDIATE leaves the transaction open. If it failed earlier there
        // is nothing to roll back, and that error is ignored.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        throw std::runtime_error("cannot prepare database '" + db_path + "': " + msg);
    }
    // A second connection to ":memory:" would get an empty database of its own, so there the
    // writer also serves the listings. The same fallback applies when the reader cannot be opened.
    bool in_memory = db_path.empty() || db_path == ":memory:" || db_path.rfind("file:", 0) == 0;
    if (!in_memory && sqlite3_open_v2(db_path.c_str(), &m_reader, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                                      nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(m_reader, 5000);
    } else if (m_reader) {
        sqlite3_close(m_reader);
        m_reader = nullptr;
    }
}

store::~store() {
    sqlite3_close(m_reader);
    sqlite3_close(m_db);
}

// The mutex is recursive, so f may call the other methods here on the same thread while other
// threads wait until the end. It does not nest: a second BEGIN on the connection throws.
void store::transaction(const std::function<void()>& f) {
    std::lock_guard lock(m_mutex);
    statement(m_db, "BEGIN IMMEDIATE").run();
    try {
        f();
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        // In memory, a listing made inside f may have cached uncommitted rows. Say the version was
        // 4 and f raised it to 5: after the rollback the next write makes a different 5, and the
        // stale view would pass as current.
        drop_views();
        throw;
    }
    statement(m_db, "COMMIT").run();
}

// Reads through the writer, so inside transaction() it sees that transaction's own writes, which
// collection() on a file database does not.
std::optional<json> store::get_doc(const std::string& collection, const std::string& id) {
    std::lock_guard lock(m_mutex);
    statement st(m_db, "SELECT data FROM documents WHERE collection = ?1 AND id = ?2");
    st.bind(1, collection).bind(2, id);
    if (!st.step()) return std::nullopt;
    return json::parse(st.text(0));
}

// A collection that was never written has no row and counts as version 0. The caller holds the
// lock that belongs to db.
std::int64_t store::collection_version(sqlite3* db, const std::string& name) {
    statement st(db, "SELECT version FROM collection_versions WHERE collection = ?1");
    st.bind(1, name);
    return st.step() ? st.integer(0) : 0;
}

// The upsert fires either the insert or the update trigger, so one call raises the version by
// exactly 1. The patching below relies on that.
void store::put_doc(const std::string& collection, const std::string& id, const json& data) {
    std::lock_guard lock(m_mutex);
    std::string raw = data.dump();
    auto write = [&] {
        statement(m_db,
                  "INSERT INTO documents (collection, id, data) VALUES (?1, ?2, ?3) "
                  "ON CONFLICT (collection, id) DO UPDATE SET data = excluded.data")
            .bind(1, collection)
            .bind(2, id)
            .bind(3, raw)
            .run();
    };
    // Autocommit is off while a transaction is open on this connection. The new version is not
    // final yet, so the view is dropped instead of patched.
    if (!sqlite3_get_autocommit(m_db)) {
        // Inside a caller's transaction: listings keep reading what is committed until it commits.
        write();
        std::lock_guard cache_lock(m_cache_mutex);
        m_cache.erase(collection);
        return;
    }
    // The write and the version it leads to, read together: when the view held is the one just
    // before, the new view is that one with this document; else it is read again later.
    statement(m_db, "BEGIN IMMEDIATE").run();
    std::int64_t version;
    try {
        write();
        // Read before COMMIT, while the write lock still keeps other processes from raising the
        // count again.
        version = collection_version(m_db, collection);
        statement(m_db, "COMMIT").run();
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    std::lock_guard cache_lock(m_cache_mutex);
    auto it = m_cache.find(collection);
    if (it == m_cache.end()) return;
    // With a view at 7 and a write that leads to 8, 7 equals 8 - 1 and the view is patched. If
    // another process wrote in between, the write leads to 9 and the view at 7 lacks a change. A
    // view that a listing already read at 8 is dropped too, which costs just another read.
    if (it->second->version != version - 1) {
        m_cache.erase(it);
        return;
    }
    // Callers read the old view without a lock, so it must not be altered; the patch goes into a
    // new one.
    auto next = std::make_shared<collection_view>();
    next->docs = it->second->docs;  // shares every unchanged document
    next->docs[id] = std::make_shared<const cached_doc>(cached_doc{std::move(raw)});
    next->version = version;
    it->second = std::move(next);
}

void store::drop_views() {
    std::lock_guard cache_lock(m_cache_mutex);
    m_cache.clear();
}

// Called with the reader (or, in memory, the writer) held: drops the views of collections whose
// version moved since they were read.
void store::forget_changed_views() {
    // data_version values compare only within one connection, so this must stay the connection
    // that m_data_version came from. The lock the caller holds guards m_data_version as well.
    sqlite3* db = m_reader ? m_reader : m_db;
    statement version(db, "PRAGMA data_version");
    version.step();
    std::int64_t v = version.integer(0);
    // Nothing was committed by another connection, so the table need not be read. SQLite does not
    // move this value for the connection's own commits, which is why put_doc looks after the cache
    // itself.
    if (v == m_data_version) return;
    m_data_version = v;
    std::map<std::string, std::int64_t> versions;
    statement st(db, "SELECT collection, version FROM collection_versions");
    while (st.step()) versions[st.text(0)] = st.integer(1);
    std::lock_guard cache_lock(m_cache_mutex);
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        auto found = versions.find(it->first);
        std::int64_t now = found == versions.end() ? 0 : found->second;
        // A view at 5 stays while the table says 5 and goes when it says 6. One that put_doc
        // patched past the versions read above goes as well and is simply read again.
        it = now != it->second->version ? m_cache.erase(it) : std::next(it);
    }
}

collection_ptr store::collection(const std::string& name) {
    std::vector<std::pair<std::string, std::string>> rows;
    std::int64_t version = 0;
    {
        // A file database is read through the reader, beside the writer; in memory there is only
        // the writer's connection.
        std::unique_lock<std::mutex> reader_lock(m_reader_mutex, std::defer_lock);
        std::unique_lock<std::recursive_mutex> writer_lock(m_mutex, std::defer_lock);
        // Just one of the two locks is taken. With a reader, a long transaction on the writer does
        // not hold up listings.
        if (m_reader) reader_lock.lock();
        else writer_lock.lock();
        sqlite3* db = m_reader ? m_reader : m_db;
        forget_changed_views();
        {
            std::lock_guard cache_lock(m_cache_mutex);
            if (auto it = m_cache.find(name); it != m_cache.end()) return it->second;
        }
        // In memory the caller may already be inside transaction(), where another BEGIN would
        // fail; the read then joins that transaction and leaves ending it to the caller.
        bool own_transaction = sqlite3_get_autocommit(db) != 0;
        if (own_transaction) statement(db, "BEGIN").run();  // the version and the rows of one snapshot
        try {
            version = collection_version(db, name);
            // SQLite orders ids by bytes, as std::map does with strings, so each row below belongs
            // at the end of the map and the hint spares a search.
            statement st(db, "SELECT id, data FROM documents WHERE collection = ?1 ORDER BY id");
            st.bind(1, name);
            while (st.step()) rows.emplace_back(st.text(0), st.text(1));
            if (own_transaction) statement(db, "COMMIT").run();
        } catch (...) {
            if (own_transaction) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    // Built after the connection's lock is released, so that other listings can read meanwhile.
    auto view = std::make_shared<collection_view>();
    view->version = version;
    for (auto& [id, raw] : rows)
        view->docs.emplace_hint(view->docs.end(), std::move(id), std::make_shared<const cached_doc>(cached_doc{std::move(raw)}));
    std::lock_guard cache_lock(m_cache_mutex);
    // A new slot is null. If this call read version 5 while another stored 6, the 6 stays and is
    // returned here too. The returned pointer is copied before cache_lock is released.
    auto& slot = m_cache[name];
    if (!slot || slot->version < version) slot = view;  // a newer view made meanwhile stays
    return slot;
}

namespace detail {
// Reads by position: the numbers must follow the column order of user_columns.
user_row read_user(const statement& st) {
    user_row u;
    u.uid = st.text(0);
    u.email = st.text(1);
    u.password_hash = st.text(2);
    u.admin = st.integer(3) != 0;
    u.created = st.integer(4);
    u.last_login = st.integer(5);
    u.password_updated = st.integer(6);
    u.failed_count = st.integer(7);
    u.locked_until = st.integer(8);
    return u;
}
// Ends in a space so that the callers can append their WHERE clause.
const char* const user_columns =
    "SELECT uid, email, password_hash, admin, created, last_login, password_updated, failed_count, locked_until "
    "FROM users ";
}  // namespace detail

// The comparison is exact, letter case included, so pass the address in the form it was stored.
std::optional<user_row> store::user_by_email(const std::string& email) {
    std::lock_guard lock(m_mutex);
    statement st(m_db, std::string(detail::user_columns) + "WHERE email = ?1");
    st.bind(1, email);
    if (!st.step()) return std::nullopt;
    return detail::read_user(st);
}

std::optional<user_row> store::user_by_uid(const std::string& uid) {
    std::lock_guard lock(m_mutex);
    statement st(m_db, std::string(detail::user_columns) + "WHERE uid = ?1");
    st.bind(1, uid);
    if (!st.step()) return std::nullopt;
    return detail::read_user(st);
}

// Inserts or replaces by uid, leaving created as first stored. An e-mail already held by another
// uid breaks the UNIQUE rule, which ON CONFLICT (uid) does not cover, so the call throws.
void store::put_user(const user_row& u) {
    std::lock_guard lock(m_mutex);
    statement st(m_db,
                 "INSERT INTO users (uid, email, password_hash, admin, created, last_login, password_updated, "
                 "failed_count, locked_until) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                 "ON CONFLICT (uid) DO UPDATE SET email = excluded.email, password_hash = excluded.password_hash, "
                 "admin = excluded.admin, last_login = excluded.last_login, "
                 "password_updated = excluded.password_updated, failed_count = excluded.failed_count, "
                 "locked_until = excluded.locked_until");
    // sql_value has no bool, so admin is bound as 1 or 0.
    st.bind_all({u.uid, u.email, u.password_hash, std::int64_t{u.admin ? 1 : 0}, u.created, u.last_login,
                 u.password_updated, u.failed_count, u.locked_until})
        .run();
}

// The plain token cannot be read back later. Adding the same token twice violates the primary key
// and throws.
void store::add_refresh_token(const std::string& token, const std::string& uid, std::int64_t now) {
    std::lock_guard lock(m_mutex);
    statement(m_db, "INSERT INTO refresh_tokens (token_hash, uid, created) VALUES (?1, ?2, ?3)")
        .bind_all({sha256_hex(token), uid, now})
        .run();
}

std::optional<std::string> store::uid_for_refresh_token(const std::string& token) {
    std::lock_guard lock(m_mutex);
    statement st(m_db, "SELECT uid FROM refresh_tokens WHERE token_hash = ?1");
    st.bind(1, sha256_hex(token));
    if (!st.step()) return std::nullopt;
    return st.text(0);
}

void store::remove_refresh_tokens(const std::string& uid) {
    std::lock_guard lock(m_mutex);
    statement(m_db, "DELETE FROM refresh_tokens WHERE uid = ?1").bind(1, uid).run();
}

// r.id is not used: SQLite assigns the id, and outbox() sorts by it to list messages in the order
// they were added.
void store::add_outbox(const outbox_row& r) {
    std::lock_guard lock(m_mutex);
    statement(m_db,
              "INSERT INTO outbox (email, request_type, oob_code, link, created) VALUES (?1, ?2, ?3, ?4, ?5)")
        .bind_all({r.email, r.request_type, r.oob_code, r.link, r.created})
        .run();
}

std::vector<outbox_row> store::outbox() {
    std::lock_guard lock(m_mutex);
    statement st(m_db, "SELECT id, email, request_type, oob_code, link, created FROM outbox ORDER BY id");
    std::vector<outbox_row> rows;
    while (st.step())
        rows.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4), st.integer(5)});
    return rows;
}

std::optional<file_row> store::file(const std::string& path) {
    std::lock_guard lock(m_mutex);
    statement st(m_db,
                 "SELECT path, blob, size, content_type, download_token, generation, created, updated "
                 "FROM files WHERE path = ?1");
    st.bind(1, path);
    if (!st.step()) return std::nullopt;
    // Filled by position, so the SELECT list must match the field order of file_row.
    return file_row{st.text(0),    st.text(1),    st.integer(2), st.text(3),
                    st.text(4),    st.integer(5), st.integer(6), st.integer(7)};
}

// Replacing a path keeps its first created time; f.created counts only for a new path.
void store::put_file(const file_row& f) {
    std::lock_guard lock(m_mutex);
    statement(m_db,
              "INSERT INTO files (path, blob, size, content_type, download_token, generation, created, updated) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (path) DO UPDATE SET blob = excluded.blob, "
              "size = excluded.size, content_type = excluded.content_type, "
              "download_token = excluded.download_token, generation = excluded.generation, "
              "updated = excluded.updated")
        .bind_all({f.path, f.blob, f.size, f.content_type, f.download_token, f.generation, f.created, f.updated})
        .run();
}

}  // namespace localcloud
