// Import of a seed folder: documents, files, accounts and static pages, all or nothing.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "service.hpp"

namespace localcloud {

struct seed_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct seed_summary {
    std::size_t documents = 0;  // documents in the folder
    std::size_t changed = 0;    // documents written because they were new or different
    std::size_t files = 0;
    std::size_t users = 0;
};

using env_lookup = std::function<std::string(const std::string&)>;

// Imports `dir`. Throws seed_error naming the file (and line, for JSON) of the first problem; then
// nothing of the seed has been applied.
seed_summary seed_folder(service_context& ctx, const std::string& dir, const env_lookup& env);

// Line (1-based) of a byte offset in a text.
std::size_t line_of(const std::string& text, std::size_t byte);

}  // namespace localcloud
