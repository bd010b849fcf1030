/*
 * Loads a seed folder in steps whose order matters. Documents, the file list and the accounts are
 * first read into plain structs and checked, and a problem there throws before the store or the
 * disk is touched. Then file contents are written under their hash and the static pages are copied
 * to a folder beside the live one. One transaction writes the rows, and after it the static folder
 * is swapped and the changed documents are published to listeners. Documents and files that equal
 * the stored ones are left alone, so the same folder can be imported again and again.
 */
#include "seed.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace localcloud {

namespace fs = std::filesystem;

namespace detail {

const char* const seed_author = "localcloud-seed";
// Fields that the import fills in when a document leaves them out. They are ignored in the
// comparison with the stored document unless the seed gives all four.
constexpr std::array<const char*, 4> seed_stamps = {"created", "createdBy", "updated", "updatedBy"};

// Binary mode keeps the bytes as they are, which the hash and the size of stored files rely on.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw seed_error(p.string() + ": cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Depth is tested on the raw text before the parser runs. Both kinds of library error are turned
// into a seed_error that names the file, and syntax errors also get the line.
json parse_seed_json(const fs::path& p) {
    std::string text = read_file(p);
    if (nested_deeper_than(text, max_json_depth))
        throw seed_error(p.string() + ": nested deeper than " + std::to_string(max_json_depth) + " levels");
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        auto pos = what.find("parse error");
        std::string reason = pos == std::string::npos ? what : what.substr(pos);
        // `e.byte` counts from 1, while line_of takes an offset from 0. A value of 0 stays 0, as
        // subtracting 1 from it would wrap round to a huge number.
        throw seed_error(p.string() + ":" + std::to_string(line_of(text, e.byte == 0 ? 0 : e.byte - 1)) + ": " +
                         reason);
    } catch (const json::exception& e) {  // a number out of range, for one
        std::string what = e.what();
        auto pos = what.find("] ");
        throw seed_error(p.string() + ": " + (pos == std::string::npos ? what : what.substr(pos + 2)));
    }
}

// Takes its own copy, so the caller's document keeps its stamps.
json without_stamps(json doc) {
    for (const char* f : seed_stamps) doc.erase(f);
    return doc;
}

struct doc_item {
    std::string collection, id;
    json data;
};
// `blob` and `size` stay empty while the list is checked; they are filled in when the source is
// read and hashed.
struct file_item {
    std::string path, content_type, blob;
    fs::path source;
    std::int64_t size = 0;
};
// An empty `uid` leaves the account id to upsert_user, which keeps the stored one or draws a new
// one.
struct user_item {
    std::string email, password, uid;
    bool admin = false;
};

// The caller appends the result to the seed folder. An absolute path would replace that folder in
// the `/` operator, and ".." segments would lead out of it, so both are refused by
// is_valid_object_name.
bool is_safe_relative(const std::string& rel) {
    return is_valid_object_name(rel) && rel.find('\\') == std::string::npos;
}

// The blob's name is the hash of its bytes, so a file of that name and the same size is taken as
// already stored.
void write_blob(const std::string& files_dir, const std::string& blob, const std::string& bytes) {
    fs::path target = fs::path(files_dir) / blob;
    if (fs::exists(target) && fs::file_size(target) == bytes.size()) return;
    // Writing to a temporary name and renaming it means that a reader sees either no blob or the
    // whole one. The process id keeps two imports running at once from writing to the same
    // temporary file.
    fs::path tmp = fs::path(files_dir) / (blob + ".tmp-" + std::to_string(::getpid()));
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may fail only when they are written out, so the flush has to come before
        // the stream is tested.
        out.flush();
        if (!out) throw seed_error("cannot write stored file '" + target.string() + "'");
    }
    fs::rename(tmp, target);
}

}  // namespace detail

std::size_t line_of(const std::string& text, std::size_t byte) {
    byte = std::min(byte, text.size());
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(byte), '\n'));
}

seed_summary seed_folder(service_context& ctx, const std::string& dir_in, const env_lookup& env) {
    fs::path dir(dir_in);
    if (!fs::is_directory(dir)) throw seed_error(dir_in + ": not a folder");

    // 1. Read and check everything before anything is written.
    std::vector<detail::doc_item> docs;
    fs::path docs_dir = dir / "documents";
    if (fs::is_directory(docs_dir)) {
        std::vector<fs::path> entries;
        for (const auto& c : fs::directory_iterator(docs_dir)) entries.push_back(c.path());
        // A directory listing comes in no fixed order. Sorting makes the first reported problem
        // and the order of writes the same on each run.
        std::sort(entries.begin(), entries.end());
        for (const auto& cpath : entries) {
            if (!fs::is_directory(cpath)) throw seed_error(cpath.string() + ": expected a collection folder");
            std::string collection = cpath.filename().string();
            // Names with a leading dot are refused here, though is_valid_doc_segment alone would
            // let ".x" pass.
            if (!is_valid_doc_segment(collection) || collection[0] == '.')
                throw seed_error(cpath.string() + ": invalid collection name");
            std::vector<fs::path> files;
            for (const auto& f : fs::directory_iterator(cpath)) files.push_back(f.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) {
                if (f.extension() != ".json" || !fs::is_regular_file(f))
                    throw seed_error(f.string() + ": expected a .json document file");
                std::string id = f.stem().string();
                if (!is_valid_doc_segment(id) || id[0] == '.') throw seed_error(f.string() + ": invalid document id");
                json data = detail::parse_seed_json(f);
                if (!data.is_object()) throw seed_error(f.string() + ":1: a document must be a JSON object");
                if (to_json_text(data).size() > max_document_bytes)
                    throw seed_error(f.string() + ": the document is larger than 1 MiB");
                docs.push_back({collection, id, std::move(data)});
            }
        }
    }

    std::vector<detail::file_item> files;
    fs::path files_json = dir / "files.json";
    if (fs::exists(files_json)) {
        json list = detail::parse_seed_json(files_json);
        if (!list.is_array()) throw seed_error(files_json.string() + ":1: expected a list of files");
        // With the same store path listed twice, the later entry would replace the row of the
        // earlier one in the transaction.
        std::set<std::string> seen;
        for (const auto& e : list) {
            // The order of these tests matters: `e` is const, and reading a missing key of a const
            // object with [] is undefined, so contains() comes first.
            if (!e.is_object() || !e.contains("path") || !e["path"].is_string() || !e.contains("source") ||
                !e["source"].is_string() || !e.contains("contentType") || !e["contentType"].is_string() ||
                e["contentType"].get<std::string>().empty())
                throw seed_error(files_json.string() + ": each file needs path, source and contentType");
            detail::file_item item;
            item.path = e["path"].get<std::string>();
            item.content_type = e["contentType"].get<std::string>();
            std::string source = e["source"].get<std::string>();
            if (!is_valid_object_name(item.path))
                throw seed_error(files_json.string() + ": invalid store path '" + item.path + "'");
            if (!detail::is_safe_relative(source))
                throw seed_error(files_json.string() + ": invalid source path '" + source + "'");
            if (!seen.insert(item.path).second)
                throw seed_error(files_json.string() + ": store path '" + item.path + "' is listed twice");
            item.source = dir / source;
            if (!fs::is_regular_file(item.source)) throw seed_error(item.source.string() + ": missing source file");
            files.push_back(std::move(item));
        }
    }

    std::vector<detail::user_item> users;
    fs::path users_json = dir / "users.json";
    if (fs::exists(users_json)) {
        json list = detail::parse_seed_json(users_json);
        if (!list.is_array()) throw seed_error(users_json.string() + ":1: expected a list of accounts");
        for (const auto& e : list) {
            if (!e.is_object() || !e.contains("email") || !e["email"].is_string() || !e.contains("passwordEnv") ||
                !e["passwordEnv"].is_string())
                throw seed_error(users_json.string() + ": each account needs email and passwordEnv");
            detail::user_item u;
            u.email = e["email"].get<std::string>();
            u.admin = e.value("admin", false);
            u.uid = e.value("uid", "");
            std::string var = e["passwordEnv"].get<std::string>();
            // The list holds only the name of a setting, and the password comes from the lookup.
            // An empty result counts as not set.
            u.password = env(var);
            if (u.password.empty())
                throw seed_error(users_json.string() + ": the password setting " + var + " of " + u.email +
                                 " is not set");
            // upsert_user makes the same checks on address and length, but it runs inside the
            // transaction. Making them here stops a bad account before anything is written.
            if (!is_valid_email(normalise_email(u.email)))
                throw seed_error(users_json.string() + ": invalid e-mail address '" + u.email + "'");
            if (u.password.size() < 6)
                throw seed_error(users_json.string() + ": the password of " + u.email + " is shorter than 6 characters");
            users.push_back(std::move(u));
        }
    }

    // 2. File contents go in under their hash first; until the database names them they are unused.
    std::error_code ec;
    fs::create_directories(ctx.options.files_dir, ec);
    for (auto& f : files) {
        std::string bytes = detail::read_file(f.source);
        // Files with equal contents get the same name and so share one blob.
        f.blob = sha256_hex(bytes);
        f.size = static_cast<std::int64_t>(bytes.size());
        detail::write_blob(ctx.options.files_dir, f.blob, bytes);
    }

    // Static pages are staged beside the live folder and swapped in after the commit.
    fs::path static_src = dir / "static";
    fs::path static_live = ctx.options.static_dir;
    fs::path static_new = static_live.string() + ".new";
    bool has_static = fs::is_directory(static_src);
    if (has_static) {
        // A staging folder left by an interrupted import has to go first, because the copy does
        // not overwrite and would fail on files that exist.
        fs::remove_all(static_new, ec);
        fs::create_directories(static_new.parent_path(), ec);
        fs::copy(static_src, static_new, fs::copy_options::recursive, ec);
        if (ec) throw seed_error(static_src.string() + ": cannot be copied: " + ec.message());
    }

    // 3. One transaction for documents, files and accounts.
    seed_summary summary;
    // Points into `docs`, which must not grow or be moved from here on.
    std::vector<const detail::doc_item*> changed;
    std::int64_t now = ctx.now_ms();
    // Held until the function returns, over the commit, the folder swap and the publishing.
    // upsert_user locks the same mutex again on this thread, so it has to be a recursive one.
    std::lock_guard lock(ctx.db.mutex());
    try {
        ctx.db.transaction([&] {
            for (auto& d : docs) {
                auto stored = ctx.db.get_doc(d.collection, d.id);
                // With all four stamps in the seed the whole documents are compared. Otherwise the
                // stamps are left out on both sides; if not, a stored `updated` that the seed does
                // not have would make each import a change.
                bool complete = std::all_of(detail::seed_stamps.begin(), detail::seed_stamps.end(),
                                            [&](const char* f) { return d.data.contains(f); });
                if (stored && (complete ? *stored == d.data
                                        : detail::without_stamps(*stored) == detail::without_stamps(d.data)))
                    continue;
                json next = d.data;
                // A changed document keeps its stored creation stamps, while `updated` and
                // `updatedBy` are set anew unless the seed gives them.
                if (!next.contains("created")) next["created"] = stored && stored->contains("created") ? (*stored)["created"] : json(now);
                if (!next.contains("createdBy"))
                    next["createdBy"] = stored && stored->contains("createdBy") ? (*stored)["createdBy"] : json(detail::seed_author);
                if (!next.contains("updated")) next["updated"] = now;
                if (!next.contains("updatedBy")) next["updatedBy"] = detail::seed_author;
                ctx.db.put_doc(d.collection, d.id, next);
                // The list entry takes over the stamps, so that listeners later get the same
                // document that was stored.
                d.data = next;
                changed.push_back(&d);
            }
            for (const auto& f : files) {
                auto stored = ctx.db.file(f.path);
                if (stored && stored->blob == f.blob && stored->content_type == f.content_type) continue;
                file_row row;
                row.path = f.path;
                row.blob = f.blob;
                row.size = f.size;
                row.content_type = f.content_type;
                // A replaced file keeps its download token, so links already handed out go on
                // working, and its generation rises by one, say from 3 to 4. A new file starts at
                // 1 with a fresh token.
                row.download_token = stored ? stored->download_token : random_token(24);
                row.generation = stored ? stored->generation + 1 : 1;
                row.created = stored ? stored->created : now;
                row.updated = now;
                ctx.db.put_file(row);
            }
            for (const auto& u : users) {
                try {
                    upsert_user(ctx, u.email, u.password, u.admin, u.uid);
                } catch (const std::invalid_argument& e) {
                    throw seed_error(users_json.string() + ": " + e.what());
                }
            }
        });
    } catch (...) {
        // The staged copy is dropped when the transaction fails; the live folder has not been
        // touched yet.
        if (has_static) fs::remove_all(static_new, ec);
        throw;
    }
    if (has_static) {
        // A rename cannot replace a folder that has contents, so the live one is moved aside
        // before the new one takes its name.
        fs::path static_old = static_live.string() + ".old";
        fs::remove_all(static_old, ec);
        if (fs::exists(static_live)) fs::rename(static_live, static_old);
        fs::rename(static_new, static_live);
        fs::remove_all(static_old, ec);
    }
    // Published only after the transaction, so listeners are not told of a document that was then
    // not kept.
    for (const auto* d : changed) ctx.hub.publish(d->collection, d->id, d->data);
    summary.documents = docs.size();
    summary.changed = changed.size();
    summary.files = files.size();
    summary.users = users.size();
    return summary;
}

}  // namespace localcloud
