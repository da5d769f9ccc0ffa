// The payload is one LZMA-alone stream: a 13-byte header, then range-coded data.
#pragma once

#include <stdint.h>

enum lzma_status { LZMA_OK, LZMA_BAD_PROPERTIES, LZMA_DATA_ERROR };

struct payload_cursor_record {
    uint32_t remaining;
    const uint8_t* next;
};

struct lzma_state_record {
    uint32_t lc;     // bits of the previous byte that choose a literal coder, 0 to 8
    uint32_t lp;     // bits of the position that choose a literal coder, 0 to 4
    uint32_t pb;     // bits of the position in the other contexts, 0 to 4
    uint32_t* probs; // the probability workspace; recorded, never read back
};

extern payload_cursor_record payload_cursor;
extern lzma_state_record lzma_state;

// Takes one byte from payload_cursor. The caller makes sure that one remains.
uint32_t payload_read_byte();

// Reads the whole header from payload_cursor and sets kernel_image.size, whatever the result.
// On LZMA_OK it also sets lc, lp and pb in lzma_state.
lzma_status lzma_read_header();
