// The loader, in real images, on the emulated board.

#include "board/board.h"
#include "image/compress.h"
#include "image/limits.h"
#include "image/wrap.h"
#include "tests/support/patch.h"
#include "tests/support/samples.h"
#include "tests/support/stream_writer.h"

#include <gtest/gtest.h>

namespace {

// Links the loader with a payload, wraps it, boots it on the emulated board and checks what can be
// seen from outside: the console text, how the run ended, memory, registers, stores and the order
// of the machine steps. Successful boots go through expect_boots, which leaves the board at the
// kernel's entry, so that a test can look further or run the kernel. The expected cache steps are
// built by add_flush and copy_maintenance and compared with maintenance, which skips the
// coprocessor 0 set-up that has a test of its own.
constexpr uint32_t LINK = 0x81800000;
constexpr uint32_t LOAD = 0x80060000;
// LINK - LOAD: a kernel of this size ends exactly where the linked loader begins, and one more
// byte would overwrite it.
constexpr uint32_t LARGEST = 0x017a0000;

// The names without a value count on from the one before: STATUS is 12, CAUSE 13 and WATCHHI 19.
enum cp0_register { COUNT = 9, COMPARE = 11, STATUS, CAUSE, CONFIG = 16, WATCHLO = 18, WATCHHI };

const std::string BANNER = "\n\r\n\rBrenvik kernel loader for AR7XXX/AR9XXX\n\r";
const std::string GREETING = BANNER + "This image carries an LZMA-compressed kernel.\n\r";
const std::string SUCCESS =
    GREETING + "Decompressing kernel... done!\n\rStarting kernel at 80060000...\n\r\n\r";
const std::string BAD_PROPERTIES =
    GREETING + "Incorrect LZMA stream properties!\n\r\n\rSystem halted!\n\r";
const std::string DATA_ERROR =
    GREETING + "Decompressing kernel... failed, data error!\n\r\n\rSystem halted!\n\r";

// The memory is compared before the kernel has run an instruction, so it must still equal the
// input byte for byte.
outcome expect_boots(board& target, byte_view kernel) {
    outcome result = target.boot();
    EXPECT_EQ(result.end, ending::kernel_entered) << result.reason;
    EXPECT_EQ(result.console, SUCCESS);
    EXPECT_TRUE(std::ranges::equal(target.memory(LOAD, kernel.size()), kernel));
    return result;
}

using steps = std::vector<machine_step>;

// Lines are 32 bytes, `start` is on a line boundary and `end` is exclusive. Each line is written
// back from the data cache before its instruction line is dropped. A range of 33 bytes takes two
// lines, and so four steps.
void add_flush(steps& list, uint32_t start, uint32_t end) {
    for (uint32_t line = start; line < end; line += 32) {
        list.push_back({machine_step::cache, 0x15, line});
        list.push_back({machine_step::cache, 0x10, line});
    }
}

// What the start-up does to the caches when it has copied the image.
steps copy_maintenance(const flat_image& flat) {
    steps list;
    // The flush ends where the zeroed data starts, since no code or copied bytes lie beyond. One
    // barrier follows the whole loop, not each line.
    add_flush(list, LINK, flat.address_of("zeroed_data_start"));
    list.push_back({machine_step::memory_barrier});
    return list;
}

// Everything after the set-up of coprocessor 0.
steps maintenance(const board& target) {
    // Must equal the number of steps that the coprocessor_0 test lists.
    constexpr size_t SET_UP_STEPS = 9;
    const steps& all = target.machine_steps();
    // If a boot stopped before its ninth step, the list is empty rather than read from beyond its
    // end.
    return {all.data() + std::min(SET_UP_STEPS, all.size()), all.data() + all.size()};
}

} // namespace

TEST(boot, hand_off_from_each_kind_of_load_address) {
    const bytes kernel = sample_data(50'000);
    const flat_image flat = link_loader(compress(kernel));
    // The loader is copied up from LOAD, stays in place at LINK, and is copied down from
    // zeroed_data_start. In the last case the loaded image lies on the data to be zeroed, so
    // clearing before the copy would destroy it.
    for (const uint32_t address : {LOAD, LINK, flat.address_of("zeroed_data_start")}) {
        SCOPED_TRACE(address);
        board target(wrap(flat.contents),
                     {.load_address = address, .arguments = {0, 0xffffffff, address, 0x12345678}});
        const register_file before = target.registers();
        const register_file after = expect_boots(target, kernel).registers;

        for (const uint32_t kept : {4U, 5U, 6U, 7U, 16U, 17U, 18U, 19U, 20U, 21U, 22U, 23U}) {
            EXPECT_EQ(after[kept], before[kept]) << "a0 to a3 and s0 to s7: $" << kept;
        }
        for (const uint32_t kept : {K0, K1, GP, FP}) {
            EXPECT_EQ(after[kept], before[kept]) << "$" << kept;
        }
        // The kernel is entered with its own address in t9.
        EXPECT_EQ(after[T9], LOAD);
        // The 16 bytes are the home area for four argument registers that a MIPS o32 caller
        // provides.
        EXPECT_EQ(after[SP], flat.address_of("stack_top") - 16);

        // ra still points behind the probe's branch and its delay slot, in the image as loaded.
        const uint32_t probe = after[RA] - address - 8;
        // A return address below the image wraps round to a huge offset. This must therefore be
        // fatal, as the next check indexes the image with it.
        ASSERT_LT(probe, flat.address_of("boot_kernel") - LINK);
        // The word is a branch-and-link to the instruction behind its delay slot, so it only
        // records where the code is running.
        EXPECT_EQ(bytes(&flat.contents[probe], &flat.contents[probe + 4]),
                  big_endian({0x04110001}));
    }
}

TEST(boot, coprocessor_0) {
    const bytes file = wrap(link_loader(compress(bytes(1))).contents);
    // The first has BEV, an interrupt mask, user mode, ERL, EXL and IE; the second has nothing.
    for (const auto& [status, k0] : {std::pair(0x0040a517U, 4U), {0, 2}}) {
        board target(file);
        target.write_cp0(STATUS, status);
        // The low three bits of Config choose how kseg0 is cached. Starting from 4 or 2 shows that
        // the loader sets them itself.
        target.write_cp0(CONFIG, (target.read_cp0(CONFIG) & ~7U) | k0);
        target.write_cp0(COMPARE, 0x1234);
        // Bit 28 is set and the low five bits are cleared; the rest is kept. So 0x0040a517 becomes
        // 0x1040a500, and 0 becomes 0x10000000.
        const uint32_t new_status = 0x10000000 | (status & ~0x1fU);
        // Read before the boot changes it. The field holds exactly k0, so the subtraction clears
        // it without a borrow, and 3 means cached.
        const uint32_t new_config = target.read_cp0(CONFIG) - k0 + 3;
        expect_boots(target, bytes(1));

        const auto write = [](uint32_t number, uint32_t word) {
            return machine_step{machine_step::cp0_write, number, word};
        };
        const machine_step ehb = {machine_step::hazard_barrier};
        steps set_up = target.machine_steps();
        // A shorter list is padded with default steps, which then fail the comparison.
        set_up.resize(9);
        EXPECT_EQ(set_up, steps({write(WATCHLO, 0), write(WATCHHI, 0), write(CAUSE, 0),
                                 write(STATUS, new_status), ehb, write(CONFIG, new_config),
                                 write(COUNT, 0), write(COMPARE, 0), ehb}));
        EXPECT_EQ(target.read_cp0(STATUS), new_status);
        EXPECT_EQ(target.read_cp0(CONFIG), new_config);
        EXPECT_EQ(target.read_cp0(COMPARE), 0U);
    }
}

TEST(boot, cache_maintenance_and_stores) {
    // Part of a line, exactly one line, one byte into a second line, and a kernel that reaches up
    // to the loader.
    for (const uint32_t size : {1U, 32U, 33U, LARGEST}) {
        const bytes kernel(size, 0x24);
        const flat_image flat = link_loader(compress(kernel));
        for (const bool copies : {true, false}) {
            SCOPED_TRACE(testing::Message() << size << (copies ? ", copied" : ", in place"));
            board target(wrap(flat.contents), {.load_address = copies ? LOAD : LINK});
            expect_boots(target, kernel);

            steps expected = copies ? copy_maintenance(flat) : steps();
            add_flush(expected, LOAD, LOAD + size);
            EXPECT_TRUE(maintenance(target) == expected);

            // Leaving out the top 1 KiB of the stack, the stores cover these regions and no more.
            const uint32_t stack_top = flat.address_of("stack_top");
            // A copied loader is stored from LINK on, but one in place writes only its zeroed
            // data. The last region is the probability workspace, which begins at the top of the
            // stack.
            std::vector<address_range> regions = {
                {LOAD, LOAD + size},
                {copies ? LINK : flat.address_of("zeroed_data_start"),
                 flat.address_of("zeroed_data_end")},
                {stack_top, workspace_end(flat)}};
            // Stores that touch are reported as one range. This happens only for LARGEST with a
            // copy, where the kernel ends at 0x81800000, the first byte of the copied loader.
            if (regions[0].end == regions[1].start) {
                regions = {{LOAD, regions[1].end}, regions[2]};
            }
            std::vector<address_range> stored = target.stored_ranges();
            // A range that starts deeper in the stack, or runs past its top, stays in the list and
            // fails the comparison.
            std::erase_if(stored, [&](address_range range) {
                return range.start >= stack_top - 1024 && range.end <= stack_top;
            });
            EXPECT_EQ(stored, regions);
        }
    }
}

TEST(boot, a_failure_halts_with_its_message) {
    const bytes good = compress(sample_data(2000));
    const auto with_properties = [&](uint8_t property) {
        bytes payload = good;
        payload[0] = property;
        return payload;
    };
    // Valid under any size, so only the test of the size can refuse it.
    const stream_writer short_stream = stream_writer().literals("abcd").end_marker();
    // 225 is the first invalid property byte, as the largest valid one is (4 * 5 + 4) * 9 + 8 =
    // 224. The bad distance goes back 3 bytes when only 2 have been written. A size left out has
    // the low word 0xffffffff, which is refused as too large.
    const struct {
        const char* what;
        bytes payload;
        std::string console;
    } cases[] = {
        {"property byte 225", with_properties(225), BAD_PROPERTIES},
        {"property byte 255", with_properties(255), BAD_PROPERTIES},
        {"header alone", {good.begin(), good.begin() + 13}, DATA_ERROR},
        {"last byte missing", {good.begin(), good.end() - 1}, DATA_ERROR},
        {"bad distance", stream_writer().literals("ab").match(3, 2).payload(4), DATA_ERROR},
        {"size 0", short_stream.payload(0), DATA_ERROR},
        {"size too large", short_stream.payload(LARGEST + 1), DATA_ERROR},
        {"size left out", short_stream.payload(UINT64_MAX), DATA_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const flat_image flat = link_loader(c.payload);
        board target(wrap(flat.contents));
        const outcome result = target.boot();
        EXPECT_EQ(result.end, ending::halted) << result.reason;
        EXPECT_EQ(result.console, c.console);
        // Nothing is flushed for the kernel after a failure: the copy's own steps are the last.
        EXPECT_TRUE(maintenance(target) == copy_maintenance(flat));
    }
}

TEST(boot, the_zeroed_data_is_cleared) {
    // Refused properties leave lzma_state as the start-up left it.
    const flat_image flat = link_loader(bytes(13, 0xff));
    for (const uint32_t address : {LOAD, LINK}) {
        board target(wrap(flat.contents), {.load_address = address});
        EXPECT_EQ(target.boot().console, BAD_PROPERTIES);
        // The 16 bytes are the four words of lzma_state, including `probs`, which only lzma_decode
        // sets.
        EXPECT_TRUE(
            std::ranges::equal(target.memory(flat.address_of("lzma_state"), 16), bytes(16)));
    }
}

TEST(boot, an_early_end_marker_and_a_high_size_word_still_boot) {
    const stream_writer stream = stream_writer().literals("abcd").end_marker();
    board target(wrap(link_loader(stream.payload(0x1'0000'0064)).contents), {.load_address = LINK});
    expect_boots(target, stream.output());
    steps expected;
    // The flush goes by the header's low size word, 0x64, not by the 4 bytes decoded: four lines,
    // eight steps. The high word is ignored, and loading at LINK leaves no copy to flush.
    add_flush(expected, LOAD, LOAD + 0x64);
    EXPECT_EQ(maintenance(target), expected);
}

TEST(boot, other_parameters_than_the_image_tool_s) {
    // The smallest and the largest parameters. The largest need 1846 + (768 << 12) = 3,147,574
    // words, about 12 MiB. Above a loader linked 24 MiB into RAM, that does not fit into 32 MiB.
    for (const lzma_parameters parameters : {lzma_parameters{0, 0, 0}, {8, 4, 4}}) {
        const stream_writer stream = every_symbol(parameters, 5000);
        board target(wrap(link_loader(stream.payload(stream.output().size())).contents),
                     {.ram_mib = 64});
        expect_boots(target, stream.output());
    }
}

TEST(boot, the_sample_kernel_prints_more_words_than_fit_in_registers) {
    const bytes kernel = read_file(BUILD_FOLDER "/mips/board/sample_kernel.bin");
    board target(wrap(link_loader(compress(kernel)).contents), {.arguments = {1, 0xb, 0xc0, ~0U}});
    expect_boots(target, kernel);
    // Goes on from the kernel's entry on the same board, so the console still begins with the
    // loader's text. The format and four values make five arguments, and o32 passes only four in
    // registers.
    const outcome result = target.run_kernel();
    EXPECT_EQ(result.end, ending::halted) << result.reason;
    EXPECT_EQ(result.console,
              SUCCESS + "Hello from the sample kernel!\n\r"
                        "It was handed a0=00000001 a1=0000000b a2=000000c0 a3=ffffffff\n\r");
}

TEST(boot, the_formatter_s_fatal_stop_stays_put) {
    flat_image flat = link_loader(compress(bytes(1)));
    // The greeting's first word becomes a number field 300 characters wide. The formatter stops
    // before it prints any of the greeting, so its message directly follows the banner.
    patch(flat, "load_kernel", {'T', 'h', 'i', 's'}, {'%', '3', '0', '0', 'd'});
    const outcome result = board(wrap(flat.contents)).boot();
    EXPECT_EQ(result.end, ending::halted) << result.reason;
    EXPECT_EQ(result.console, BANNER + "fatal error in lp_Print!");
}
