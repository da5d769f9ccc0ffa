#include "lzma/payload.h"

#include "boot/kernel_image.h"

payload_cursor_record payload_cursor;
lzma_state_record lzma_state;

namespace {

// The property byte is (pb * 5 + lp) * 9 + lc.
constexpr uint32_t LP_WEIGHT = 9;
constexpr uint32_t PB_WEIGHT = 5 * LP_WEIGHT;
constexpr uint32_t PROPERTY_LIMIT = 5 * PB_WEIGHT;

uint32_t read_little_endian_word() {
    uint32_t word = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        word |= payload_read_byte() << shift;
    }
    return word;
}

// Subtracts `weight` from `rest` as often as it goes, and says how often that was.
uint32_t take_digit(uint32_t& rest, uint32_t weight) {
    uint32_t digit = 0;
    for (; rest >= weight; rest -= weight) {
        ++digit;
    }
    return digit;
}

} // namespace

uint32_t payload_read_byte() {
    --payload_cursor.remaining;
    return *payload_cursor.next++;
}

lzma_status lzma_read_header() {
    uint32_t properties = payload_read_byte();
    read_little_endian_word(); // the dictionary size: the whole output is the dictionary here
    kernel_image.size = read_little_endian_word();
    read_little_endian_word(); // the size's high word

    if (properties >= PROPERTY_LIMIT) {
        return LZMA_BAD_PROPERTIES;
    }
    lzma_state.pb = take_digit(properties, PB_WEIGHT);
    lzma_state.lp = take_digit(properties, LP_WEIGHT);
    lzma_state.lc = properties;
    return LZMA_OK;
}
