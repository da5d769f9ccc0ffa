// The bit layer of the decoder. Every operation is inlined, so that the state stays in registers.
//
// A "gain" in this folder is what scripts/bench loses without the trick, in instructions for each
// kernel byte.
#pragma once

#include "lzma/workspace.h"

#include <stdint.h>

#define ALWAYS_INLINE [[gnu::always_inline]] inline

constexpr uint32_t RC_TOP = 1 << 24;
constexpr uint32_t PROB_BITS = 11;
constexpr uint32_t PROB_ONE = 1 << PROB_BITS;
constexpr uint32_t PROB_INIT = PROB_ONE / 2;
constexpr uint32_t PROB_MOVE_BITS = 5;
constexpr uint32_t PROB_MAX = PROB_ONE - (1 << PROB_MOVE_BITS) + 1; // adaptation ends here

// Any operation can find that the input has run dry. It then does not return, but jumps to where
// __builtin_setjmp filled this buffer. So no caller has a result to test, or can forget to, and
// nothing is decoded or written after the failure. The jump needs no library.
using rc_exit = void* [5];

struct range_decoder {
    uint32_t range;
    uint32_t code;
    const uint8_t* next;
    const uint8_t* end;
    rc_exit* input_dry;
};

[[noreturn, gnu::noinline]] inline void rc_fail(rc_exit& input_dry) {
    __builtin_longjmp(input_dry, 1);
}

ALWAYS_INLINE void rc_require_byte(const range_decoder& rc) {
    if (rc.next == rc.end) [[unlikely]] {
        rc_fail(*rc.input_dry);
    }
}

ALWAYS_INLINE void rc_take_byte(range_decoder& rc) {
    rc_require_byte(rc);
    rc.code = rc.code << 8 | *rc.next++;
}

ALWAYS_INLINE void rc_init(range_decoder& rc, const uint8_t* start, const uint8_t* end,
                           rc_exit& input_dry) {
    rc = {.range = 0xffffffff, .code = 0, .next = start, .end = end, .input_dry = &input_dry};
    // The first byte is shifted out again, and so may have any value.
    for (int i = 0; i < 5; ++i) {
        rc_take_byte(rc);
    }
}

// Comes before each bit, so that a byte is taken only once a bit needs it.
ALWAYS_INLINE void rc_normalize(range_decoder& rc) {
    if (rc.range < RC_TOP) [[unlikely]] {
        rc_take_byte(rc);
        rc.range <<= 8;
    }
}

// The stream must also hold the byte that one more bit would take.
ALWAYS_INLINE void rc_finish(const range_decoder& rc) {
    if (rc.range < RC_TOP) {
        rc_require_byte(rc);
    }
}

// A place in a bit tree: node m, where the root is 1 and a bit b leads on to 2m + b. It is held as
// the byte offset of the node's word, which saves a shift on each bit (gain: 1.7).
struct tree_node {
    static constexpr uint32_t WORD = sizeof(probability);
    uint32_t offset = WORD;

    ALWAYS_INLINE uint32_t number() const { return offset / WORD; }

    ALWAYS_INLINE probability& word_in(probability* tree) const {
        return *reinterpret_cast<probability*>(reinterpret_cast<uintptr_t>(tree) + offset);
    }
};

// Each bit takes this much off its probability: the target is 0 after a 1, and PROB_MAX after a 0.
// The latter equals adding (PROB_ONE - p) >> PROB_MOVE_BITS, but its constant fits into the
// instruction (gain: 2.0).
constexpr uint32_t adaptation(probability p, probability target) {
    return static_cast<uint32_t>(static_cast<int32_t>(p - target) >> PROB_MOVE_BITS);
}

// Decodes one bit against `word`, and moves `node` on by it within the same branch (gain: 0.9).
ALWAYS_INLINE bool rc_decode_bit(range_decoder& rc, probability& word, tree_node& node) {
    rc_normalize(rc);
    const probability p = word;
    const uint32_t bound = (rc.range >> PROB_BITS) * p;
    // Zeros are a little more common, and the code is laid out for that (gain: 1.1).
    const bool bit = __builtin_expect_with_probability(rc.code >= bound, true, 0.4);

    // The outcome of a 0, which a 1 then corrects.
    uint32_t range = bound;
    uint32_t step = adaptation(p, PROB_MAX);
    node.offset *= 2;
    if (bit) {
        range = rc.range - bound;
        rc.code -= bound;
        step = adaptation(p, 0);
        node.offset += tree_node::WORD;
    }
    rc.range = range;
    word = p - step;
    return bit;
}

ALWAYS_INLINE bool rc_decode_bit(range_decoder& rc, probability& word) {
    tree_node unused;
    return rc_decode_bit(rc, word, unused);
}

// One step down a tree.
ALWAYS_INLINE bool rc_descend(range_decoder& rc, probability* tree, tree_node& node) {
    return rc_decode_bit(rc, node.word_in(tree), node);
}

// Most significant bit first. Small trees are unrolled (gain: 2.5); the one of 8 bits, for long
// matches, is too rare to be worth the room.
template <uint32_t BITS>
ALWAYS_INLINE uint32_t rc_decode_tree(range_decoder& rc, probability* tree) {
    tree_node node;
    if constexpr (BITS <= 6) {
#pragma GCC unroll 6
        for (uint32_t i = 0; i < BITS; ++i) {
            rc_descend(rc, tree, node);
        }
    } else {
        do {
            rc_descend(rc, tree, node);
        } while (node.offset < tree_node::WORD << BITS);
    }
    return node.number() - (1 << BITS);
}

// Least significant bit first.
ALWAYS_INLINE uint32_t rc_decode_reverse_tree(range_decoder& rc, probability* tree, uint32_t bits) {
    tree_node node;
    uint32_t value = 0;
    for (uint32_t weight = 1; weight != 1U << bits; weight <<= 1) {
        if (rc_descend(rc, tree, node)) {
            value |= weight;
        }
    }
    return value;
}

// The same, unrolled (gain: 1.6).
template <uint32_t BITS>
ALWAYS_INLINE uint32_t rc_decode_reverse_tree(range_decoder& rc, probability* tree) {
    tree_node node;
    uint32_t value = 0;
#pragma GCC unroll 4
    for (uint32_t i = 0; i < BITS; ++i) {
        if (rc_descend(rc, tree, node)) {
            value |= 1U << i;
        }
    }
    return value;
}

// Bits of even probability, most significant first. They push a marker bit up to the top of the
// value, which takes the place of a counter (gain: 0.5).
ALWAYS_INLINE uint32_t rc_decode_direct_bits(range_decoder& rc, uint32_t bits) {
    constexpr uint32_t MARKER = 1U << 31;
    uint32_t value = MARKER >> bits;
    while (value < MARKER) {
        rc_normalize(rc);
        rc.range >>= 1;
        value <<= 1;
        if (rc.code >= rc.range) {
            rc.code -= rc.range;
            value |= 1;
        }
    }
    return value - MARKER;
}
