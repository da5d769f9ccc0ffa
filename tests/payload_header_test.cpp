/*
 * Feeds lzma_read_header a bare 13-byte header for each value of the property byte, and checks the
 * three globals it works on. They are set anew each round, because the function takes its input
 * from payload_cursor and leaves its results in lzma_state and kernel_image.
 */
#include "boot/kernel_image.h"
#include "lzma/payload.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

TEST(payload_header, every_property_byte) {
    for (uint32_t property = 0; property < 256; ++property) {
        SCOPED_TRACE(property);
        // The dictionary size and the size's high word are wild, and must not matter.
        const std::vector<uint8_t> header = {static_cast<uint8_t>(property),
                                             0xff,
                                             0xff,
                                             0xff,
                                             0xff,
                                             0xff,
                                             0x80,
                                             0x00,
                                             0x01,
                                             1,
                                             2,
                                             3,
                                             4};
        payload_cursor = {.remaining = 13, .next = header.data()};
        // No valid property byte gives 99, so these values show whether the fields were written.
        lzma_state = {.lc = 99, .lp = 99, .pb = 99, .probs = nullptr};
        kernel_image = {};

        // There are 9 * 5 * 5 = 225 combinations of lc, lp and pb.
        const bool valid = property < 225;
        EXPECT_EQ(lzma_read_header(), valid ? LZMA_OK : LZMA_BAD_PROPERTIES);
        // Bad properties must leave the old values in place.
        EXPECT_EQ(std::tuple(lzma_state.lc, lzma_state.lp, lzma_state.pb),
                  valid ? std::tuple(property % 9, property / 9 % 5, property / 45)
                        : std::tuple(99U, 99U, 99U));
        EXPECT_EQ(lzma_state.probs, nullptr);
        // Bytes 5 to 8, lowest first: ff 80 00 01. The size is stored and the header consumed even
        // when the properties are refused.
        EXPECT_EQ(kernel_image.size, 0x010080ffU);
        EXPECT_EQ(payload_cursor.remaining, 0U);
        EXPECT_EQ(payload_cursor.next, header.data() + 13);
    }
}
