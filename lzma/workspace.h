// The layout of the probability workspace: one probability_model, then the literal coders.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The chance that the next bit is 0, in 2048ths.
using probability = uint32_t;

constexpr uint32_t STATE_COUNT = 12;
constexpr uint32_t POS_STATE_COUNT = 16; // room for the largest pb, whatever the stream's is
constexpr uint32_t LENGTH_CLASS_COUNT = 4;

// A tree of n bits takes 2^n words, of which word 0 is never read.
struct length_coder {
    probability choice;
    probability choice2;
    probability low[POS_STATE_COUNT][1 << 3];
    probability mid[POS_STATE_COUNT][1 << 3];
    probability high[1 << 8];
};

struct probability_model {
    probability is_match[STATE_COUNT][POS_STATE_COUNT];
    probability is_rep[STATE_COUNT];
    probability is_rep_g0[STATE_COUNT];
    probability is_rep_g1[STATE_COUNT];
    probability is_rep_g2[STATE_COUNT];
    probability is_rep0_long[STATE_COUNT][POS_STATE_COUNT];
    probability pos_slot[LENGTH_CLASS_COUNT][1 << 6];
    probability spec_pos[114]; // the trees of slots 4 to 13, packed without their words 0
    probability align[1 << 4];
    length_coder len_coder;
    length_coder rep_len_coder;
};

struct literal_coder {
    probability plain[1 << 8];
    probability matched[2][1 << 8]; // by the match byte's bit
};

constexpr uint32_t MODEL_WORDS = sizeof(probability_model) / sizeof(probability);
constexpr uint32_t LITERAL_CODER_WORDS = sizeof(literal_coder) / sizeof(probability);

constexpr uint32_t workspace_words(uint32_t lc, uint32_t lp) {
    return MODEL_WORDS + (LITERAL_CODER_WORDS << (lc + lp));
}

static_assert(offsetof(length_coder, low) == 4 * 2);
static_assert(offsetof(length_coder, mid) == 4 * 130);
static_assert(offsetof(length_coder, high) == 4 * 258);
static_assert(offsetof(probability_model, is_rep) == 4 * 192);
static_assert(offsetof(probability_model, is_rep_g0) == 4 * 204);
static_assert(offsetof(probability_model, is_rep_g1) == 4 * 216);
static_assert(offsetof(probability_model, is_rep_g2) == 4 * 228);
static_assert(offsetof(probability_model, is_rep0_long) == 4 * 240);
static_assert(offsetof(probability_model, pos_slot) == 4 * 432);
static_assert(offsetof(probability_model, spec_pos) == 4 * 688);
static_assert(offsetof(probability_model, align) == 4 * 802);
static_assert(offsetof(probability_model, len_coder) == 4 * 818);
static_assert(offsetof(probability_model, rep_len_coder) == 4 * 1332);
static_assert(MODEL_WORDS == 1846 && LITERAL_CODER_WORDS == 768);
