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

// A field path split at its dots once, then looked up in many documents.
std::vector<std::string> split_field(const std::string& field) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto dot = field.find('.', start);
        parts.push_back(field.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// The value at a field path, or nullptr when the document lacks it.
const json* field_value(const json& doc, const std::vector<std::string>& path) {
    const json* cur = &doc;
    for (const auto& name : path) {
        if (!cur->is_object()) return nullptr;
        auto it = cur->find(name);
        if (it == cur->end()) return nullptr;
        cur = &*it;
    }
    return cur;
}

// Writes compact JSON into one text; made once per answer (a serializer is costly to make).
class json_writer {
public:
    explicit json_writer(std::string& out) : m_out(out), m_ser(nlohmann::detail::output_adapter<char>(out), ' ') {}
    void value(const json& v) { m_ser.dump(v, false, false, 0); }
    // A text; the common one that needs no escaping is copied as it is.
    void text(const std::string& s) {
        bool plain = std::none_of(s.begin(), s.end(), [](char c) {
            return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
        });
        if (!plain) {
            value(json(s));
            return;
        }
        m_out += '"';
        m_out += s;
        m_out += '"';
    }

private:
    std::string& m_out;
    nlohmann::detail::serializer<json> m_ser;
};

// Equality as the database compares values: same kind and value; whole and fractional numbers alike.
bool same_value(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>() &&
                                               (a.is_number_float() || b.is_number_float() || a == b);
    if (a.type() != b.type()) return false;
    return a == b;
}

bool passes(const json& doc, const constraint& c, const std::vector<std::string>& path) {
    const json* v = field_value(doc, path);
    if (!v) return false;
    if (c.op == "==") return same_value(*v, c.value);
    if (c.op == "in") {
        for (const auto& option : c.value)
            if (same_value(*v, option)) return true;
        return false;
    }
    if (!v->is_array()) return false;  // array-contains
    for (const auto& element : *v)
        if (same_value(element, c.value)) return true;
    return false;
}

// Order of kinds when sorting mixed values: null, flags, numbers, text, lists, objects.
int kind_rank(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return 0;
        case json::value_t::boolean: return 1;
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return 2;
        case json::value_t::string: return 3;
        case json::value_t::array: return 4;
        default: return 5;
    }
}

// Text compares byte by byte, which for UTF-8 is code-point order.
int compare_values(const json& a, const json& b) {
    int ra = kind_rank(a), rb = kind_rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 2) {
        double x = a.get<double>(), y = b.get<double>();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ra == 3) {
        int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (ra == 1) return a.get<bool>() == b.get<bool>() ? 0 : (a.get<bool>() ? 1 : -1);
    if (ra == 0) return 0;
    std::string x = a.dump(), y = b.dump();
    return x < y ? -1 : (y < x ? 1 : 0);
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
    std::vector<std::string> out_fields;  // projected names, in output order
    if (r.fields) {
        for (const char* f : detail::stamp_fields) out_fields.emplace_back(f);
        for (const auto& f : *r.fields)
            if (f != "id" && std::find(out_fields.begin(), out_fields.end(), f) == out_fields.end())
                out_fields.push_back(f);
    }

    std::vector<std::vector<std::string>> paths;
    for (const auto& c : r.constraints) paths.push_back(detail::split_field(c.field));
    std::vector<std::string> sort_path = r.sort ? detail::split_field(r.sort->by) : std::vector<std::string>();

    // The view is this call's own: the scan holds no lock, so writers and other readers go on.
    collection_ptr view = db.collection(r.collection);
    struct match {
        const std::string* id;
        const cached_doc* doc;
        const json* key;
    };
    std::vector<match> matches;
    for (const auto& [id, docp] : view->docs) {  // by document id
        const cached_doc& doc = *docp;
        bool ok = true;
        for (std::size_t i = 0; ok && i < r.constraints.size(); ++i) ok = detail::passes(doc.data, r.constraints[i], paths[i]);
        if (!ok) continue;
        const json* key = nullptr;
        if (r.sort) {
            key = detail::field_value(doc.data, sort_path);
            if (!key) continue;  // documents without the sort field are left out
        }
        matches.push_back({&id, docp.get(), key});
    }
    if (r.sort) {
        bool desc = r.sort->descending;
        std::stable_sort(matches.begin(), matches.end(), [desc](const match& a, const match& b) {
            int c = detail::compare_values(*a.key, *b.key);
            if (c == 0) c = a.id->compare(*b.id);
            return desc ? c > 0 : c < 0;
        });
    }

    std::vector<std::pair<const std::string*, std::size_t>> by_name;  // projected names in key order
    for (std::size_t k = 0; k < out_fields.size(); ++k) by_name.emplace_back(&out_fields[k], k);
    std::sort(by_name.begin(), by_name.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    std::vector<const json*> found(out_fields.size());

    std::string out;
    std::size_t estimate = 2;
    for (const auto& m : matches) estimate += r.fields ? 160 : m.doc->raw.size() + m.id->size() + 10;
    out.reserve(estimate);
    detail::json_writer writer(out);
    out += '[';
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const auto& m = matches[i];
        if (i) out += ',';
        if (!r.fields) {
            if (m.doc->data.contains("id")) {  // the document id wins over a stored field of that name
                json copy = m.doc->data;
                copy["id"] = *m.id;
                writer.value(copy);
                continue;
            }
            if (m.doc->data.empty()) {
                out += '{';
            } else {
                out.append(m.doc->raw, 0, m.doc->raw.size() - 1);
                out += ',';
            }
            out += "\"id\":";
            writer.text(*m.id);
            out += '}';
            continue;
        }
        out += "{\"id\":";
        writer.text(*m.id);
        // One walk over the document's keys (kept sorted) against the sorted field names.
        std::fill(found.begin(), found.end(), nullptr);
        const auto& object = m.doc->data.get_ref<const json::object_t&>();
        auto it = object.begin();
        for (std::size_t k = 0; it != object.end() && k < by_name.size();) {
            int c = it->first.compare(*by_name[k].first);
            if (c < 0) {
                ++it;
            } else if (c > 0) {
                ++k;
            } else {
                found[by_name[k].second] = &it->second;
                ++it;
                ++k;
            }
        }
        for (std::size_t k = 0; k < out_fields.size(); ++k) {
            if (!found[k]) continue;
            out += ",\"";
            out += out_fields[k];
            out += "\":";
            writer.value(*found[k]);
        }
        out += '}';
    }
    out += ']';
    return out;
}

}  // namespace localcloud
