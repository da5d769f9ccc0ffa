#include "lzma/stream_decoder.h"

#include "lzma/range_decoder.h"
#include "lzma/workspace.h"

namespace {

constexpr uint32_t MIN_MATCH_LENGTH = 2;
constexpr uint32_t FIRST_TREE_SLOT = 4;    // lower slots are the distance itself
constexpr uint32_t FIRST_DIRECT_SLOT = 14; // lower slots code all their bits in one tree
constexpr uint32_t ALIGN_BITS = 4;
constexpr uint32_t END_MARKER = 0; // in rep0: the coded distance 0xffffffff, plus one

// All that one pass knows. Every function that takes it is inlined, so its fields are mere locals:
// in registers as far as those reach, with the least used on the stack.
struct decoder {
    probability_model& model;
    literal_coder* const literal;
    uint8_t* const output; // also the dictionary
    const uint32_t output_size;
    const uint32_t lc;
    const uint32_t lp_mask;
    const uint32_t pb_mask;

    range_decoder rc = {};
    uint32_t position = 0;
    uint32_t state = 0; // 0 to 11: the kinds of the last few symbols
    uint8_t prev_byte = 0;

    // The last four distances, newest first; 1 is the byte just written. Between symbols, rep0 is
    // at most `position`, unless both still have their first values.
    uint32_t rep0 = 1;
    uint32_t rep1 = 1;
    uint32_t rep2 = 1;
    uint32_t rep3 = 1;
};

ALWAYS_INLINE bool follows_literal(const decoder& d) {
    return d.state < 7;
}

ALWAYS_INLINE void decode_literal(decoder& d) {
    const uint32_t context =
        ((d.position & d.lp_mask) << d.lc) + (uint32_t{d.prev_byte} >> (8 - d.lc));
    literal_coder& coder = d.literal[context];

    // After a match, the byte that would have continued it picks the trees, until a bit differs.
    bool matching = !follows_literal(d);
    uint32_t match_byte = 0;
    if (matching) {
        match_byte = d.output[d.position - d.rep0];
        d.state -= d.state < 10 ? 3 : 6;
    } else {
        d.state = d.state < 4 ? 0 : d.state - 3;
    }

    // Unrolled, `matching` is never tested: it becomes a matter of which copy runs (gain: 8.1).
    tree_node node;
#pragma GCC unroll 8
    for (int bit = 7; bit >= 0; --bit) {
        if (!matching) {
            rc_descend(d.rc, coder.plain, node);
        } else if ((match_byte & 1U << bit) != 0) {
            matching = rc_descend(d.rc, coder.matched[1], node);
        } else {
            matching = !rc_descend(d.rc, coder.matched[0], node);
        }
    }
    d.prev_byte = static_cast<uint8_t>(node.number());
    d.output[d.position++] = d.prev_byte;
}

// 2 to 273.
ALWAYS_INLINE uint32_t decode_length(range_decoder& rc, length_coder& coder, uint32_t pos_state) {
    probability* tree = coder.low[pos_state];
    uint32_t shortest = MIN_MATCH_LENGTH;
    if (rc_decode_bit(rc, coder.choice)) {
        if (rc_decode_bit(rc, coder.choice2)) {
            return MIN_MATCH_LENGTH + 16 + rc_decode_tree<8>(rc, coder.high);
        }
        tree = coder.mid[pos_state];
        shortest = MIN_MATCH_LENGTH + 8;
    }
    return shortest + rc_decode_tree<3>(rc, tree);
}

// As it is coded: 0 is the byte just written.
ALWAYS_INLINE uint32_t decode_distance(decoder& d, uint32_t length) {
    const uint32_t extra = length - MIN_MATCH_LENGTH;
    const uint32_t length_class = extra < LENGTH_CLASS_COUNT ? extra : LENGTH_CLASS_COUNT - 1;
    const uint32_t slot = rc_decode_tree<6>(d.rc, d.model.pos_slot[length_class]);
    if (slot < FIRST_TREE_SLOT) {
        return slot;
    }

    // The slot gives the two highest bits, and how many follow them.
    const uint32_t bits = (slot >> 1) - 1;
    const uint32_t base = (2 | (slot & 1)) << bits;
    if (slot < FIRST_DIRECT_SLOT) {
        probability* root = &d.model.spec_pos[base - slot];
        return base + rc_decode_reverse_tree(d.rc, root - 1, bits);
    }
    const uint32_t middle = rc_decode_direct_bits(d.rc, bits - ALIGN_BITS) << ALIGN_BITS;
    return base + middle + rc_decode_reverse_tree<ALIGN_BITS>(d.rc, d.model.align);
}

// Leaves the new distance in rep0, and returns the length.
ALWAYS_INLINE uint32_t decode_new_match(decoder& d, uint32_t pos_state) {
    d.rep3 = d.rep2;
    d.rep2 = d.rep1;
    d.rep1 = d.rep0;
    const uint32_t length = decode_length(d.rc, d.model.len_coder, pos_state);
    d.rep0 = decode_distance(d, length) + 1;
    d.state = follows_literal(d) ? 7 : 10;
    return length;
}

// Moves one of the last four distances to rep0, and returns the length.
ALWAYS_INLINE uint32_t decode_repeat(decoder& d, uint32_t pos_state) {
    if (rc_decode_bit(d.rc, d.model.is_rep_g0[d.state])) {
        uint32_t distance = d.rep1;
        if (rc_decode_bit(d.rc, d.model.is_rep_g1[d.state])) {
            distance = d.rep2;
            if (rc_decode_bit(d.rc, d.model.is_rep_g2[d.state])) {
                distance = d.rep3;
                d.rep3 = d.rep2;
            }
            d.rep2 = d.rep1;
        }
        d.rep1 = d.rep0;
        d.rep0 = distance;
    } else if (!rc_decode_bit(d.rc, d.model.is_rep0_long[d.state][pos_state])) {
        d.state = follows_literal(d) ? 9 : 11;
        return 1; // a short repeat
    }
    d.state = follows_literal(d) ? 8 : 11;
    return decode_length(d.rc, d.model.rep_len_coder, pos_state);
}

// A match that would run past the output's end is cut there.
ALWAYS_INLINE void copy_match(decoder& d, uint32_t length) {
    const uint32_t room = d.output_size - d.position;
    const uint32_t count = length > room ? room : length;
    uint8_t* to = d.output + d.position;
    const uint8_t* from = to - d.rep0;
    const uint8_t* const end = to + count;
    d.position += count;

    // Byte by byte on purpose: a match may overlap the bytes that it is writing.
    // Two to a turn of the loop (gain: 1.0).
#pragma GCC unroll 2
    do {
        d.prev_byte = *to++ = *from++;
    } while (to != end);
}

// Not inlined: a function that calls __builtin_setjmp keeps little in registers.
[[gnu::noinline]] lzma_status decode_stream(uint8_t* output, uint32_t output_size,
                                            probability* workspace, rc_exit& input_dry) {
    decoder d = {.model = *reinterpret_cast<probability_model*>(workspace),
                 .literal = reinterpret_cast<literal_coder*>(workspace + MODEL_WORDS),
                 .output = output,
                 .output_size = output_size,
                 .lc = lzma_state.lc,
                 .lp_mask = (1U << lzma_state.lp) - 1,
                 .pb_mask = (1U << lzma_state.pb) - 1};
    rc_init(d.rc, payload_cursor.next, payload_cursor.next + payload_cursor.remaining, input_dry);

    while (d.position != d.output_size) {
        const uint32_t pos_state = d.position & d.pb_mask;
        if (!rc_decode_bit(d.rc, d.model.is_match[d.state][pos_state])) {
            decode_literal(d);
            continue;
        }
        const uint32_t length = rc_decode_bit(d.rc, d.model.is_rep[d.state])
                                    ? decode_repeat(d, pos_state)
                                    : decode_new_match(d, pos_state);
        // A match must not reach back before the output's first byte. The end marker wraps round
        // and fails the same test, so it costs a valid match nothing (gain: 0.2).
        if (d.rep0 - 1 >= d.position) {
            if (d.rep0 == END_MARKER) {
                break;
            }
            return LZMA_DATA_ERROR;
        }
        copy_match(d, length);
    }
    rc_finish(d.rc);
    return LZMA_OK;
}

} // namespace

lzma_status lzma_decode(uint8_t* output, uint32_t output_size, uint32_t* workspace) {
    lzma_state.probs = workspace;
    const uint32_t words = workspace_words(lzma_state.lc, lzma_state.lp);
    for (uint32_t i = 0; i < words; ++i) {
        workspace[i] = PROB_INIT;
    }

    rc_exit input_dry;
    if (__builtin_setjmp(input_dry) != 0) {
        return LZMA_DATA_ERROR;
    }
    return decode_stream(output, output_size, workspace, input_dry);
}
