/*
 * Compresses a kernel into an LZMA-alone payload: a 13-byte header, then the raw stream. Header
 * and encoder read the same options, so the property byte describes the stream that follows it.
 * Library failures become exceptions through check.
 */
#include "image/compress.h"

#include <lzma.h>

#include <array>
#include <memory>

namespace {

void check(lzma_ret result) {
    if (result == LZMA_MEM_ERROR) {
        throw std::runtime_error("not enough memory to compress the kernel");
    }
    if (result != LZMA_OK && result != LZMA_STREAM_END) {
        throw std::runtime_error("liblzma failed with code " + std::to_string(result));
    }
}

// Written here because liblzma's own .lzma encoder leaves the size out, and the loader needs it.
bytes make_header(const lzma_filter& filter, uint64_t size) {
    bytes header(5); // the property byte and the dictionary size
    check(lzma_properties_encode(&filter, header.data()));
    // Lowest byte first: a size of 0x12345 becomes 45 23 01 and five zeros.
    for (int shift = 0; shift < 64; shift += 8) {
        header.push_back(static_cast<uint8_t>(size >> shift));
    }
    return header;
}

} // namespace

bytes compress(byte_view kernel, lzma_parameters parameters) {
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, 9 | LZMA_PRESET_EXTREME)) {
        check(LZMA_OPTIONS_ERROR);
    }
    // Set after the preset, which fills in its own values for all three.
    options.lc = parameters.lc;
    options.lp = parameters.lp;
    options.pb = parameters.pb;
    // The plain LZMA1 filter would end the raw stream with a marker; this one leaves it out unless
    // `ext_flags` asks for it.
    const std::array<lzma_filter, 2> filters = {
        {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}}};

    lzma_stream stream = LZMA_STREAM_INIT;
    const std::unique_ptr<lzma_stream, void (*)(lzma_stream*)> cleanup(&stream, lzma_end);
    check(lzma_raw_encoder(&stream, filters.data()));
    stream.next_in = kernel.data();
    stream.avail_in = kernel.size();

    bytes payload = make_header(filters[0], kernel.size());
    bytes chunk(1 << 16);
    for (lzma_ret result = LZMA_OK; result != LZMA_STREAM_END;) {
        stream.next_out = chunk.data();
        stream.avail_out = chunk.size();
        result = lzma_code(&stream, LZMA_FINISH);
        check(result);
        // `next_out` marks how far this round filled the chunk, so a shorter last piece brings no
        // stale bytes along.
        payload.insert(payload.end(), chunk.data(), stream.next_out);
    }
    return payload;
}
