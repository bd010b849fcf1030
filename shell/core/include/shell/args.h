#pragma once
// Reading named arguments of a call, with the argument-error texts the pages see.
#include <nlohmann/json.hpp>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace shell {

// An error answered to the caller as its text.
struct call_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

// "invalid type: integer `5`, expected {wanted}"
std::string invalid_type_text(const nlohmann::json& found, std::string_view wanted);

// Each throws call_error with the argument-error text when the key is absent (required ones)
// or holds a value of another type (null counts as absent for the optional ones).
std::string require_string(const nlohmann::json& args, std::string_view key, std::string_view command);
std::optional<std::string> optional_string(const nlohmann::json& args, std::string_view key,
                                           std::string_view command);
std::optional<bool> optional_bool(const nlohmann::json& args, std::string_view key, std::string_view command);
double require_number(const nlohmann::json& args, std::string_view key, std::string_view command);
std::optional<double> optional_number(const nlohmann::json& args, std::string_view key,
                                      std::string_view command);
// A number a page holds exactly as a whole id (0 to 2^53 - 1); nothing for any other number.
std::optional<std::uint64_t> whole_id(double value);
const nlohmann::json& require_array(const nlohmann::json& args, std::string_view key, std::string_view command);
const nlohmann::json* optional_object(const nlohmann::json& args, std::string_view key,
                                      std::string_view command);

}  // namespace shell
