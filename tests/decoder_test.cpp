/*
 * Decodes LZMA payloads from liblzma, from a stream writer and from bytes written by hand, and
 * checks status, output and memory use. A payload passes through lzma_read_header first, because
 * that call fills the global state from which the output and workspace sizes are taken, and then
 * through lzma_decode. Tests that care which bytes were written use decode, which does this twice
 * over different fills. The rest call decode_over once and compare whole buffers.
 */
#include "boot/kernel_image.h"
#include "lzma/stream_decoder.h"
#include "tests/support/samples.h"
#include "tests/support/stream_writer.h"

#include <gtest/gtest.h>

namespace {

struct decoded {
    lzma_status status;
    bytes output;
    // Kept after decoding so that the final probabilities can be compared with the ones the stream
    // writer ended with.
    std::vector<uint32_t> workspace;
};

// Every buffer has its exact size, so that the sanitizer sees any step outside one.
decoded decode_over(byte_view payload, uint8_t fill) {
    const bytes window(payload.begin(), payload.end());
    // The cursor is global, so each run must set it again before the header is read.
    payload_cursor = {.remaining = static_cast<uint32_t>(window.size()), .next = window.data()};
    EXPECT_EQ(lzma_read_header(), LZMA_OK);

    bytes output(kernel_image.size, fill);
    // The literal coders take 768 entries for each combination of lc and lp bits, on top of 1846
    // others. With lc + lp = 3 that makes 1846 + 6144 = 7990 words. The fill is the value of each
    // word, so 0xff gives 0x000000ff.
    std::vector<uint32_t> workspace(1846 + (768U << (lzma_state.lc + lzma_state.lp)), fill);
    const lzma_status status = lzma_decode(output.data(), kernel_image.size, workspace.data());
    EXPECT_EQ(lzma_state.probs, workspace.data());
    // Decoding must leave the global cursor just behind the 13-byte header, however much of the
    // stream it has consumed.
    EXPECT_EQ(payload_cursor.next, window.data() + 13);
    EXPECT_EQ(payload_cursor.remaining, window.size() - 13);
    EXPECT_TRUE(std::ranges::equal(window, payload));
    return {status, std::move(output), std::move(workspace)};
}

// Gives only the bytes that were written. Decoding over two different fills tells those from the
// rest, and shows that nothing was read before it was written.
decoded decode(byte_view payload) {
    decoded first = decode_over(payload, 0x00);
    const decoded second = decode_over(payload, 0xff);
    // Written bytes agree in both runs, so the first difference marks the end of the output. For
    // "abc" in a buffer of 7, the runs differ from index 3 on.
    const auto [rest, other_rest] = std::ranges::mismatch(first.output, second.output);
    EXPECT_EQ(first.status, second.status);
    // From there to the end both buffers must still hold their fill, four bytes each in that
    // example, which rules out stray writes further on.
    EXPECT_EQ(std::count(rest, first.output.end(), 0x00), first.output.end() - rest);
    EXPECT_EQ(std::count(other_rest, second.output.end(), 0xff), first.output.end() - rest);
    first.output.erase(rest, first.output.end());
    return first;
}

void expect_decodes(byte_view payload, lzma_status status, std::string_view output) {
    const decoded result = decode(payload);
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(std::string(result.output.begin(), result.output.end()), output);
}

} // namespace

TEST(decoder, streams_from_liblzma) {
    const bytes input = sample_data(100'000);
    // liblzma accepts lc + lp up to 4 only, and these sets stay within that. The test of all
    // property bytes needs the stream writer for the others.
    for (const lzma_parameters parameters : std::initializer_list<lzma_parameters>{
             {0, 0, 0}, {3, 0, 2}, {1, 2, 2}, {4, 0, 1}, {0, 4, 4}, {2, 2, 3}, {1, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << parameters.lc << parameters.lp << parameters.pb);
        const decoded result = decode(compress(input, parameters));
        EXPECT_EQ(result.status, LZMA_OK);
        EXPECT_TRUE(result.output == input);
    }
}

TEST(decoder, every_symbol_under_every_property_byte) {
    for (uint32_t property = 0; property < 225; ++property) {
        SCOPED_TRACE(property);
        // The property byte packs (pb * 5 + lp) * 9 + lc, so 93 unpacks to lc 3, lp 0 and pb 2.
        // The largest valid byte is 224.
        const stream_writer stream =
            every_symbol({property % 9, property / 9 % 5, property / 45}, 2000);
        // One run is enough, as the writer's output fills the buffer completely. It also spares a
        // second workspace, which reaches over three million words when lc + lp is 12.
        const decoded result = decode_over(stream.payload(stream.output().size()), 0xff);
        EXPECT_EQ(result.status, LZMA_OK);
        EXPECT_TRUE(result.output == stream.output());
        // Compares the full tables, including their length, so entries that no symbol touched must
        // have been initialised too.
        EXPECT_TRUE(result.workspace == stream.probabilities());
    }
}

// A match that runs past the size is cut there and still succeeds. Input that ends too early is a
// data error, yet the bytes decoded before that stay in the output, as with the "A" whose closing
// byte is missing. Even an empty output needs the five bytes that start the range decoder.
TEST(decoder, known_windows) {
    const bytes six = {0x00, 0x30, 0xc5, 0xfc, 0x00, 0x00, 0x00};
    const struct {
        const char* what;
        bytes window;
        uint32_t size;
        lzma_status status;
        const char* output;
    } cases[] = {
        {"one literal", {0x00, 0x20, 0x7f, 0xfc, 0x00, 0x00}, 1, LZMA_OK, "A"},
        {"any first byte", {0x5a, 0x20, 0x7f, 0xfc, 0x00, 0x00}, 1, LZMA_OK, "A"},
        {"closing byte missing", {0x00, 0x20, 0x7f, 0xfc, 0x00}, 1, LZMA_DATA_ERROR, "A"},
        {"no output", {0x00, 0x20, 0x7f, 0xfc, 0x00}, 0, LZMA_OK, ""},
        {"too short to start", {0x00, 0x20, 0x7f, 0xfc}, 0, LZMA_DATA_ERROR, ""},
        {"overlapping match", six, 6, LZMA_OK, "aaaaaa"},
        {"match cut", six, 4, LZMA_OK, "aaaa"},
        {"match cut to one byte", six, 2, LZMA_OK, "aa"},
        {"stream too short", six, 7, LZMA_DATA_ERROR, "aaaaaa"},
        {"spare bytes", {0x00, 0x30, 0xc5, 0xfc, 0, 0, 0, 0xff, 0xff}, 6, LZMA_OK, "aaaaaa"},
        {"end marker alone", {0x00, 0x83, 0xff, 0xfb, 0xff, 0xff, 0xc0, 0, 0, 0}, 10, LZMA_OK, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the 13-byte header is kept from the writer, to announce the size. The window then
        // takes the place of its stream.
        bytes payload = stream_writer().payload(c.size);
        payload.resize(13);
        payload.insert(payload.end(), c.window.begin(), c.window.end());
        expect_decodes(payload, c.status, c.output);
    }
}

// All the streams announce 7 bytes. A distance may reach back exactly to the first byte written,
// so after "abc" a distance of 3 works and 4 fails without writing.
TEST(decoder, distances_and_the_end_marker) {
    const auto after = [](const char* text) { return stream_writer().literals(text); };
    const struct {
        const char* what;
        stream_writer stream;
        lzma_status status;
        const char* output;
    } cases[] = {
        {"back to the start", after("abc").match(3, 4), LZMA_OK, "abcabca"},
        {"one before the start", after("abc").match(4, 4), LZMA_DATA_ERROR, "abc"},
        {"the longest distance", after("abc").match(0xffffffff, 4), LZMA_DATA_ERROR, "abc"},
        {"match first", after("").match(1, 2), LZMA_DATA_ERROR, ""},
        {"short repeat first", after("").repeat(0, 1), LZMA_DATA_ERROR, ""},
        {"repeat first", after("").repeat(2, 2), LZMA_DATA_ERROR, ""},
        {"distances start as 1", after("a").repeat(3, 2).repeat(3, 2).repeat(3, 2), LZMA_OK,
         "aaaaaaa"},
        {"early end marker", after("abc").end_marker(), LZMA_OK, "abc"},
        {"end marker beyond the size", after("abcdefg").end_marker(), LZMA_OK, "abcdefg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_decodes(c.stream.payload(7), c.status, c.output);
    }
}

TEST(decoder, a_cut_stream_is_a_data_error) {
    stream_writer stream = every_symbol({1, 2, 2}, 150);
    const bytes sized = stream.payload(stream.output().size());
    // Announces one byte more than the stream holds, so the decoder cannot stop at the size and
    // has to read the end marker. The marker is appended only after the sized payload has been
    // taken.
    const bytes marked = stream.end_marker().payload(stream.output().size() + 1);
    for (const bytes& payload : {sized, marked}) {
        // Starts with the bare header and adds a byte at a time. Only the full length may succeed,
        // so the last byte must matter as well.
        for (size_t length = 13; length <= payload.size(); ++length) {
            SCOPED_TRACE(length);
            const decoded result = decode(byte_view(payload).first(length));
            EXPECT_EQ(result.status, length == payload.size() ? LZMA_OK : LZMA_DATA_ERROR);
            // Nothing may be written once the input has run dry.
            EXPECT_TRUE(std::ranges::mismatch(result.output, stream.output()).in1 ==
                        result.output.end());
        }
    }
}

TEST(decoder, a_flipped_bit_stays_within_bounds) {
    const bytes input = sample_data(1500);
    bytes payload = compress(input);
    // Starts behind the header, since a flip there could change the announced size or make the
    // properties invalid. Bit 109, for example, is mask 0x20 in byte 13.
    for (size_t bit = 13 * 8; bit < payload.size() * 8; ++bit) {
        SCOPED_TRACE(bit);
        const auto mask = static_cast<uint8_t>(1 << bit % 8);
        payload[bit / 8] ^= mask;
        const lzma_status status = decode(payload).status;
        // Either result is allowed, because some flips still leave a stream that decodes, such as
        // those in the ignored first byte. What counts is that decode's own checks and the
        // sanitizer find nothing.
        EXPECT_TRUE(status == LZMA_OK || status == LZMA_DATA_ERROR);
        // The same exclusive or restores the byte, so each round has a single flipped bit.
        payload[bit / 8] ^= mask;
    }
}
