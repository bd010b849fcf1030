/*
 * Reads typed values out of a command's JSON arguments and words the errors for those that do not
 * fit. The require_ functions treat an absent key as an error, while the optional_ ones return an
 * empty result for an absent key or an explicit null. A value of the wrong type throws call_error
 * in both families, with a text naming the key, the command, what was found and what was expected.
 */
#include "shell/args.h"

#include <cmath>

namespace shell {

using nlohmann::json;

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// Scalars are quoted with their value, containers only named: 5 where a string is wanted gives
// "invalid type: integer `5`, expected a string".
std::string invalid_type_text(const json& found, std::string_view wanted) {
    std::string what;
    switch (found.type()) {
    case json::value_t::null: what = "null"; break;
    case json::value_t::boolean: what = std::string("boolean `") + (found.get<bool>() ? "true" : "false") + "`"; break;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: what = "integer `" + found.dump() + "`"; break;
    case json::value_t::number_float: what = "floating point `" + found.dump() + "`"; break;
    case json::value_t::string: what = "string " + found.dump(); break;
    case json::value_t::array: what = "sequence"; break;
    case json::value_t::object: what = "map"; break;
    default: what = "value"; break;
    }
    return "invalid type: " + what + ", expected " + std::string(wanted);
}

namespace {

// Arguments that are not an object count as having no keys. The pointer leads into args, so it is
// valid only as long as args lives unchanged.
const json* lookup(const json& args, std::string_view key) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
}

[[noreturn]] void missing(std::string_view key, std::string_view command) {
    throw call_error(invalid_args_text(
        key, command, "command " + std::string(command) + " missing required key " + std::string(key)));
}

[[noreturn]] void wrong_type(const json& value, std::string_view key, std::string_view command, std::string_view wanted) {
    throw call_error(invalid_args_text(key, command, invalid_type_text(value, wanted)));
}

}  // namespace

std::string require_string(const json& args, std::string_view key, std::string_view command) {
    const json* v = lookup(args, key);
    if (!v) missing(key, command);
    // A present null ends up here, not in missing(), so it is reported as a type error.
    if (!v->is_string()) wrong_type(*v, key, command, "a string");
    return v->get<std::string>();
}

std::optional<std::string> optional_string(const json& args, std::string_view key, std::string_view command) {
    const json* v = lookup(args, key);
    if (!v || v->is_null()) return std::nullopt;
    // Optional covers absence only; a present value of another type still throws.
    if (!v->is_string()) wrong_type(*v, key, command, "a string");
    return v->get<std::string>();
}

std::optional<bool> optional_bool(const json& args, std::string_view key, std::string_view command) {
    const json* v = lookup(args, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_boolean()) wrong_type(*v, key, command, "a boolean");
    return v->get<bool>();
}

double require_number(const json& args, std::string_view key, std::string_view command) {
    const json* v = lookup(args, key);
    if (!v) missing(key, command);
    if (!v->is_number()) wrong_type(*v, key, command, "a number");
    // Integers are accepted too and converted; beyond 2^53 the double may be a rounded neighbour.
    return v->get<double>();
}

std::optional<std::uint64_t> whole_id(double value) {
    // The range test is negated so that NaN, which fails each comparison, is refused as well. 3.0
    // gives 3, while 3.5 and -1 give nullopt. Within the bound a double holds integers exactly, so
    // the cast loses nothing.
    if (!(value >= 0 && value <= 9007199254740991.0) || value != std::floor(value)) return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

std::optional<double> optional_number(const json& args, std::string_view key, std::string_view command) {
    const json* v = lookup(args, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_number()) wrong_type(*v, key, command, "a number");
    return v->get<double>();
}

// Returns a reference into args, without a copy; the caller must keep args alive while using it.
const json& require_array(const json& args, std::string_view key, std::string_view command) {
    const json* v = lookup(args, key);
    if (!v) missing(key, command);
    if (!v->is_array()) wrong_type(*v, key, command, "a sequence");
    return *v;
}

const json* optional_object(const json& args, std::string_view key, std::string_view command) {
    const json* v = lookup(args, key);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_object()) wrong_type(*v, key, command, "a map");
    return v;
}

}  // namespace shell
