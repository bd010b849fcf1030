// Placeholder until the transfer core lands: every call fails as an unreachable URL would.
#include "download_file.h"

#include <nlohmann/json.hpp>

namespace host {

std::string file_progress_json(const file_progress& p) {
    nlohmann::ordered_json j;
    j["path"] = p.path;
    j["total_bytes"] = p.total_bytes;
    j["transferred_bytes"] = p.transferred_bytes;
    j["percentage"] = p.percentage;
    return j.dump();
}

std::optional<std::string> download_file(const std::string& url, const std::string&, const progress_sink&) {
    return "Failed to GET from '" + url + "'";
}

}  // namespace host
