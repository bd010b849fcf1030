/*
 * Checks a getDocs request and answers it from the stored texts of one collection. parse_getdocs
 * turns the JSON into a getdocs_request or throws a 400 error, and run_getdocs relies on those
 * checks, for example that an "in" value is a list. The scan walks each document's raw text and
 * picks out spans, parsing a value only where comparing texts cannot decide or a sort key is
 * needed. Matches are then sorted if asked, and the answer is put together from the same spans,
 * mostly by copying.
 */
#include "query.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

#include "raw_json.hpp"

namespace localcloud {

namespace detail {

// The lookup compares names one by one and is case-sensitive, so their order does not matter. The
// size must grow with the list, but one too large would leave null pointers for
// is_known_collection to compare.
constexpr std::array<const char*, 17> collections = {
    "content", "contentReferences", "events",   "externalClients",    "facilities",
    "leadLookupConfig", "leadLookupValues", "Media", "Model", "prompts",
    "registrationConsents", "templates", "tools", "traits2", "users", "Workspace", "workspaceSubscriptions"};

constexpr std::array<const char*, 4> stamp_fields = {"created", "createdBy", "updated", "updatedBy"};

[[noreturn]] void invalid(const std::string& message) { throw api_error(400, "invalid-argument", message); }

// Checks the half-open range from..to. An empty range fails, which is how is_field_path refuses
// "a..b", ".a" and "a.".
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
    // "a.b" gives {"a", "b"}. There is at least one part even for an empty text, so path[0] in
    // run_getdocs exists.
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
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
        // taken for control characters.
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
    // 1 equals 1.0 through the double comparison. Two whole numbers must also match exactly,
    // because 9007199254740992 and 9007199254740993 become the same double.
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
    // The kind decides first, so 10 sorts before "2".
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
    // Lists and objects are ordered by their JSON text, not element by element: [10] comes before
    // [9], as '1' is less than '9'.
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

// invalid() does not return, so each line may use what the checks above it have established. For
// constraints, fields and sort, null counts as absent.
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

    // An empty list is not the same as no list: it leaves r.fields set, and the answer then holds
    // only the id and the stamp fields, where an absent one gives whole documents.
    if (auto fs = data.find("fields"); fs != data.end() && !fs->is_null()) {
        if (!fs->is_array()) invalid("fields must be a list.");
        std::vector<std::string> fields;
        for (const auto& f : *fs) {
            // Only top-level names pass here; a dot, allowed in constraints and sort, is refused.
            // The names are later written into the answer without escaping, which is_name makes
            // possible.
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
        // A missing order, or one that is not text, means ASC; other text, "asc" included, is
        // refused.
        std::string order = s->contains("order") && (*s)["order"].is_string() ? (*s)["order"].get<std::string>() : "ASC";
        if (order != "ASC" && order != "DESC") invalid("sort order must be 'ASC' or 'DESC'.");
        sp.descending = order == "DESC";
        r.sort = sp;
    }
    return r;
}

namespace detail {

json parse_span(std::string_view span) { return json::parse(span.begin(), span.end()); }

// A constraint made ready for many documents: its path, and the texts that a plain stored value
// equal to one of its values would have (null when a value must be compared as parsed).
struct prepared_constraint {
    // Points into the request's constraints, so the request has to outlive the prepared list.
    const constraint* c;
    std::vector<std::string> path;
    std::vector<std::optional<std::string>> texts;  // "==": one; "in": one per value
};

// Texts, flags and null compare as their stored text, unless escapes could spell one value two ways.
std::optional<std::string> comparable_text(const json& v) {
    // Numbers are left out because 1 and 1.0 are equal but spelled differently; lists and objects
    // can hold such numbers, so they are compared as parsed too.
    if (!(v.is_string() || v.is_boolean() || v.is_null())) return std::nullopt;
    std::string text = v.dump();
    if (text.find('\\') != std::string::npos) return std::nullopt;
    return text;
}

bool span_equals(std::string_view span, const json& value, const std::optional<std::string>& text) {
    if (text && span.find('\\') == std::string_view::npos) return span == *text;
    return same_value(parse_span(span), value);
}

bool passes_span(std::string_view span, const prepared_constraint& p) {
    // texts[i] belongs to c.value[i], as run_getdocs fills them in the same order. For
    // array-contains texts stays empty and must not be indexed.
    const constraint& c = *p.c;
    if (c.op == "==") return span_equals(span, c.value, p.texts[0]);
    if (c.op == "in") {
        for (std::size_t i = 0; i < c.value.size(); ++i)
            if (span_equals(span, c.value[i], p.texts[i])) return true;
        return false;
    }
    if (span.empty() || span.front() != '[') return false;  // array-contains looks into lists only
    for (const auto& element : parse_span(span))
        if (same_value(element, c.value)) return true;
    return false;
}

// The stored text of a field path in a document text; nullopt when the document lacks it.
std::optional<std::string_view> field_span(std::string_view doc, const std::vector<std::string>& path,
                                           std::optional<std::string_view> top) {
    // top is already the value of path[0], so the steps start at 1: for "a.b.c" they look up b in
    // it, then c. A missing step ends the loop with nullopt.
    std::optional<std::string_view> cur = top;
    for (std::size_t i = 1; cur && i < path.size(); ++i) cur = raw_json::member(*cur, path[i]);
    (void)doc;
    return cur;
}

}  // namespace detail

std::string run_getdocs(store& db, const getdocs_request& r) {
    std::vector<std::string> out_fields;  // projected names, in output order
    // With fields title, id, created, title the names become created, createdBy, updated,
    // updatedBy, title. id is dropped because it is written from the document's own key.
    if (r.fields) {
        for (const char* f : detail::stamp_fields) out_fields.emplace_back(f);
        for (const auto& f : *r.fields)
            if (f != "id" && std::find(out_fields.begin(), out_fields.end(), f) == out_fields.end())
                out_fields.push_back(f);
    }

    std::vector<detail::prepared_constraint> prepared;
    for (const auto& c : r.constraints) {
        detail::prepared_constraint p{&c, detail::split_field(c.field), {}};
        if (c.op == "==") p.texts.push_back(detail::comparable_text(c.value));
        if (c.op == "in")
            for (const auto& v : c.value) p.texts.push_back(detail::comparable_text(v));
        prepared.push_back(std::move(p));
    }
    std::vector<std::string> sort_path = r.sort ? detail::split_field(r.sort->by) : std::vector<std::string>();

    // The top-level names a document is read for, found in one walk over its members: slot k of
    // `wanted` is filled with the value of the member named names[k].
    std::vector<std::string> names;
    // Gives each distinct name one slot, so a name used by a constraint, the sort and the output
    // is looked for once. These calls have to come before wanted is sized from names.
    auto slot_of = [&](const std::string& name) {
        auto it = std::find(names.begin(), names.end(), name);
        if (it != names.end()) return static_cast<std::size_t>(it - names.begin());
        names.push_back(name);
        return names.size() - 1;
    };
    std::vector<std::size_t> constraint_slot, out_slot;
    for (const auto& p : prepared) constraint_slot.push_back(slot_of(p.path[0]));
    std::size_t sort_slot = r.sort ? slot_of(sort_path[0]) : 0;
    for (const auto& f : out_fields) out_slot.push_back(slot_of(f));
    std::size_t id_slot = r.fields ? 0 : slot_of("id");  // whole documents: a stored "id" gives way

    // The view is this call's own: the scan holds no lock, so writers and other readers go on.
    collection_ptr view = db.collection(r.collection);
    // id, raw and spans point into the documents of view, so view has to stay in scope until the
    // answer is written. key is a parsed copy and stays null without a sort.
    struct match {
        const std::string* id;
        const std::string* raw;
        json key;
        std::vector<std::optional<std::string_view>> spans;
    };
    std::vector<match> matches;
    std::vector<std::optional<std::string_view>> wanted(names.size());
    for (const auto& [id, docp] : view->docs) {  // by document id
        std::string_view raw = docp->raw;
        std::fill(wanted.begin(), wanted.end(), std::nullopt);
        // Counts the unfilled slots; the walk over the members stops at 0. names is never empty
        // here: it holds at least the stamp fields or "id".
        std::size_t left = names.size();
        bool well_formed = raw_json::for_each_member(raw, [&](std::string_view key, std::string_view value) {
            for (std::size_t k = 0; k < names.size(); ++k)
                if (!wanted[k] && key == names[k]) {
                    wanted[k] = value;
                    --left;
                }
            return left > 0;
        });
        if (!well_formed) continue;  // a stored text that is not an object is never listed
        bool ok = true;
        // All constraints must hold, and a missing field fails any of them: == null finds a stored
        // null but not an absent field.
        for (std::size_t i = 0; ok && i < prepared.size(); ++i) {
            auto span = detail::field_span(raw, prepared[i].path, wanted[constraint_slot[i]]);
            ok = span && detail::passes_span(*span, prepared[i]);
        }
        if (!ok) continue;
        json key;
        if (r.sort) {
            auto span = detail::field_span(raw, sort_path, wanted[sort_slot]);
            if (!span) continue;  // documents without the sort field are left out
            key = detail::parse_span(*span);
        }
        matches.push_back({&id, &docp->raw, std::move(key), wanted});
    }
    if (r.sort) {
        bool desc = r.sort->descending;
        // Equal keys are ordered by id, and DESC turns that round too: ids a and b with the same
        // key come out as b, a.
        std::stable_sort(matches.begin(), matches.end(), [desc](const match& a, const match& b) {
            int c = detail::compare_values(a.key, b.key);
            if (c == 0) c = a.id->compare(*b.id);
            return desc ? c > 0 : c < 0;
        });
    }

    std::string out;
    std::size_t estimate = 2;
    // For a whole document 10 covers what is added: {"a":1} with id x counts 7 + 1 + 10 = 18 and
    // takes 17 with its separating comma. 160 is a flat figure for a projection; out still grows
    // when the sum is too small.
    for (const auto& m : matches) estimate += r.fields ? 160 : m.raw->size() + m.id->size() + 10;
    out.reserve(estimate);
    detail::json_writer writer(out);
    out += '[';
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const auto& m = matches[i];
        if (i) out += ',';
        if (!r.fields) {
            std::string_view raw = *m.raw;
            // Rebuilds the object without its stored id. Each kept member is followed by a comma,
            // since the id still comes after it: {"id":"q","a":1} stored under d7 gives
            // {"a":1,"id":"d7"}.
            if (m.spans[id_slot]) {  // the document id wins over a stored field of that name
                out += '{';
                raw_json::for_each_member(raw, [&](std::string_view key, std::string_view value) {
                    if (key == "id") return true;
                    out += '"';
                    out.append(key);
                    out += "\":";
                    out.append(value);
                    out += ',';
                    return true;
                });
            } else {
                while (!raw.empty() && raw_json::is_space(raw.back())) raw.remove_suffix(1);
                raw.remove_suffix(1);  // the closing brace
                while (!raw.empty() && raw_json::is_space(raw.back())) raw.remove_suffix(1);
                out.append(raw);
                // Only "{" is left of an empty object, which takes no comma: {} gives {"id":"d7"},
                // while {"a":1} gives {"a":1,"id":"d7"}.
                if (raw.size() > 1) out += ',';
            }
            out += "\"id\":";
            writer.text(*m.id);
            out += '}';
            continue;
        }
        out += "{\"id\":";
        writer.text(*m.id);
        for (std::size_t k = 0; k < out_fields.size(); ++k) {
            const auto& span = m.spans[out_slot[k]];
            // A field the document lacks is left out, while a stored null is written as null.
            if (!span) continue;
            out += ",\"";
            out += out_fields[k];
            out += "\":";
            out.append(*span);
        }
        out += '}';
    }
    out += ']';
    return out;
}

}  // namespace localcloud
