#pragma once

#include "lzma/payload.h"

#include <stdint.h>

// Decodes the range-coded data at payload_cursor with the parameters in lzma_state, as
// lzma_read_header left them. It stops after `output_size` bytes, or earlier at an end marker.
// `workspace` has room for workspace_words(lc, lp) words.
//
// Whatever the data, it reads only the payload and the output that it has written, and writes only
// the output, the workspace and lzma_state.probs. The result is LZMA_OK or LZMA_DATA_ERROR.
lzma_status lzma_decode(uint8_t* output, uint32_t output_size, uint32_t* workspace);
