#pragma once
// Lexical path operations of the path service (POSIX separators).
#include <string>
#include <string_view>
#include <vector>

namespace shell::path_text {

std::string normalize(std::string_view path);         // "a//b/../c/" -> "a/c", "" -> "."
std::string join(const std::vector<std::string>& parts);
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string dirname(std::string_view path);
std::string basename(std::string_view path, std::string_view ext = {});
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

}  // namespace shell::path_text
