// The list function getDocs: request parsing and its translation into one bound SQLite query.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common.hpp"
#include "store.hpp"

namespace localcloud {

struct constraint {
    std::string field;
    std::string op;  // "==", "in", "array-contains"
    json value;
};

struct sort_spec {
    std::string by;
    bool descending = false;
};

struct getdocs_request {
    std::string collection;
    std::vector<constraint> constraints;
    std::optional<std::vector<std::string>> fields;
    std::optional<sort_spec> sort;
};

constexpr std::size_t max_in_values = 30;

bool is_known_collection(const std::string& name);
// A field path: names of letters, digits and '_' joined by '.'.
bool is_field_path(const std::string& field);

// Throws api_error (400, "invalid-argument") with a one-line reason.
getdocs_request parse_getdocs(const json& data);

// The matching documents as a JSON array text, each with its id, DBProps and the asked fields.
std::string run_getdocs(store& db, const getdocs_request& request);

}  // namespace localcloud
