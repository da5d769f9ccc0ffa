#pragma once

#include <stdint.h>

// Writes `value` in `base` (2 or more), after a "-" if `negative`, as a field of at least `width`
// bytes, and returns the field's length. No NUL follows. `buf` holds max(width, 33) bytes.
//
// A left-justified field is filled with spaces, any other with `pad_char`: "-42  ", "  -42",
// "-0042".
int32_t format_number(char* buf, uint32_t value, uint32_t base, bool negative, int32_t width,
                      bool left_justify, char pad_char, bool upper_case);
