// Lexical path operations of the path service (POSIX separators): no file system access.
#include "shell/path_text.h"

namespace shell::path_text {

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Splits at slashes into views of the argument, cancels dots, and joins what is left, so
// `/a/./b//../c` becomes `/a/c`.
std::string normalize(std::string_view path) {
    const bool absolute = is_absolute(path);
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    // The bound includes the end, so an empty path or one ending in a slash yields a last empty
    // part, which is ignored.
    while (i <= path.size()) {
        const auto slash = path.find('/', i);
        const std::string_view part = path.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
        // A `..` removes the part before it. With nothing to remove it is dropped at the root but
        // kept in a relative path: `a/../../b` becomes `../b`.
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!absolute) parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (slash == std::string_view::npos) break;
        i = slash + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '/';
        out += parts[k];
    }
    // A relative path that cancels out, such as `a/..`, still has to name a place.
    return out.empty() ? "." : out;
}

// Unlike `resolve`, a later absolute part does not restart the path: `a` and `/b` give `a/b`.
std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += p;
    }
    return normalize(joined);
}

// Works from the last part backwards and stops at the first absolute one, so `/a`, `/b`, `c` give
// `/b/c`. `cwd` is used only when no part is absolute.
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (it->empty()) continue;
        out = out.empty() ? *it : *it + "/" + out;
        if (is_absolute(*it)) return normalize(out);
    }
    return normalize(std::string(cwd) + (out.empty() ? "" : "/" + out));
}

namespace {
// Keeps the last character, so the root stays `/`.
std::string_view strip_trailing(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}
}  // namespace

std::string dirname(std::string_view path) {
    path = strip_trailing(path);
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    // Stripping again handles doubled separators: `a//b` gives `a`.
    return std::string(strip_trailing(path.substr(0, slash)));
}

std::string basename(std::string_view path, std::string_view ext) {
    path = strip_trailing(path);
    if (path == "/") return "";
    const auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A name equal to the extension is kept whole, so `.txt` without `.txt` is still `.txt`.
    if (!ext.empty() && name.size() > ext.size() && name.ends_with(ext)) name.remove_suffix(ext.size());
    return std::string(name);
}

std::string extname(std::string_view path) {
    const std::string name = basename(path);
    const auto dot = name.find_last_of('.');
    // A leading dot marks a hidden file, not an extension: `.profile` gives nothing, while
    // `a.tar.gz` gives `.gz`.
    if (dot == std::string::npos || dot == 0) return "";
    return name.substr(dot);
}

}  // namespace shell::path_text
