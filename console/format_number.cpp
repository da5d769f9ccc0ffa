#include "console/format_number.h"

namespace {

char digit_character(int32_t digit, bool upper_case) {
    const char ten = upper_case ? 'A' : 'a';
    return static_cast<char>(digit < 10 ? '0' + digit : ten + (digit - 10));
}

// Appends `byte` until there are `wanted` bytes, and returns the new length.
int32_t fill(char* buf, int32_t length, int32_t wanted, char byte) {
    while (length < wanted) {
        buf[length++] = byte;
    }
    return length;
}

void reverse(char* buf, int32_t length) {
    for (int32_t low = 0, high = length - 1; low < high; ++low, --high) {
        const char byte = buf[low];
        buf[low] = buf[high];
        buf[high] = byte;
    }
}

} // namespace

// Division yields the last digit first, so the field is built backwards and then turned round.
int32_t format_number(char* buf, uint32_t value, uint32_t base, bool negative, int32_t width,
                      bool left_justify, char pad_char, bool upper_case) {
    int32_t length = 0;
    do {
        buf[length++] = digit_character(static_cast<int32_t>(value % base), upper_case);
        value /= base;
    } while (value != 0);

    if (negative) {
        // Zeros stand between the sign and the digits; any other fill stands before the sign.
        if (!left_justify && pad_char == '0' && width > length) {
            length = fill(buf, length, width - 1, '0');
        }
        buf[length++] = '-';
    }

    if (!left_justify) {
        length = fill(buf, length, width, pad_char);
    }
    reverse(buf, length);
    return fill(buf, length, width, ' '); // only a left-justified field can still be short
}
