#pragma once

#include <stdint.h>

// For each line that holds a byte of the range, lowest first: writes it back and invalidates it in
// the data cache, then invalidates it in the instruction cache. No sync follows.
extern "C" void flush_cache_range(uint32_t start, uint32_t length);
