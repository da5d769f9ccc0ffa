// An LZMA encoder that writes the symbols it is told to, legal or not. It shares nothing with the
// decoder, and finds each probability by its word number in the workspace.
#pragma once

#include "image/compress.h"

#include <algorithm>
#include <array>
#include <bit>
#include <random>

class stream_writer {
public:
    explicit stream_writer(lzma_parameters parameters = {.lc = 3, .lp = 0, .pb = 2})
        : parameters_(parameters), words_(1846 + (768U << (parameters.lc + parameters.lp)), 1024) {}

    stream_writer& literals(std::string_view text) {
        for (const char byte : text) {
            literal(static_cast<uint8_t>(byte));
        }
        return *this;
    }

    stream_writer& literal(uint8_t byte) {
        bit(IS_MATCH + state_and_position(), 0);
        const uint32_t previous = output_.empty() ? 0 : output_.back();
        const uint32_t context =
            (position_bits(parameters_.lp) << parameters_.lc) + (previous >> (8 - parameters_.lc));
        const uint32_t match_byte = state_ >= 7 ? output_[output_.size() - reps_[0]] : 0;
        for (uint32_t left = 8; left > 0; --left) {
            const bool matching = state_ >= 7 && (byte ^ match_byte) >> left == 0;
            const uint32_t tree = matching ? 0x100U << (match_byte >> (left - 1) & 1) : 0;
            bit(LITERAL + 0x300 * context + tree + ((0x100U | byte) >> left),
                uint32_t{byte} >> (left - 1) & 1);
        }
        state_ = std::array<uint32_t, 12>{0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5}[state_];
        output_.push_back(byte);
        return *this;
    }

    // A distance of 1 is the byte just written.
    stream_writer& match(uint32_t distance, uint32_t length) {
        bit(IS_MATCH + state_and_position(), 1);
        bit(IS_REP + state_, 0);
        write_length(LEN_CODER, length);
        write_distance(distance - 1, length);
        reps_ = {distance, reps_[0], reps_[1], reps_[2]};
        return copy(length, state_ < 7 ? 7 : 10);
    }

    // Of the distance `index` places back; index 0 with length 1 is the short repeat.
    stream_writer& repeat(uint32_t index, uint32_t length) {
        bit(IS_MATCH + state_and_position(), 1);
        bit(IS_REP + state_, 1);
        for (uint32_t step = 0; step <= std::min(index, 2U); ++step) {
            bit(IS_REP_G0 + 12 * step + state_, index > step);
        }
        if (index == 0) {
            bit(IS_REP0_LONG + state_and_position(), length > 1);
        }
        if (length == 1) {
            return copy(1, state_ < 7 ? 9 : 11);
        }
        write_length(REP_LEN_CODER, length);
        std::rotate(reps_.begin(), reps_.begin() + index, reps_.begin() + index + 1);
        return copy(length, state_ < 7 ? 8 : 11);
    }

    stream_writer& end_marker() { return match(0, 2); }

    // The whole payload, with `size` in its header.
    bytes payload(uint64_t size) const {
        bytes stream(13 + coded_.size());
        stream[0] =
            static_cast<uint8_t>((parameters_.pb * 5 + parameters_.lp) * 9 + parameters_.lc);
        for (size_t i = 0; i < 8; ++i) {
            stream[5 + i] = static_cast<uint8_t>(size >> 8 * i);
        }
        std::copy(coded_.begin(), coded_.end(), stream.begin() + 13);
        return stream;
    }

    const bytes& output() const { return output_; } // what the symbols stand for
    const std::vector<uint32_t>& probabilities() const { return words_; }

private:
    static constexpr uint32_t IS_MATCH = 0, IS_REP = 192, IS_REP_G0 = 204, IS_REP0_LONG = 240,
                              POS_SLOT = 432, SPEC_POS = 688, ALIGN = 802, LEN_CODER = 818,
                              REP_LEN_CODER = 1332, LITERAL = 1846;

    uint32_t position_bits(uint32_t count) const {
        return static_cast<uint32_t>(output_.size() % (1U << count));
    }

    uint32_t state_and_position() const { return 16 * state_ + position_bits(parameters_.pb); }

    // A distance that reaches outside the output stands for nothing.
    stream_writer& copy(uint32_t length, uint32_t next_state) {
        state_ = next_state;
        for (; length > 0 && reps_[0] - 1 < output_.size(); --length) {
            output_.push_back(output_[output_.size() - reps_[0]]);
        }
        return *this;
    }

    void write_length(uint32_t coder, uint32_t length) {
        bit(coder, length >= 10);
        if (length < 10) {
            return tree(coder + 2 + 8 * position_bits(parameters_.pb), 3, length - 2);
        }
        bit(coder + 1, length >= 18);
        if (length < 18) {
            return tree(coder + 130 + 8 * position_bits(parameters_.pb), 3, length - 10);
        }
        tree(coder + 258, 8, length - 18);
    }

    void write_distance(uint32_t coded, uint32_t length) {
        const uint32_t bits = std::max<uint32_t>(std::bit_width(coded), 2) - 2;
        const uint32_t slot = 2 * bits + (coded >> bits);
        tree(POS_SLOT + 64 * std::min(length - 2, 3U), 6, slot);
        if (slot < 14) {
            return reverse_tree(SPEC_POS + (coded >> bits << bits) - slot - 1, bits, coded);
        }
        for (uint32_t i = bits - 1; i >= 4; --i) {
            narrow((coded >> i & 1) * (range_ / 2), range_ / 2);
        }
        reverse_tree(ALIGN, 4, coded);
    }

    void tree(uint32_t base, uint32_t bits, uint32_t value) {
        for (uint32_t left = bits; left > 0; --left) {
            bit(base + ((1U << bits | value) >> left), value >> (left - 1) & 1);
        }
    }

    void reverse_tree(uint32_t base, uint32_t bits, uint32_t value) {
        for (uint32_t node = 1; bits > 0; --bits, value >>= 1) {
            bit(base + node, value & 1);
            node = 2 * node + (value & 1);
        }
    }

    void bit(uint32_t word, uint32_t value) {
        uint32_t& p = words_.at(word);
        const uint32_t bound = range_ / 2048 * p;
        p = value != 0 ? p - p / 32 : p + (2048 - p) / 32;
        narrow(value * bound, value != 0 ? range_ - bound : bound);
    }

    // `coded_` is the interval's low end as one long big-endian number, so it is a complete stream
    // at every moment, and has no byte that a decoder could do without.
    void narrow(uint64_t raise, uint32_t range) {
        for (auto byte = coded_.rbegin(); raise != 0; ++byte, raise >>= 8) {
            raise += *byte;
            *byte = static_cast<uint8_t>(raise);
        }
        for (range_ = range; range_ < 1 << 24; range_ <<= 8) {
            coded_.push_back(0);
        }
    }

    lzma_parameters parameters_;
    std::vector<uint32_t> words_;
    uint32_t state_ = 0;
    std::array<uint32_t, 4> reps_ = {1, 1, 1, 1};
    bytes output_;
    uint32_t range_ = 0xffffffff;
    bytes coded_ = bytes(5);
};

// Every kind of symbol after every other, in `count` legal symbols.
inline stream_writer every_symbol(lzma_parameters parameters, int count) {
    std::mt19937 random(3);
    const auto below = [&](size_t limit) { return static_cast<uint32_t>(random() % limit); };
    stream_writer stream(parameters);
    stream.literal(0x80);
    while (--count > 0) {
        const uint32_t length = 2 + below(below(8) == 0 ? 272 : 18);
        const size_t reach = std::min(stream.output().size(), size_t{2} << below(20));
        if (const uint32_t kind = below(12); kind < 4) {
            stream.repeat(kind, length);
        } else if (kind == 4) {
            stream.repeat(0, 1);
        } else if (kind < 7) {
            stream.match(1 + below(reach), length);
        } else {
            // Often close to an earlier byte, so that a matched literal goes deep into its trees.
            stream.literal(static_cast<uint8_t>(stream.output().back() ^ below(256) >> below(9)));
        }
    }
    return stream;
}
