// Access rules, decided from the caller's verified ID token.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "common.hpp"
#include "query.hpp"
#include "store.hpp"

namespace localcloud {

struct caller {
    std::string uid;
    std::string email;
    bool admin = false;
};

// Ids of the workspaces whose `userIds` hold the account id.
std::set<std::string> workspaces_of(store& db, const std::string& uid);

// Whether the caller may read this document (`data` is its stored fields; nullopt when it does not exist).
bool can_read(store& db, const caller& who, const std::string& collection, const std::string& id,
              const std::optional<json>& data);

// Whether the caller may update this existing document with these fields.
bool can_update(store& db, const caller& who, const std::string& collection, const json& stored,
                const json& fields);

// Whether a getDocs request may run; queries are allowed or denied as a whole, never filtered.
bool can_list(store& db, const caller& who, const getdocs_request& request);

// Whether the caller may read a stored file at this path.
bool can_read_file(store& db, const caller& who, const std::string& path);

}  // namespace localcloud
