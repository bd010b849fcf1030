#include "query.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace localcloud {

namespace detail {

constexpr std::array<const char*, 17> collections = {
    "content", "contentReferences", "events",   "externalClients",    "facilities",
    "leadLookupConfig", "leadLookupValues", "Media", "Model", "prompts",
    "registrationConsents", "templates", "tools", "traits2", "users", "Workspace", "workspaceSubscriptions"};

constexpr std::array<const char*, 4> stamp_fields = {"created", "createdBy", "updated", "updatedBy"};

[[noreturn]] void invalid(const std::string& message) { throw api_error(400, "invalid-argument", message); }

bool is_name(const std::string& s, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (!(std::isalnum(c) || c == '_')) return false;
    }
    return true;
}

std::string json_path(const std::string& field) { return "$." + field; }

struct sql_builder {
    std::string sql;
    std::vector<sql_value> binds;

    void add(const std::string& text) { sql += text; }
    void param(sql_value v) {
        sql += '?';
        binds.push_back(std::move(v));
    }
};

// A number as SQLite should compare it: whole numbers as integers, others as reals.
sql_value number_value(const json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
    }
    return v.get<double>();
}

// Condition: the value at `path` equals `v` (same JSON type and value).
void equal_condition(sql_builder& b, const std::string& path, const json& v) {
    if (v.is_string()) {
        b.add("(json_type(data, ");
        b.param(path);
        b.add(") = 'text' AND json_extract(data, ");
        b.param(path);
        b.add(") = ");
        b.param(v.get<std::string>());
        b.add(")");
    } else if (v.is_boolean()) {
        b.add("json_type(data, ");
        b.param(path);
        b.add(v.get<bool>() ? ") = 'true'" : ") = 'false'");
    } else if (v.is_null()) {
        b.add("json_type(data, ");
        b.param(path);
        b.add(") = 'null'");
    } else if (v.is_number()) {
        b.add("(json_type(data, ");
        b.param(path);
        b.add(") IN ('integer', 'real') AND json_extract(data, ");
        b.param(path);
        b.add(") = ");
        b.param(number_value(v));
        b.add(")");
    } else {
        b.add("(json_type(data, ");
        b.param(path);
        b.add(v.is_array() ? ") = 'array'" : ") = 'object'");
        b.add(" AND json_extract(data, ");
        b.param(path);
        b.add(") = json(");
        b.param(v.dump());
        b.add("))");
    }
}

// Condition on one element `e` of json_each.
void element_condition(sql_builder& b, const json& v) {
    if (v.is_string()) {
        b.add("(e.type = 'text' AND e.value = ");
        b.param(v.get<std::string>());
        b.add(")");
    } else if (v.is_boolean()) {
        b.add(v.get<bool>() ? "e.type = 'true'" : "e.type = 'false'");
    } else if (v.is_null()) {
        b.add("e.type = 'null'");
    } else if (v.is_number()) {
        b.add("(e.type IN ('integer', 'real') AND e.value = ");
        b.param(number_value(v));
        b.add(")");
    } else {
        b.add(v.is_array() ? "(e.type = 'array'" : "(e.type = 'object'");
        b.add(" AND json(e.value) = json(");
        b.param(v.dump());
        b.add("))");
    }
}

void constraint_condition(sql_builder& b, const constraint& c) {
    std::string path = json_path(c.field);
    if (c.op == "==") {
        equal_condition(b, path, c.value);
    } else if (c.op == "in") {
        b.add("(");
        for (std::size_t i = 0; i < c.value.size(); ++i) {
            if (i) b.add(" OR ");
            equal_condition(b, path, c.value[i]);
        }
        b.add(")");
    } else {  // array-contains
        b.add("(json_type(data, ");
        b.param(path);
        b.add(") = 'array' AND EXISTS (SELECT 1 FROM json_each(data, ");
        b.param(path);
        b.add(") AS e WHERE ");
        element_condition(b, c.value);
        b.add("))");
    }
}

}  // namespace detail

bool is_known_collection(const std::string& name) {
    return std::find(detail::collections.begin(), detail::collections.end(), name) != detail::collections.end();
}

bool is_field_path(const std::string& field) {
    if (field.empty() || field.size() > 300) return false;
    std::size_t start = 0;
    while (true) {
        auto dot = field.find('.', start);
        auto end = dot == std::string::npos ? field.size() : dot;
        if (!detail::is_name(field, start, end)) return false;
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

getdocs_request parse_getdocs(const json& data) {
    using detail::invalid;
    if (!data.is_object()) invalid("getDocs expects an object.");
    getdocs_request r;
    auto coll = data.find("collection");
    if (coll == data.end() || !coll->is_string()) invalid("getDocs needs a collection.");
    r.collection = coll->get<std::string>();
    if (!is_known_collection(r.collection)) invalid("Unknown collection '" + r.collection + "'.");

    if (auto cs = data.find("constraints"); cs != data.end() && !cs->is_null()) {
        if (!cs->is_array()) invalid("constraints must be a list.");
        for (const auto& c : *cs) {
            if (!c.is_object() || !c.contains("field") || !c["field"].is_string() || !c.contains("op") ||
                !c["op"].is_string() || !c.contains("value"))
                invalid("Each constraint needs field, op and value.");
            constraint k{c["field"].get<std::string>(), c["op"].get<std::string>(), c["value"]};
            if (!is_field_path(k.field)) invalid("Invalid field name '" + k.field + "'.");
            if (k.op != "==" && k.op != "in" && k.op != "array-contains")
                invalid("Unsupported operator '" + k.op + "'.");
            if (k.op == "in") {
                if (!k.value.is_array() || k.value.empty())
                    invalid("The value of an 'in' constraint must be a non-empty list.");
                if (k.value.size() > max_in_values)
                    invalid("An 'in' constraint takes at most " + std::to_string(max_in_values) + " values.");
            }
            r.constraints.push_back(std::move(k));
        }
    }

    if (auto fs = data.find("fields"); fs != data.end() && !fs->is_null()) {
        if (!fs->is_array()) invalid("fields must be a list.");
        std::vector<std::string> fields;
        for (const auto& f : *fs) {
            if (!f.is_string() || !detail::is_name(f.get<std::string>(), 0, f.get<std::string>().size()))
                invalid("Invalid field name in fields.");
            fields.push_back(f.get<std::string>());
        }
        r.fields = std::move(fields);
    }

    if (auto s = data.find("sort"); s != data.end() && !s->is_null()) {
        if (!s->is_object() || !s->contains("by") || !(*s)["by"].is_string())
            invalid("sort needs a field name in 'by'.");
        sort_spec sp{(*s)["by"].get<std::string>(), false};
        if (!is_field_path(sp.by)) invalid("Invalid sort field '" + sp.by + "'.");
        std::string order = s->contains("order") && (*s)["order"].is_string() ? (*s)["order"].get<std::string>() : "ASC";
        if (order != "ASC" && order != "DESC") invalid("sort order must be 'ASC' or 'DESC'.");
        sp.descending = order == "DESC";
        r.sort = sp;
    }
    return r;
}

std::string run_getdocs(store& db, const getdocs_request& r) {
    detail::sql_builder b;
    std::vector<std::string> out_fields;  // projected names, in output order
    if (r.fields) {
        for (const char* f : detail::stamp_fields) out_fields.emplace_back(f);
        for (const auto& f : *r.fields)
            if (f != "id" && std::find(out_fields.begin(), out_fields.end(), f) == out_fields.end())
                out_fields.push_back(f);
        b.add("SELECT id");
        for (const auto& f : out_fields) {
            b.add(", data -> ");
            b.param(detail::json_path(f));
        }
    } else {
        b.add("SELECT id, json_set(data, '$.id', id)");
    }
    b.add(" FROM documents WHERE collection = ");
    b.param(r.collection);
    for (const auto& c : r.constraints) {
        b.add(" AND ");
        detail::constraint_condition(b, c);
    }
    if (r.sort) {
        std::string path = detail::json_path(r.sort->by);
        const char* dir = r.sort->descending ? " DESC" : " ASC";
        b.add(" AND json_type(data, ");
        b.param(path);
        b.add(") IS NOT NULL ORDER BY CASE json_type(data, ");
        b.param(path);
        b.add(") WHEN 'null' THEN 0 WHEN 'false' THEN 1 WHEN 'true' THEN 1 WHEN 'integer' THEN 2 "
              "WHEN 'real' THEN 2 WHEN 'text' THEN 3 WHEN 'array' THEN 4 ELSE 5 END");
        b.add(dir);
        b.add(", json_extract(data, ");
        b.param(path);
        b.add(")");
        b.add(dir);
        b.add(", id");
        b.add(dir);
    } else {
        b.add(" ORDER BY id");
    }

    std::lock_guard lock(db.mutex());
    statement st(db.handle(), b.sql);
    st.bind_all(b.binds);
    std::string out = "[";
    bool first = true;
    while (st.step()) {
        if (!first) out += ',';
        first = false;
        if (!r.fields) {
            out += st.text(1);
            continue;
        }
        out += "{\"id\":";
        out += json(st.text(0)).dump();
        for (std::size_t i = 0; i < out_fields.size(); ++i) {
            int col = static_cast<int>(i + 1);
            if (st.is_null(col)) continue;
            out += ",\"";
            out += out_fields[i];
            out += "\":";
            out += st.text(col);
        }
        out += '}';
    }
    out += ']';
    return out;
}

}  // namespace localcloud
