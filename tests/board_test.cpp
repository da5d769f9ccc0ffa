// The emulated board proves something only if it can fail.

#include "board/board.h"
#include "image/compress.h"
#include "image/wrap.h"
#include "tests/support/patch.h"
#include "tests/support/samples.h"

#include <gtest/gtest.h>

namespace {

// Boots images that are wrong on purpose and demands that the board stop each run as failed, with
// a given phrase in its reason. Both tests go through expect_failure, which wraps raw bytes as a
// boot image, so a program of two words can run in place of the loader. One test damages the cache
// instructions of a working loader; the other runs tiny programs that break a rule of the machine.
// The phrase matters as much as the failure: a run that fails for some other reason does not
// count.
void expect_failure(byte_view flat, const std::string& reason, const board_setup& setup = {}) {
    const outcome result = board(wrap(flat), setup).boot();
    EXPECT_EQ(result.end, ending::failed) << reason;
    EXPECT_NE(result.reason.find(reason), std::string::npos) << result.reason;
}

} // namespace

TEST(board, reports_missing_cache_maintenance) {
    const struct {
        const char* routine;
        uint32_t line_register;
        const char* reason;
    } loops[] = {
        {"startup", 8, "executed a line that the caches may hold stale (pc 0x8180"},
        {"flush_cache_range", 4, "its line at 0x80060000 stale"},
    };
    const flat_image good = link_loader(compress(bytes(100)));
    for (const auto& loop : loops) {
        // Base register at bit 21, operation at bit 16, offset 0: register 8 with operation 0x15
        // gives 0xbd150000.
        const auto cache = [&](uint32_t operation) {
            return big_endian({0xbc000000 | loop.line_register << 21 | operation << 16});
        };
        // 0x15 writes a data line back and invalidates it, 0x10 invalidates an instruction line. A
        // zero word is a nop, so each pass leaves out one of the two.
        for (const uint32_t operation : {0x15U, 0x10U}) {
            flat_image flat = good;
            patch(flat, loop.routine, cache(operation), big_endian({0}));
            expect_failure(flat.contents, loop.reason);
        }
        // Both operations are present here, but in the wrong order: an instruction line
        // invalidated before the write-back can be refilled with old bytes from memory.
        flat_image swapped = good;
        patch(swapped, loop.routine, cache(0x10), cache(0x15));
        patch(swapped, loop.routine, cache(0x15), cache(0x10));
        expect_failure(swapped.contents, loop.reason);
    }
}

TEST(board, reports_stray_code) {
    // Each program first points t0 at the UART or at the end of RAM.
    constexpr uint32_t AT_UART = 0x3c08b802;
    constexpr uint32_t AT_RAM_END = 0x3c088200;
    // The unaligned load uses 0x82000000 - 15 = 0x81fffff1, which is inside RAM, so only its
    // alignment can stop it. The last program branches back one instruction for ever.
    const struct {
        bytes program;
        const char* reason;
    } cases[] = {
        {big_endian({AT_RAM_END, 0xad000000 /* sw zero, 0(t0) */}), "outside RAM, at 0x82000000"},
        {big_endian({AT_RAM_END, 0x8d090000 /* lw t1, 0(t0) */}), "outside RAM, at 0x82000000"},
        {big_endian({AT_RAM_END, 0x01000008 /* jr t0 */, 0}), "outside RAM, at 0x82000000"},
        {big_endian({AT_RAM_END, 0x8d09fff1 /* lw t1, -15(t0) */}), "exception"},
        {big_endian({AT_UART, 0xad000000 /* sw zero, 0(t0) */}), "may be busy"},
        {big_endian({AT_UART, 0x81090014 /* lb t1, 20(t0) */}), "UART read of 1 bytes"},
        {big_endian({AT_UART, 0xad000004 /* sw zero, 4(t0) */}), "at offset 0x00000004"},
        {big_endian({0, 0, 0x1000fffe /* b back one */, 0}), "no end after 1,000 instructions"},
    };
    for (const auto& c : cases) {
        // The limit ends the endless loop, and its value appears in that case's reason.
        expect_failure(c.program, c.reason, {.instruction_limit = 1000});
    }
}
