#pragma once
// Helpers shared by the self-update tests: whole files as text, base64 as the update settings hold
// keys and signatures, and keys and signatures made by the minisign tool (MINISIGN_PATH) at test time.
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace update_test {

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

inline std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a command line with its output discarded; whether it succeeded.
inline bool run_quietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Makes the key pair `<dir>/<name>.pub` and `<dir>/<name>.key` (no password).
inline bool make_minisign_key(const std::filesystem::path& dir, const std::string& name) {
    return run_quietly(std::string(MINISIGN_PATH) + " -G -W -p " + (dir / (name + ".pub")).string() + " -s " +
                       (dir / (name + ".key")).string());
}

// Signs `file` with the secret key `key_file` and the trusted comment `trusted` (prehashed, or the
// legacy form) into `signature_file`; whether the tool succeeded.
inline bool minisign_sign(const std::filesystem::path& key_file, const std::filesystem::path& file,
                          const std::filesystem::path& signature_file, const std::string& trusted, bool legacy) {
    std::error_code ec;
    std::filesystem::remove(signature_file, ec);
    return run_quietly(std::string(MINISIGN_PATH) + " -S" + (legacy ? " -l" : "") + " -s " + key_file.string() +
                       " -x " + signature_file.string() + " -t " + shell_quote(trusted) + " -m " + file.string());
}

}  // namespace update_test
