/*
 * Decides who may read, update or list what. A caller with the admin flag passes the read and list
 * checks at once; for the others a right mostly comes from membership, which means that the
 * `userIds` array of a Workspace document holds the caller's uid. Other documents lead to their
 * workspace through `workspaceId`, stored files through the second part of their path. Each check
 * looks the workspace up in the store again, so a change of members counts from the next call on.
 */
#include "rules.hpp"

namespace localcloud {

namespace detail {

// Entries that are not strings are skipped, and a missing or non-array `userIds` means that nobody
// is a member.
bool workspace_has_member(const json& workspace, const std::string& uid) {
    auto it = workspace.find("userIds");
    if (it == workspace.end() || !it->is_array()) return false;
    for (const auto& v : *it)
        if (v.is_string() && v.get<std::string>() == uid) return true;
    return false;
}

bool is_member_of(store& db, const std::string& workspace_id, const std::string& uid) {
    auto ws = db.get_doc("Workspace", workspace_id);
    return ws && workspace_has_member(*ws, uid);
}

bool in_member_workspace(store& db, const json& data, const std::string& uid) {
    auto it = data.find("workspaceId");
    return it != data.end() && it->is_string() && is_member_of(db, it->get<std::string>(), uid);
}

}  // namespace detail

std::set<std::string> workspaces_of(store& db, const std::string& uid) {
    std::lock_guard lock(db.mutex());
    // The SQL repeats the test of workspace_has_member. json_each also yields a row for a lone
    // string, so without the json_type condition a `userIds` that is no array would count.
    statement st(db.handle(),
                 "SELECT id FROM documents WHERE collection = 'Workspace' AND json_type(data, '$.userIds') = 'array' "
                 "AND EXISTS (SELECT 1 FROM json_each(data, '$.userIds') AS e WHERE e.type = 'text' AND e.value = ?1)");
    st.bind(1, uid);
    std::set<std::string> ids;
    while (st.step()) ids.insert(st.text(0));
    return ids;
}

bool can_read(store& db, const caller& who, const std::string& collection, const std::string& id,
              const std::optional<json>& data) {
    if (who.admin) return true;
    if (collection == "globalConfiguration") return true;
    if (collection == "users") return id == who.uid;
    if (!data) return true;  // a missing document reads as missing to any signed-in user
    if (collection == "Workspace") return detail::workspace_has_member(*data, who.uid);
    return detail::in_member_workspace(db, *data, who.uid);
}

bool can_update(store& db, const caller& who, const std::string& collection, const json& stored,
                const json& fields) {
    // This stands before the admin test, so not even an admin can update another collection.
    if (collection != "facilities") return false;
    if (who.admin) return true;
    if (!detail::in_member_workspace(db, stored, who.uid)) return false;
    // A write must not move the facility into a workspace the user is not in.
    if (fields.contains("workspaceId") && !detail::in_member_workspace(db, fields, who.uid)) return false;
    return true;
}

bool can_list(store& db, const caller& who, const getdocs_request& r) {
    if (who.admin) return true;
    if (r.collection == "users") return false;
    if (r.collection == "Workspace") {
        for (const auto& c : r.constraints)
            if (c.field == "userIds" && c.op == "array-contains" && c.value.is_string() &&
                c.value.get<std::string>() == who.uid)
                return true;
        return false;
    }
    auto mine = workspaces_of(db, who.uid);
    // One constraint that pins `workspaceId` to the caller's own workspaces is enough; an `in`
    // list with one foreign id does not count.
    for (const auto& c : r.constraints) {
        if (c.field != "workspaceId") continue;
        if (c.op == "==" && c.value.is_string() && mine.count(c.value.get<std::string>())) return true;
        if (c.op == "in") {
            bool all = true;
            for (const auto& v : c.value)
                if (!v.is_string() || !mine.count(v.get<std::string>())) all = false;
            if (all) return true;
        }
    }
    return false;
}

bool can_read_file(store& db, const caller& who, const std::string& path) {
    if (who.admin) return true;
    const std::string prefix = "Workspaces/";
    if (path.rfind(prefix, 0) != 0) return false;
    // For "Workspaces/w1/a.png" the prefix has 11 characters and the slash is at 13, so the id is
    // the 2 characters "w1".
    auto slash = path.find('/', prefix.size());
    if (slash == std::string::npos) return false;
    return detail::is_member_of(db, path.substr(prefix.size(), slash - prefix.size()), who.uid);
}

}  // namespace localcloud
