/*
 * Turns a format and its arguments into runs of bytes for console_write. lp_Print alternates
 * between plain text, which goes out straight from the format, and conversions, which are parsed
 * through a `format` reference that the helpers advance and are laid out in one field on its
 * stack. Widths and text lengths pass through require_fit before that field is filled.
 */
#include "console/print.h"

#include "console/format_number.h"
#include "console/hardware.h"
#include "console/write.h"

namespace {

struct conversion {
    bool left_justify;
    char pad_char;
    int32_t width;
};

void require_fit(int32_t length) {
    if (length > PRINT_BUF_SIZE) {
        constexpr int32_t FATAL_TEXT_LENGTH = 24;
        console_write(0, "fatal error in lp_Print!", FATAL_TEXT_LENGTH);
        loop_forever();
    }
}

// The length of `text` up to `stop` or its NUL, which must be within the limit.
int32_t measure(const char* text, char stop) {
    int32_t length = 0;
    while (text[length] != stop && text[length] != '\0') {
        // 256 bytes and then a NUL pass; a 257th byte halts the processor, so a caller gets no
        // longer length back.
        require_fit(++length);
    }
    return length;
}

bool is_digit(char byte) {
    return byte >= '0' && byte <= '9';
}

bool skip(const char*& format, char byte) {
    if (*format != byte) {
        return false;
    }
    ++format;
    return true;
}

// The value stops growing once it is past the limit, so no number of digits can make it wrap.
int32_t read_decimal(const char*& format) {
    int32_t value = 0;
    for (; is_digit(*format); ++format) {
        // For "99999" the value goes 9, 99, 999 and stays there: still above 256, so require_fit
        // refuses the width.
        if (value <= PRINT_BUF_SIZE) {
            value = value * 10 + (*format - '0');
        }
    }
    return value;
}

// Reads from just after the "%", and leaves `format` at the conversion character.
conversion read_conversion(const char*& format) {
    skip(format, 'l');
    // "%-05d" gives left, '0' and 5. In "%0-5d" the '-' comes too late: it becomes the conversion
    // character, and "5d" is plain text.
    const bool left_justify = skip(format, '-');
    const char pad_char = skip(format, '0') ? '0' : ' ';
    const int32_t width = read_decimal(format);
    if (skip(format, '.')) {
        read_decimal(format);
    }
    return {left_justify, pad_char, width};
}

// 0 for a character that names no number conversion.
uint32_t number_base(char letter) {
    switch (letter) {
    case 'b':
        return 2;
    case 'o':
    case 'O':
        return 8;
    case 'd':
    case 'D':
    case 'u':
    case 'U':
        return 10;
    case 'x':
    case 'X':
        return 16;
    default:
        return 0;
    }
}

void print_number(char* field, const conversion& how, char letter, uint32_t word) {
    require_fit(how.width);
    // The sign is split off here: 0xFFFFFFFB under 'd' goes on as 5 with `negative` set, under 'u'
    // as 4294967291. Unsigned negation also holds for the lowest value, 0x80000000.
    const bool negative = (letter == 'd' || letter == 'D') && static_cast<int32_t>(word) < 0;
    const int32_t length =
        format_number(field, negative ? 0 - word : word, number_base(letter), negative, how.width,
                      how.left_justify, how.pad_char, letter == 'X');
    console_write(0, field, length);
}

void print_text(char* field, const conversion& how, const char* text, int32_t length) {
    require_fit(how.width);
    const int32_t total = how.width > length ? how.width : length;
    // "ab" in width 5 gives total 5 and start 3, so three blanks come first. Text is padded with
    // blanks even if the conversion asks for '0'.
    const int32_t start = how.left_justify ? 0 : total - length;
    for (int32_t i = 0; i < total; ++i) {
        field[i] = i >= start && i < start + length ? text[i - start] : ' ';
    }
    console_write(0, field, total);
}

} // namespace

void lp_Print(const char* format, va_list args) {
    char field[PRINT_BUF_SIZE];
    for (;;) {
        const int32_t run = measure(format, '%');
        console_write(0, format, run);
        format += run;
        if (!skip(format, '%')) {
            break;
        }

        const conversion how = read_conversion(format);
        const char letter = *format;
        // The format ended inside a conversion. `format` stays on the NUL, so the next round finds
        // an empty run and leaves the loop.
        if (letter == '\0') {
            continue;
        }
        if (number_base(letter) != 0) {
            print_number(field, how, letter, va_arg(args, uint32_t));
        } else if (letter == 'c') {
            const auto byte = static_cast<char>(va_arg(args, uint32_t));
            print_text(field, how, &byte, 1);
        } else if (letter == 's') {
            const char* text = va_arg(args, const char*);
            print_text(field, how, text, measure(text, '\0'));
        } else {
            console_write(0, format, 1);
        }
        ++format;
    }
    console_write(0, "", 1); // the end marker
}

void console_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    lp_Print(format, args);
    va_end(args);
}
