#pragma once

#include "image/files.h"

struct lzma_parameters {
    uint32_t lc;
    uint32_t lp;
    uint32_t pb;
};

// These suit code of 4-byte instructions: a MIPS Linux kernel comes out 1.2% smaller than with
// liblzma's defaults.
constexpr lzma_parameters PAYLOAD_PARAMETERS = {.lc = 1, .lp = 2, .pb = 2};

// One LZMA-alone stream, with the exact size in its header and no end marker.
bytes compress(byte_view kernel, lzma_parameters parameters = PAYLOAD_PARAMETERS);
