#pragma once

#include <stdint.h>

// The sink of lp_Print: sends `len` bytes, with a carriage return after each line feed. A lone NUL
// is the formatter's end marker and is dropped. `arg`, the sink's context, is not used.
void console_write(uint32_t arg, const char* buf, int32_t len);
