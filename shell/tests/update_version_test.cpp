/*
 * Checks how dotted version texts are ordered, using two case tables and one direct test.
 * Well-formed pairs go through compare_versions and only the sign of the result is matched.
 * Malformed texts must give no order and must not count as newer, whichever side they stand on.
 */
#include <gtest/gtest.h>

#include "shell/update/version.h"

namespace {

using shell::update::compare_versions;
using shell::update::is_newer;

struct order_case {
    const char* a;
    const char* b;
    int expected;   // -1: a below b, 0: equal, 1: a above b
};

class version_order : public testing::TestWithParam<order_case> {};

TEST_P(version_order, compares_part_by_part_as_numbers) {
    const auto& c = GetParam();
    const auto got = compare_versions(c.a, c.b);
    // Ends this case on an empty result, since the next line dereferences it.
    ASSERT_TRUE(got.has_value());
    // Folds the result to its sign, so its magnitude is free: 1.10.0 against 1.4.1 need only be
    // positive.
    EXPECT_EQ(*got < 0 ? -1 : *got > 0 ? 1 : 0, c.expected) << c.a << " vs " << c.b;
}

INSTANTIATE_TEST_SUITE_P(update, version_order, testing::Values(
    order_case{"1.4.1", "1.4.1", 0},
    order_case{"1.4.2", "1.4.1", 1},
    order_case{"1.4.0", "1.4.1", -1},
    order_case{"1.10.0", "1.4.1", 1},          // plain text order would put it below
    order_case{"1.4.10", "1.4.9", 1},
    order_case{"2.0.0", "1.99.99", 1},
    order_case{"1.4", "1.4.0", 0},              // a missing part counts as 0
    order_case{"1.4.0.1", "1.4", 1},
    order_case{"01.004.1", "1.4.1", 0},         // leading zeros do not change the number
    order_case{"1.4.99999999999999999999999", "1.4.99999999999999999999998", 1},   // beyond 64 bits
    order_case{"1.4.100000000000000000000", "1.4.99999999999999999999", 1},
    order_case{"0", "0.0.0", 0}));

class not_a_version : public testing::TestWithParam<const char*> {};

TEST_P(not_a_version, has_no_order_and_is_never_newer) {
    EXPECT_FALSE(compare_versions(GetParam(), "1.4.1").has_value()) << GetParam();
    EXPECT_FALSE(is_newer(GetParam(), "1.4.1")) << GetParam();
    // 9.9.9 is high enough that false must come from rejecting the other text, not from the order.
    EXPECT_FALSE(is_newer("9.9.9", GetParam())) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(update, not_a_version, testing::Values(
    "", ".", "1.", ".1", "1..4", "v1.4.2", "1.4.2-beta", "1.4.2 ", " 1.4.2", "1,4,2", "-1.4", "+1.4", "1.4.a",
    "１.4.2",   // full-width digit
    "1.4.2\n",
    "11111111111111111111111111111111.11111111111111111111111111111111"));   // 65 characters

TEST(update_version, newer_only_when_strictly_above) {
    EXPECT_TRUE(is_newer("1.4.2", "1.4.1"));
    EXPECT_FALSE(is_newer("1.4.1", "1.4.1"));
    EXPECT_FALSE(is_newer("1.4.0", "1.4.1"));
    // The absent fourth part equals 0, so a longer text alone is not newer.
    EXPECT_FALSE(is_newer("1.4.1.0", "1.4.1"));
}

}  // namespace
