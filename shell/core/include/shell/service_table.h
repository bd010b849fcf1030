#pragma once
// A service answers its operations from one static table of name → handler. The table is the only
// record of what a service carries out: the app asks the service (`handles`) before it calls it,
// so no list elsewhere has to be kept in step with the code.
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "shell/app.h"

namespace shell {

// One row of a service's table: the operation's name after the service's name and the dot, and
// the function that answers it through msg.reply (call_error and other exceptions become the
// call's rejection at the app's boundary).
template <class Handler>
struct operation {
    std::string_view name;
    Handler run;
};

// The row named `name`, or nullptr.
template <class Table>
constexpr auto find_operation_in(const Table& table, std::string_view name) -> decltype(std::data(table)) {
    for (const auto& row : table)
        if (row.name == name) return &row;
    return nullptr;
}

// Whether no name stands twice (a second row of a name could never be reached).
template <class Table>
constexpr bool has_unique_names(const Table& table) {
    for (auto a = std::begin(table); a != std::end(table); ++a)
        for (auto b = std::next(a); b != std::end(table); ++b)
            if (a->name == b->name) return false;
    return true;
}

template <class Table>
std::vector<std::string_view> operation_names(const Table& table) {
    std::vector<std::string_view> names;
    for (const auto& row : table) names.push_back(row.name);
    return names;
}

// "Command {name} not found": the answer to an operation that a service has no row for.
void reject_unknown_operation(const invoke_message& msg);

// The handler of operations that need nothing beyond the app and the call.
using plain_handler = void (*)(app& owner, invoke_message& msg);

// A service without state of its own: a name and a table of plain handlers.
class table_service final : public service {
public:
    table_service(std::string_view name, std::span<const operation<plain_handler>> table)
        : m_name(name), m_table(table) {}

    std::string_view name() const override { return m_name; }
    std::vector<std::string_view> operations() const override { return operation_names(m_table); }
    bool handles(std::string_view op) const override { return find_operation_in(m_table, op) != nullptr; }
    void call(app& owner, std::string_view op, invoke_message& msg) override {
        if (const auto* row = find_operation_in(m_table, op)) return row->run(owner, msg);
        reject_unknown_operation(msg);
    }

private:
    std::string_view m_name;
    std::span<const operation<plain_handler>> m_table;
};

}  // namespace shell
