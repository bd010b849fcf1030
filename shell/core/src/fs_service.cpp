// The file-system service: every path resolved against the base folder the call names and checked
// against the scope after resolution.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "shell/app.h"
#include "shell/args.h"
#include "shell/service_table.h"

namespace shell {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Builds the message as what failed, the system's text for `error` in brackets and the quoted
// path, then throws. The error number is a parameter rather than read from errno here, so a caller
// can save it before cleanup calls such as close overwrite it.
[[noreturn]] void fail(std::string_view what, const fs::path& p, int error) {
    throw call_error(std::string(what) + " (" + std::strerror(error) + ") " + quoted(p));
}

// Opens `p` for writing without following a final symbolic link: a link (even a dangling one)
// could point anywhere, and the scope judged the link's own place, not where it leads.
int open_for_writing(const fs::path& p, bool append, mode_t mode = 0666) {
    // O_NOFOLLOW covers only the last component, which is why `checked` hands over a path whose
    // parent is already resolved. O_CLOEXEC keeps the descriptor from surviving an exec, such as
    // the one `restart` performs. O_TRUNC empties an existing file at the open, so callers
    // validate their data before they get here.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC);
    const int fd = ::open(p.c_str(), flags, mode);
    // ELOOP is how open reports a final link under O_NOFOLLOW; it gets its own message because the
    // system text would speak of too many links.
    if (fd < 0 && errno == ELOOP) throw call_error("Refused to write through a symbolic link " + quoted(p));
    if (fd < 0) fail("Failed to open file", p, errno);
    return fd;
}

// Writes all of `bytes` to `fd`: 0, or the error that stopped it.
int write_all(int fd, std::string_view bytes) {
    // A write may accept fewer bytes than offered, so the accepted prefix is dropped and the rest
    // offered again until nothing is left. Empty input never enters the loop and counts as
    // success.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal arrived before a byte was written; nothing was consumed, so the same bytes are
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        // A return of zero sets no errno. EIO stands in for it, so that the caller sees a nonzero
        // error and the loop cannot spin without progress.
        if (n <= 0) return n < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Writes all of `bytes` and closes `fd`; a failed write or close is reported for `p`.
void write_and_close(int fd, std::string_view bytes, const fs::path& p) {
    // The error sits in a local, so the close below cannot change the reason that is reported.
    if (const int error = write_all(fd, bytes)) {
        ::close(fd);
        fail("Failed to write file", p, error);
    }
    // Some file systems report a delayed write error only at close, so success is claimed only
    // after close has succeeded.
    if (::close(fd) != 0) fail("Failed to write file", p, errno);
}

// Copies the content of a regular file in 64 KiB steps, replacing what the target held. Both paths
// must already have passed `checked`. The descriptors are plain ints, so an early exit added here
// has to close them itself.
void copy_into(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) fail("Failed to copy", from, errno);
    struct stat info {};
    // A folder can be opened read-only without complaint, so the type is tested here: a failed
    // fstat yields its errno, anything but a regular file yields EINVAL, and a regular file yields
    // 0.
    const int error = ::fstat(in, &info) != 0 ? errno : !S_ISREG(info.st_mode) ? EINVAL : 0;
    // Sameness is judged by device and inode, so two spellings of one path and two hard links to
    // one file are both caught. When the target does not exist yet, stat fails and the files count
    // as different.
    struct stat target {};
    // Copying a file onto itself would truncate it before reading it.
    const bool same = ::stat(to.c_str(), &target) == 0 && target.st_dev == info.st_dev && target.st_ino == info.st_ino;
    if (error || same) {
        ::close(in);
        // A problem with the source takes precedence; without one, the only way here is that both
        // paths name the same file, reported as EEXIST.
        fail("Failed to copy", from, error ? error : EEXIST);
    }
    int out = -1;
    try {
        // The source's permission bits apply only if this open creates the target, and the umask
        // still narrows them; an existing target keeps its own mode. The mask 0777 drops the
        // set-user, set-group and sticky bits.
        out = open_for_writing(to, false, info.st_mode & 0777);
    } catch (...) {
        ::close(in);
        // open_for_writing reports failure by throwing, so the source is closed on this route
        // before the error travels on.
        throw;
    }
    std::vector<char> buffer(64 * 1024);
    while (true) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before the two closes, either of which may overwrite errno.
            const int error = errno;
            ::close(in);
            ::close(out);
            fail("Failed to copy", from, error);
        }
        // Zero bytes read means the end of the file, so an empty source leaves an empty target.
        if (n == 0) break;
        if (const int error = write_all(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            ::close(in);
            ::close(out);
            fail("Failed to copy", from, error);
        }
    }
    ::close(in);
    if (::close(out) != 0) fail("Failed to copy", from, errno);
}

// The call's path for `key`, resolved against its base folder and checked against the scope.
fs::path checked(app& owner, const json& args, std::string_view key, std::string_view command) {
    const std::string text = require_string(args, key, command);
    fs::path path(text);
    // An unknown base folder is refused even if the path is absolute, although only a relative
    // path is joined to it: with base `appData`, `notes/a.txt` becomes the application data folder
    // followed by `notes/a.txt`.
    if (const auto base = optional_string(args, "base", command)) {
        const fs::path* folder = base_folder(owner.dirs(), *base);
        if (!folder) throw call_error("Unknown base folder '" + *base + "'");
        if (path.is_relative()) path = *folder / path;
    }
    if (path.is_relative()) throw call_error("A relative path needs a base folder '" + text + "'");
    // The check follows links and dots, so the scope judges where the path leads rather than how
    // it is spelled.
    auto resolved = owner.fs_scope().check(path);
    if (!resolved) throw call_error("Path is outside the file-system scope: '" + text + "'");
    // Operate on the entry itself (a link is removed, not its target); its parent is resolved.
    const fs::path normal = path.lexically_normal();
    const fs::path name = normal.filename();
    // A path ending in a slash, or the root, has no last name to keep, so the fully resolved path
    // is used instead.
    if (name.empty() || name == "." || name == "..") return *resolved;
    auto parent = resolve_for_scope(normal.parent_path());
    // Joins the resolved parent to the unresolved last name. If `/d/link` points to `/d/real`, the
    // scope has judged `/d/real`, but the caller receives `/d/link` and so removes or renames the
    // link.
    return parent ? *parent / name : *resolved;
}

// The call's `path`.
fs::path checked_path(app& owner, const invoke_message& msg) { return checked(owner, msg.args, "path", msg.name); }

// With `link` set, lstat describes a link itself; otherwise stat follows it, and `isSymlink` is
// then false because the target is what gets described.
json stat_json(const fs::path& path, bool link) {
    struct stat info {};
    if ((link ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info)) != 0)
        fail("Failed to read file information", path, errno);
    // Milliseconds since the epoch: 2 s and 500000000 ns give 2000 + 500 = 2500. The integer
    // division drops anything finer than a millisecond.
    auto ms = [](const timespec& t) { return static_cast<double>(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
    // `birthtime` is null because struct stat holds no creation time on Linux. `readonly` looks at
    // the owner's write bit alone, so it describes the mode, not whether this process may write.
    return json{{"isFile", S_ISREG(info.st_mode)},
                {"isDirectory", S_ISDIR(info.st_mode)},
                {"isSymlink", S_ISLNK(info.st_mode)},
                {"size", static_cast<std::uint64_t>(info.st_size)},
                {"mtime", ms(info.st_mtim)},
                {"atime", ms(info.st_atim)},
                {"birthtime", nullptr},
                {"readonly", (info.st_mode & S_IWUSR) == 0}};
}

// Both ends are checked separately, and one `base` argument serves for both. An existing file at
// the new path is replaced, as POSIX rename does; a move to another file system fails.
void rename_entry(app& owner, invoke_message& msg) {
    const fs::path from = checked(owner, msg.args, "oldPath", msg.name);
    const fs::path to = checked(owner, msg.args, "newPath", msg.name);
    std::error_code ec;
    fs::rename(from, to, ec);    // renames the entries themselves, links included
    if (ec) fail("Failed to rename", from, ec.value());
    msg.reply.resolve();
}

void copy_file(app& owner, invoke_message& msg) {
    const fs::path from = checked(owner, msg.args, "fromPath", msg.name);
    const fs::path to = checked(owner, msg.args, "toPath", msg.name);
    // Throws on failure, so the reply is resolved only after the target has been written and
    // closed.
    copy_into(from, to);
    msg.reply.resolve();
}

void make_folder(app& owner, invoke_message& msg) {
    const fs::path path = checked_path(owner, msg);
    std::error_code ec;
    // The recursive form makes missing parents as well; the plain form makes one level and fails
    // without a parent. A folder that already exists is no error in either form.
    if (optional_bool(msg.args, "recursive", msg.name).value_or(false)) fs::create_directories(path, ec);
    else fs::create_directory(path, ec);
    if (ec) fail("Failed to create folder", path, ec.value());
    msg.reply.resolve();
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("Failed to open file", path, errno);
    std::ostringstream buffer;
    // For an empty file this sets the fail bit on `buffer`, not on `in`. Only `in` is tested
    // afterwards, so an empty file yields an empty string rather than an error.
    buffer << in.rdbuf();
    if (in.bad()) fail("Failed to read file", path, errno);
    return std::move(buffer).str();
}

void read_file(app& owner, invoke_message& msg) {
    const std::string bytes = read_bytes(checked_path(owner, msg));
    json list = json::array();
    // Going through unsigned char makes the byte 0xff the number 255 and not -1.
    for (unsigned char c : bytes) list.push_back(c);
    msg.reply.resolve(std::move(list));
}

// Writes `bytes` to the call's path, appending when the call asks to.
void write_bytes(const fs::path& path, const invoke_message& msg, std::string_view bytes) {
    const bool append = optional_bool(msg.args, "append", msg.name).value_or(false);
    write_and_close(open_for_writing(path, append), bytes, path);
    msg.reply.resolve();
}

// Turns the whole `data` array into bytes before the file is opened. A bad element therefore
// throws while an existing file still has its old content, since opening is what truncates it.
void write_file(app& owner, invoke_message& msg) {
    const fs::path path = checked_path(owner, msg);
    std::string bytes;
    for (const auto& v : require_array(msg.args, "data", msg.name)) {
        // The JSON library marks parsed non-negative integers as unsigned, so -1 and 1.5 are
        // refused by type and 256 by value.
        if (!v.is_number_unsigned() || v.get<unsigned>() > 255)
            throw call_error(invalid_args_text("data", msg.name, invalid_type_text(v, "a byte value")));
        bytes += static_cast<char>(v.get<unsigned>());
    }
    write_bytes(path, msg, bytes);
}

void write_text_file(app& owner, invoke_message& msg) {
    const fs::path path = checked_path(owner, msg);
    write_bytes(path, msg, require_string(msg.args, "data", msg.name));
}

void read_folder(app& owner, invoke_message& msg) {
    const fs::path path = checked_path(owner, msg);
    std::error_code ec;
    json list = json::array();
    // The error_code forms keep the walk from throwing on open or advance; an error ends the loop
    // and is reported below instead of a partial list. Entries come in the file system's order,
    // unsorted.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        // Describes the entry itself, so a link to a folder is listed as a link and not as a
        // directory.
        const auto status = it->symlink_status();
        list.push_back(json{{"name", it->path().filename().string()},
                            {"isFile", fs::is_regular_file(status)},
                            {"isDirectory", fs::is_directory(status)},
                            {"isSymlink", fs::is_symlink(status)}});
    }
    if (ec) fail("Failed to read folder", path, ec.value());
    msg.reply.resolve(std::move(list));
}

void remove_entry(app& owner, invoke_message& msg) {
    const fs::path path = checked_path(owner, msg);
    std::error_code ec;
    // remove_all treats a missing path as nothing to do and succeeds. Plain remove also returns
    // false without an error there, so that case is turned into "no such file"; it also refuses a
    // folder that is not empty.
    if (optional_bool(msg.args, "recursive", msg.name).value_or(false)) fs::remove_all(path, ec);
    else if (!fs::remove(path, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (ec) fail("Failed to remove", path, ec.value());
    msg.reply.resolve();
}

void total_size(app& owner, invoke_message& msg) {
    const fs::path path = checked_path(owner, msg);
    std::error_code ec;
    std::uintmax_t total = 0;
    // A path that is no folder falls through to file_size, which sets `ec` afresh, so whatever
    // this test left in it does not matter. The walk does not descend into linked folders, but a
    // link to a regular file adds its target's size.
    if (fs::is_directory(path, ec)) {
        for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file()) total += it->file_size();
    } else {
        total = fs::file_size(path, ec);
    }
    if (ec) fail("Failed to read the size", path, ec.value());
    msg.reply.resolve(total);
}

void truncate_file(app& owner, invoke_message& msg) {
    const fs::path path = checked_path(owner, msg);
    const double length = optional_number(msg.args, "len", msg.name).value_or(0);
    // Tested before the conversion below, because converting a negative double to an unsigned type
    // is undefined.
    if (length < 0) throw call_error(invalid_args_text("len", msg.name, "the length must not be negative"));
    std::error_code ec;
    // The fraction is dropped, so 10.9 keeps 10 bytes, and a missing `len` empties the file. A
    // length beyond the current end extends the file with zero bytes.
    fs::resize_file(path, static_cast<std::uintmax_t>(length), ec);
    if (ec) fail("Failed to truncate", path, ec.value());
    msg.reply.resolve();
}

// Maps operation names to handlers. A handler resolves the reply itself on success and leaves by
// an exception on failure, so a new entry must do one or the other.
constexpr operation<plain_handler> fs_operations[] = {
    {"rename", rename_entry},
    {"copy_file", copy_file},
    {"exists",
     [](app& owner, invoke_message& msg) {
         const fs::path path = checked_path(owner, msg);
         std::error_code ec;
         // Looks at the entry without following it, so a dangling link exists. `ec` is not
         // consulted: an entry that cannot be examined answers false.
         msg.reply.resolve(fs::exists(fs::symlink_status(path, ec)));
     }},
    {"stat", [](app& owner, invoke_message& msg) { msg.reply.resolve(stat_json(checked_path(owner, msg), false)); }},
    {"lstat", [](app& owner, invoke_message& msg) { msg.reply.resolve(stat_json(checked_path(owner, msg), true)); }},
    {"mkdir", make_folder},
    {"read_file", read_file},
    {"read_text_file", [](app& owner, invoke_message& msg) { msg.reply.resolve(read_bytes(checked_path(owner, msg))); }},
    {"write_file", write_file},
    {"write_text_file", write_text_file},
    {"read_dir", read_folder},
    {"remove", remove_entry},
    {"size", total_size},
    {"truncate", truncate_file},
};
// Two entries with one name stop the build.
static_assert(has_unique_names(fs_operations));

}  // namespace

std::unique_ptr<service> make_fs_service() { return std::make_unique<table_service>("fs", fs_operations); }

}  // namespace shell
