// Build-time generator of the application context:
//   shell_gen assets  <folder> <out.cpp> <out.bin>
//   shell_gen context <config folder> <out.cpp> <update endpoint> <update pubkey>
// `assets` compresses every file of the folder with brotli (identical bodies stored once) and writes
// the lookup table; `context` checks the settings and resolves the capability sets into the
// permission table. Any problem stops the build with a one-line message.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/asset_hash.h"
#include "shell/operations.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return std::move(s).str();
}

void write_if_changed(const fs::path& p, const std::string& text) {
    std::error_code ec;
    if (fs::exists(p, ec)) {
        if (read_file(p) == text) return;
    }
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string cpp_string(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string compress(const std::string& body) {
    std::string out(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
    std::size_t size = out.size();
    // The best quality only for small files: it costs seconds per megabyte at build time.
    const int quality = body.size() > (64u << 10) ? 9 : 11;
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                               reinterpret_cast<const uint8_t*>(body.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        throw std::runtime_error("brotli compression failed");
    out.resize(size);
    return out;
}

int generate_assets(const fs::path& folder, const fs::path& out_cpp, const fs::path& out_bin) {
    std::vector<std::pair<std::string, fs::path>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        files.emplace_back("/" + fs::relative(entry.path(), folder).generic_string(), entry.path());
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) throw std::runtime_error("no files in " + folder.string());

    std::string blob;
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> stored;   // compressed body -> offset, size
    struct record { std::string key; std::uint32_t offset, size, original; };
    std::vector<record> records;
    // Compress on all processors; the table is then laid out in file order.
    std::vector<std::future<std::pair<std::uint32_t, std::string>>> packed_files;
    for (const auto& entry : files)
        packed_files.push_back(std::async(std::launch::async, [path = entry.second] {
            const std::string body = read_file(path);
            return std::make_pair(static_cast<std::uint32_t>(body.size()), compress(body));
        }));
    for (std::size_t n = 0; n < files.size(); ++n) {
        const std::string& key = files[n].first;
        const auto [original, packed] = packed_files[n].get();
        auto it = stored.find(packed);
        if (it == stored.end()) {
            it = stored.emplace(packed, std::make_pair(static_cast<std::uint32_t>(blob.size()),
                                                       static_cast<std::uint32_t>(packed.size()))).first;
            blob += packed;
        }
        records.push_back({key, it->second.first, it->second.second, original});
    }
    std::size_t slot_count = 8;
    while (slot_count < records.size() * 2) slot_count *= 2;
    std::vector<std::uint32_t> slots(slot_count, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::size_t s = shell::asset_key_hash(records[i].key) & (slot_count - 1);
        while (slots[s] != 0) s = (s + 1) & (slot_count - 1);
        slots[s] = static_cast<std::uint32_t>(i + 1);
    }

    {
        std::ofstream out(out_bin, std::ios::binary | std::ios::trunc);
        out.write(blob.data(), static_cast<std::streamsize>(blob.size()));
        if (!out) throw std::runtime_error("cannot write " + out_bin.string());
    }
    std::ostringstream cpp;
    cpp << "// Generated from " << folder.generic_string() << "; do not edit.\n"
        << "#include \"shell/asset_table.h\"\n"
        << "__asm__(\".section .rodata\\n.balign 16\\nveltrano_asset_blob:\\n.incbin \\\""
        << fs::absolute(out_bin).generic_string() << "\\\"\\n.byte 0\\n.previous\\n\");\n"
        << "extern \"C\" const unsigned char veltrano_asset_blob[] __asm__(\"veltrano_asset_blob\");\n"
        << "namespace {\nconstexpr shell::asset_record records[] = {\n";
    for (const auto& r : records)
        cpp << "    {" << cpp_string(r.key) << ", " << r.offset << "u, " << r.size << "u, " << r.original << "u},\n";
    cpp << "};\nconstexpr std::uint32_t slots[] = {";
    for (std::size_t i = 0; i < slots.size(); ++i) cpp << (i % 16 ? " " : "\n    ") << slots[i] << "u,";
    cpp << "\n};\n}  // namespace\n\nnamespace shell {\nconst asset_table& generated_asset_table() {\n"
        << "    static const asset_table table{records, " << records.size() << ", slots, " << slots.size()
        << ", veltrano_asset_blob};\n    return table;\n}\n}  // namespace shell\n";
    write_if_changed(out_cpp, cpp.str());
    std::cerr << "asset table: " << records.size() << " files, " << stored.size() << " stored bodies, " << blob.size()
              << " bytes\n";
    return 0;
}

// ---- context ----

std::string base64_decode(std::string_view in) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '=') {
            // Padding ends the text: nothing but padding may follow it.
            if (in.find_first_not_of('=', i) != std::string::npos)
                throw std::runtime_error("the update public key is not base64 text");
            break;
        }
        const auto pos = alphabet.find(c);
        if (pos == std::string::npos) throw std::runtime_error("the update public key is not base64 text");
        value = (value << 6) | static_cast<int>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

void check_pubkey(const std::string& key) {
    if (key.empty()) return;
    // The file's length varies: minisign writes the key id in its comment without leading zeros.
    if (key.size() > 1024) throw std::runtime_error("the update public key is longer than a minisign public-key file");
    const std::string file = base64_decode(key);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < file.size();) {
        auto end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        std::string line = file.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.size() != 2 || !lines[0].starts_with("untrusted comment:"))
        throw std::runtime_error("the update public key is not a minisign public-key file");
    const std::string raw = base64_decode(lines[1]);
    if (raw.size() != 42 || raw.substr(0, 2) != "Ed")
        throw std::runtime_error("the update public key does not hold an Ed25519 minisign key");
}

std::string opt_number(const json& w, const char* key) {
    if (!w.contains(key) || w[key].is_null()) return "std::nullopt";
    if (!w[key].is_number()) throw std::runtime_error(std::string("window setting ") + key + " must be a number");
    return w[key].dump();
}

std::string window_code(const json& w) {
    static const std::vector<std::pair<const char*, const char*>> flags = {
        {"fullscreen", "fullscreen"}, {"acceptFirstMouse", "accept_first_mouse"}, {"useHttpsScheme", "use_https_scheme"},
        {"create", "create"}, {"dragDropEnabled", "drag_drop_enabled"}, {"resizable", "resizable"},
        {"maximizable", "maximizable"}, {"minimizable", "minimizable"}, {"closable", "closable"}, {"focus", "focus"},
        {"visible", "visible"}, {"decorations", "decorations"}, {"shadow", "shadow"}, {"center", "center"},
        {"transparent", "transparent"}, {"maximized", "maximized"}, {"alwaysOnBottom", "always_on_bottom"},
        {"alwaysOnTop", "always_on_top"}, {"visibleOnAllWorkspaces", "visible_on_all_workspaces"},
        {"contentProtected", "content_protected"}, {"skipTaskbar", "skip_taskbar"}, {"hiddenTitle", "hidden_title"},
        {"incognito", "incognito"}, {"zoomHotkeysEnabled", "zoom_hotkeys_enabled"},
        {"browserExtensionsEnabled", "browser_extensions_enabled"}};
    static const std::set<std::string> others = {"label", "url", "title", "width", "height", "x", "y", "minWidth",
                                                 "minHeight", "maxWidth", "maxHeight", "userAgent",
                                                 "additionalBrowserArgs"};
    std::ostringstream c;
    c << "    {\n        shell::window_config w;\n";
    for (const auto& [key, value] : w.items()) {
        bool known = others.contains(key);
        for (const auto& [k, field] : flags)
            if (key == k) {
                if (!value.is_boolean()) throw std::runtime_error("window setting " + key + " must be true or false");
                c << "        w." << field << " = " << (value.get<bool>() ? "true" : "false") << ";\n";
                known = true;
            }
        if (!known) throw std::runtime_error("unknown window setting " + key);
    }
    for (const char* key : {"label", "url", "title"}) {
        if (!w.contains(key) || !w[key].is_string()) throw std::runtime_error(std::string("window needs a text ") + key);
        c << "        w." << key << " = " << cpp_string(w[key].get<std::string>()) << ";\n";
    }
    for (const auto& [key, field] : std::vector<std::pair<const char*, const char*>>{{"width", "width"}, {"height", "height"}})
        if (w.contains(key)) c << "        w." << field << " = " << w[key].get<double>() << ";\n";
    for (const auto& [key, field] : std::vector<std::pair<const char*, const char*>>{
             {"x", "x"}, {"y", "y"}, {"minWidth", "min_width"}, {"minHeight", "min_height"},
             {"maxWidth", "max_width"}, {"maxHeight", "max_height"}})
        c << "        w." << field << " = " << opt_number(w, key) << ";\n";
    for (const auto& [key, field] : std::vector<std::pair<const char*, const char*>>{
             {"userAgent", "user_agent"}, {"additionalBrowserArgs", "additional_browser_args"}})
        if (w.contains(key) && w[key].is_string()) c << "        w." << field << " = " << cpp_string(w[key].get<std::string>()) << ";\n";
    c << "        c.windows.push_back(std::move(w));\n    }\n";
    return c.str();
}

// Options after the pubkey: "version=<v>" builds the context with another application version,
// "test_ca=<file>" makes the update service trust that authority (test builds only). A pubkey
// given as "@<file>" is read from that file.
int generate_context(const fs::path& config, const fs::path& out_cpp, const std::string& endpoint,
                     std::string pubkey, const std::vector<std::string>& options) {
    json app = json::parse(read_file(config / "application.json"));
    std::string test_ca;
    for (const auto& o : options) {
        if (o.starts_with("version=")) app["version"] = o.substr(8);
        else if (o.starts_with("test_ca=")) test_ca = o.substr(8);
        else throw std::runtime_error("unknown context option " + o);
    }
    if (pubkey.starts_with("@")) {
        pubkey = read_file(pubkey.substr(1));
        while (!pubkey.empty() && (pubkey.back() == '\n' || pubkey.back() == '\r' || pubkey.back() == ' ')) pubkey.pop_back();
    }
    for (const char* key : {"productName", "version", "identifier"})
        if (!app.contains(key) || !app[key].is_string()) throw std::runtime_error(std::string("application.json needs ") + key);
    if (!endpoint.starts_with("https://") || !endpoint.ends_with("veltrano/latest.json"))
        throw std::runtime_error("the update endpoint must be an https URL ending in veltrano/latest.json: " + endpoint);
    check_pubkey(pubkey);

    const json& security = app.at("security");
    std::map<std::string, std::vector<std::string>> allow;
    std::vector<std::string> scope;
    std::vector<std::string> capabilities;
    for (const auto& name : security.at("capabilities")) {
        const std::string id = name.get<std::string>();
        capabilities.push_back(id);
        const json cap = json::parse(read_file(config / "capabilities" / (id + ".json")));
        if (cap.value("identifier", "") != id) throw std::runtime_error("capability file " + id + " names another identifier");
        if (!cap.value("local", false)) throw std::runtime_error("capability " + id + " must be for local pages");
        for (const auto& op : cap.at("operations")) {
            const std::string text = op.get<std::string>();
            if (!shell::is_known_operation(text)) throw std::runtime_error("capability " + id + " names an unknown operation " + text);
            auto& patterns = allow[text];
            for (const auto& w : cap.at("windows")) {
                const std::string p = w.get<std::string>();
                if (std::find(patterns.begin(), patterns.end(), p) == patterns.end()) patterns.push_back(p);
            }
        }
        if (cap.contains("fs_scope"))
            for (const auto& s : cap["fs_scope"]) scope.push_back(s.get<std::string>());
    }

    std::ostringstream c;
    c << "// Generated from " << config.generic_string() << "; do not edit.\n"
      << "#include \"shell/generated_context.h\"\n\n"
      << "namespace shell { const asset_table& generated_asset_table(); }\n\nnamespace {\n"
      << "const unsigned char icon_rgba[] = {";
    const std::string icon = read_file(config / "icon-32.rgba");
    if (icon.size() != 32 * 32 * 4) throw std::runtime_error("icon-32.rgba must hold 32 x 32 RGBA pixels");
    for (std::size_t i = 0; i < icon.size(); ++i)
        c << (i % 24 ? "" : "\n    ") << static_cast<unsigned>(static_cast<unsigned char>(icon[i])) << ",";
    c << "\n};\n}  // namespace\n\nshell::context build_application_context() {\n    shell::context c;\n"
      << "    c.identity = {" << cpp_string(app["productName"].get<std::string>()) << ", "
      << cpp_string(app["version"].get<std::string>()) << ", " << cpp_string(app["identifier"].get<std::string>())
      << "};\n";
    for (const auto& w : app.at("windows")) c << window_code(w);
    if (security.contains("csp") && !security["csp"].is_null())
        c << "    c.security.csp = " << cpp_string(security["csp"].get<std::string>()) << ";\n";
    for (const auto& id : capabilities) c << "    c.security.capabilities.push_back(" << cpp_string(id) << ");\n";
    for (const auto& s : security.at("assetProtocol").at("scope"))
        c << "    c.security.asset_scope.push_back(" << cpp_string(s.get<std::string>()) << ");\n";
    c << "    c.updater.endpoints = {" << cpp_string(endpoint) << "};\n"
      << "    c.updater.pubkey = " << cpp_string(pubkey) << ";\n"
      << "    c.updater.test_ca_file = " << cpp_string(test_ca) << ";\n"
      << "    c.permissions.allow = {\n";
    for (const auto& [op, patterns] : allow) {
        c << "        {" << cpp_string(op) << ", {";
        for (std::size_t i = 0; i < patterns.size(); ++i) c << (i ? ", " : "") << cpp_string(patterns[i]);
        c << "}},\n";
    }
    c << "    };\n    c.permissions.fs_scope = {\n";
    for (const auto& s : scope) c << "        " << cpp_string(s) << ",\n";
    c << "    };\n    c.assets = &shell::generated_asset_table();\n"
      << "    c.icon = {32, 32, icon_rgba};\n    return c;\n}\n";
    write_if_changed(out_cpp, c.str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "assets" && argc == 5) return generate_assets(argv[2], argv[3], argv[4]);
        if (mode == "context" && argc >= 6)
            return generate_context(argv[2], argv[3], argv[4], argv[5], std::vector<std::string>(argv + 6, argv + argc));
        std::cerr << "usage: shell_gen assets <folder> <out.cpp> <out.bin> | context <config> <out.cpp> <endpoint> <pubkey>"
                     " [version=<v>] [test_ca=<file>]\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "shell_gen: " << e.what() << "\n";
        return 1;
    }
}
