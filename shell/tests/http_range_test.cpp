/*
 * Feeds Range header texts and file sizes from a table to parse_range_header and compares what
 * comes back. The rows expect partial when at least one range fits the file, unsatisfiable when
 * well-formed ranges all miss it, and whole when the header is malformed or names another unit.
 * Each check prints the row's name, and a failing row does not stop those after it.
 */
#include <gtest/gtest.h>

#include "shell/http_range.h"

namespace {

using shell::byte_range;
using shell::range_outcome;

struct range_case {
    const char* name;
    const char* header;
    std::uint64_t size;
    range_outcome outcome;
    // Both ends are inclusive, in request order. For size 1000, bytes=-100 starts at 1000 - 100 =
    // 900 and ends at 999, the last byte.
    std::vector<byte_range> ranges;
};

TEST(range_header, parses_single_suffix_open_and_multiple_ranges) {
    const range_case cases[] = {
        {"first hundred bytes", "bytes=0-99", 1000, range_outcome::partial, {{0, 99}}},
        {"open end", "bytes=500-", 1000, range_outcome::partial, {{500, 999}}},
        {"suffix", "bytes=-100", 1000, range_outcome::partial, {{900, 999}}},
        {"suffix longer than the file", "bytes=-5000", 1000, range_outcome::partial, {{0, 999}}},
        {"last beyond the end is clamped", "bytes=990-2000", 1000, range_outcome::partial, {{990, 999}}},
        {"two ranges in request order", "bytes=10-19, 0-0", 1000, range_outcome::partial, {{10, 19}, {0, 0}}},
        {"unit letter case", "BYTES=0-1", 1000, range_outcome::partial, {{0, 1}}},
        {"one range beyond the end is dropped", "bytes=0-1,5000-6000", 1000, range_outcome::partial, {{0, 1}}},
        {"start at the end", "bytes=1000-", 1000, range_outcome::unsatisfiable, {}},
        {"empty suffix", "bytes=-0", 1000, range_outcome::unsatisfiable, {}},
        {"empty file", "bytes=0-", 0, range_outcome::unsatisfiable, {}},
        {"reversed range is ignored", "bytes=5-2", 1000, range_outcome::whole, {}},
        {"other unit is ignored", "items=0-1", 1000, range_outcome::whole, {}},
        {"garbage is ignored", "bytes=abc", 1000, range_outcome::whole, {}},
        {"missing dash is ignored", "bytes=12", 1000, range_outcome::whole, {}},
        {"negative start is ignored", "bytes=--1", 1000, range_outcome::whole, {}},
        {"overflowing number is ignored", "bytes=0-99999999999999999999999", 1000, range_outcome::whole, {}},
    };
    for (const auto& c : cases) {
        const auto result = shell::parse_range_header(c.header, c.size);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        // For the other two outcomes the list is not compared, so their rows make no promise about
        // its contents.
        if (c.outcome == range_outcome::partial) {
            EXPECT_EQ(result.ranges, c.ranges) << c.name;
        }
    }
}

}  // namespace
