#include "store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace localcloud {

namespace detail {

const char* const schema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS documents (
    collection TEXT NOT NULL,
    id TEXT NOT NULL,
    data TEXT NOT NULL,
    PRIMARY KEY (collection, id)
) WITHOUT ROWID;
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
)sql";

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

}  // namespace detail

statement::statement(sqlite3* db, const std::string& sql) : m_db(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
        detail::fail(db, "cannot prepare statement");
}

statement::~statement() { sqlite3_finalize(m_stmt); }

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
        rc = sqlite3_bind_text(m_stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) detail::fail(m_db, "cannot bind parameter");
    return *this;
}

statement& statement::bind_all(const std::vector<sql_value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
    return *this;
}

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

bool statement::is_null(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

std::string statement::text(int col) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, col))) : std::string();
}

std::int64_t statement::integer(int col) const { return sqlite3_column_int64(m_stmt, col); }

namespace detail {

// The database holds password hashes, refresh-token hashes and reset codes: only its owner may read
// it. SQLite gives its -wal and -shm files the database file's mode; ones left from before are fixed.
void make_private(const std::string& db_path) {
    if (db_path.empty() || db_path == ":memory:" || db_path.rfind("file:", 0) == 0) return;
    int fd = ::open(db_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open database '" + db_path + "': " + std::strerror(errno));
    int rc = ::fchmod(fd, 0600);
    int saved = errno;
    ::close(fd);
    if (rc != 0) throw std::runtime_error("cannot restrict database '" + db_path + "': " + std::strerror(saved));
    for (const char* suffix : {"-wal", "-shm", "-journal"}) ::chmod((db_path + suffix).c_str(), 0600);
}

}  // namespace detail

store::store(const std::string& db_path) {
    detail::make_private(db_path);
    if (sqlite3_open_v2(db_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string msg = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open database '" + db_path + "': " + msg);
    }
    sqlite3_busy_timeout(m_db, 5000);
    char* err = nullptr;
    if (sqlite3_exec(m_db, detail::schema, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        sqlite3_close(m_db);
        throw std::runtime_error("cannot prepare database '" + db_path + "': " + msg);
    }
}

store::~store() { sqlite3_close(m_db); }

void store::transaction(const std::function<void()>& f) {
    std::lock_guard lock(m_mutex);
    statement(m_db, "BEGIN IMMEDIATE").run();
    try {
        f();
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_cache.clear();  // it may hold writes that were just rolled back
        throw;
    }
    statement(m_db, "COMMIT").run();
}

std::optional<json> store::get_doc(const std::string& collection, const std::string& id) {
    std::lock_guard lock(m_mutex);
    statement st(m_db, "SELECT data FROM documents WHERE collection = ?1 AND id = ?2");
    st.bind(1, collection).bind(2, id);
    if (!st.step()) return std::nullopt;
    return json::parse(st.text(0));
}

void store::put_doc(const std::string& collection, const std::string& id, const json& data) {
    std::lock_guard lock(m_mutex);
    statement st(m_db,
                 "INSERT INTO documents (collection, id, data) VALUES (?1, ?2, ?3) "
                 "ON CONFLICT (collection, id) DO UPDATE SET data = excluded.data");
    std::string raw = data.dump();
    st.bind(1, collection).bind(2, id).bind(3, raw).run();
    if (auto it = m_cache.find(collection); it != m_cache.end()) it->second[id] = cached_doc{data, std::move(raw)};
}

const collection_view& store::collection(const std::string& name) {
    std::lock_guard lock(m_mutex);
    statement version(m_db, "PRAGMA data_version");
    version.step();
    std::int64_t v = version.integer(0);
    if (v != m_data_version) {
        m_cache.clear();
        m_data_version = v;
    }
    auto it = m_cache.find(name);
    if (it != m_cache.end()) return it->second;
    collection_view view;
    statement st(m_db, "SELECT id, data FROM documents WHERE collection = ?1");
    st.bind(1, name);
    while (st.step()) {
        std::string raw = st.text(1);
        view.emplace(st.text(0), cached_doc{json::parse(raw), std::move(raw)});
    }
    return m_cache.emplace(name, std::move(view)).first->second;
}

namespace detail {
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
const char* const user_columns =
    "SELECT uid, email, password_hash, admin, created, last_login, password_updated, failed_count, locked_until "
    "FROM users ";
}  // namespace detail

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

void store::put_user(const user_row& u) {
    std::lock_guard lock(m_mutex);
    statement st(m_db,
                 "INSERT INTO users (uid, email, password_hash, admin, created, last_login, password_updated, "
                 "failed_count, locked_until) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                 "ON CONFLICT (uid) DO UPDATE SET email = excluded.email, password_hash = excluded.password_hash, "
                 "admin = excluded.admin, last_login = excluded.last_login, "
                 "password_updated = excluded.password_updated, failed_count = excluded.failed_count, "
                 "locked_until = excluded.locked_until");
    st.bind_all({u.uid, u.email, u.password_hash, std::int64_t{u.admin ? 1 : 0}, u.created, u.last_login,
                 u.password_updated, u.failed_count, u.locked_until})
        .run();
}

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
    return file_row{st.text(0),    st.text(1),    st.integer(2), st.text(3),
                    st.text(4),    st.integer(5), st.integer(6), st.integer(7)};
}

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
