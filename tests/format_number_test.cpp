/*
 * Calls format_number directly with combinations of sign, base, width and padding, and checks both
 * the buffer and the returned length.
 */
#include "console/format_number.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

// What console_printf can ask for is tested through it; these are the rest.
TEST(format_number, fields) {
    const struct {
        uint32_t value;
        uint32_t base;
        bool negative;
        int32_t width;
        bool left_justify;
        char pad_char;
        std::string field;
    } cases[] = {
        {0, 10, true, 0, false, ' ', "-0"},
        {0, 10, true, 4, false, '0', "-000"},
        {42, 10, true, 3, false, '0', "-42"},
        {42, 10, true, 4, false, '0', "-042"},
        {42, 10, true, 6, false, '*', "***-42"},
        {42, 10, true, 6, true, '*', "-42   "},
        {42, 10, false, -1, false, '0', "42"},
        {42, 10, true, INT_MIN, false, '0', "-42"},
        {35 * 36 + 10, 36, false, 0, false, ' ', "za"},
        {0xffffffff, 2, true, 0, false, ' ', "-" + std::string(32, '1')},
    };
    for (const auto& c : cases) {
        std::vector<char> buf(c.field.size()); // exact, so that the sanitizer sees a byte too many
        const int32_t length = format_number(buf.data(), c.value, c.base, c.negative, c.width,
                                             c.left_justify, c.pad_char, false);
        EXPECT_EQ(std::string(buf.begin(), buf.end()), c.field);
        EXPECT_EQ(length, c.field.size());
    }
}
