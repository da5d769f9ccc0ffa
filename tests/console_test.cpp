/*
 * Runs the console code against a simulated UART and compares what arrives there with tables of
 * expected output. The register functions and loop_forever defined here stand in for the hardware,
 * and pass accesses on to one shared strict_uart. That object is replaced before each call under
 * test, so that no text carries over. Since the fatal path must not return, loop_forever throws,
 * and printed turns the exception into a visible "<stop>" at the end of the text.
 */
#include "board/uart.h"
#include "console/hardware.h"
#include "console/print.h"
#include "console/write.h"

#include <gtest/gtest.h>

#include <variant>

using namespace std::literals;

namespace {

constexpr uint32_t UART_ADDRESS = 0xb8020000;

// Global because the register functions receive only an address and a word, with no way to be
// handed a device.
strict_uart uart;
struct stopped {};

} // namespace

// The fake hardware.

uint32_t read_register(uint32_t address) {
    // The device model takes offsets, so the base is subtracted. The subtraction is unsigned, so
    // an address below the base becomes a huge offset and not a small one.
    return uart.read(address - UART_ADDRESS, 4);
}

void write_register(uint32_t address, uint32_t word) {
    uart.write(address - UART_ADDRESS, 4, word);
}

void loop_forever() {
    // Returning would let the console code run on past its fatal stop, so the exception unwinds
    // through it to the catch in printed.
    throw stopped();
}

namespace {

const std::string FATAL = "fatal error in lp_Print!<stop>";

// What reaches a UART that is often busy, and "<stop>" if the call never returns.
std::string printed(const std::string& format, auto... words) {
    uart = strict_uart();
    std::string end;
    try {
        console_printf(format.c_str(), words...);
    } catch (const stopped&) {
        end = "<stop>";
    }
    // Checked after a fatal stop as well, so the message must have left the UART before the loop
    // is entered.
    EXPECT_TRUE(uart.drained());
    return uart.text() + end;
}

struct print_case {
    std::string format;
    // 64 bits hold both -1 and 0x80000000 as written in the tables. The cast in expect_prints then
    // keeps the low 32 bits, so -7 is passed as 0xfffffff9.
    std::variant<int64_t, std::string> argument;
    std::string expected;
};

void expect_prints(std::initializer_list<print_case> cases) {
    for (const auto& [format, argument, expected] : cases) {
        const std::string* text = std::get_if<std::string>(&argument);
        EXPECT_EQ(text != nullptr
                      ? printed(format, text->c_str())
                      : printed(format, static_cast<uint32_t>(std::get<int64_t>(argument))),
                  expected)
            << format;
    }
}

std::string times(size_t count, const std::string& text) {
    std::string result;
    for (; count > 0; --count) {
        result += text;
    }
    return result;
}

} // namespace

// Looks at whole register words, which the text would hide. A line feed is followed by a carriage
// return, so "\r\n\n" becomes five words. Characters are sign-extended, so 0x80 arrives as
// 0xffffff80. A lone NUL of length 1 sends nothing, though a NUL within a longer run is sent.
TEST(console, words_that_reach_the_uart) {
    const struct {
        std::string run;
        int32_t length;
        std::vector<uint32_t> words;
    } cases[] = {
        {"a", 0, {}},
        {"a", -1, {}},
        {"\0"s, 1, {}},
        {"\0A"s, 2, {0, 0x41}},
        {"\n", 1, {0x0a, 0x0d}},
        {"\r\n\n", 3, {0x0d, 0x0a, 0x0d, 0x0a, 0x0d}},
        {"\x7f\x80\x8a\xff", 4, {0x7f, 0xffffff80, 0xffffff8a, 0xffffffff}},
    };
    for (const auto& c : cases) {
        // A UART that is not slow is ready at the first look, which makes the number of status
        // reads exact: two for each word, so ten for five words.
        uart = strict_uart(/*slow=*/false);
        console_write(0, c.run.data(), c.length);
        EXPECT_EQ(uart.words(), c.words);
        EXPECT_EQ(uart.status_reads(), 2 * c.words.size()); // a wait before and after each write
    }
}

// The sign counts towards the width and goes before padding zeros, so -42 in "%05d" gives "-0042".
// Left-justified fields are filled with spaces even with a 0 flag. A precision is read and
// ignored, however many digits it has.
TEST(console, numbers) {
    expect_prints({
        {"%d", 0, "0"},
        {"%d", 0x7fffffff, "2147483647"},
        {"%d", 0x80000000, "-2147483648"},
        {"%D", -7, "-7"},
        {"%u", -1, "4294967295"},
        {"%U", -2, "4294967294"},
        {"%o", -1, "37777777777"},
        {"%010O", 8, "0000000010"},
        {"%b", -1, times(32, "1")},
        {"%x", 0xfedcba98, "fedcba98"},
        {"%-08X", 0xabc, "ABC     "},
        {"%5d", -42, "  -42"},
        {"%05d", -42, "-0042"},
        {"%-05d", -42, "-42  "},
        {"%02d", -42, "-42"},
        {"%-0005d", 42, "42   "},
        {"%l05x", 0xab, "000ab"},
        {"%l-5d", 42, "42   "},
        {"%5.3d", 7, "    7"},
        {"%.d", 7, "7"},
        {"%.99999999999d", 7, "7"},
    });
}

// "%c" uses the low byte of its word, 0x41 in the first case. A NUL vanishes in a field of one but
// is sent in a field of two, in line with console_write's treatment of a lone NUL. A precision
// does not cut a text, and a "%" inside a text is not interpreted.
TEST(console, characters_and_texts) {
    expect_prints({
        {"%c", 0x12345641, "A"},
        {"%03c", 'A', "  A"},
        {"%-3c", 'A', "A  "},
        {"%c", '\n', "\n\r"},
        {"%1c", 0, ""},
        {"%2c", 0, " \0"s},
        {"%05s", "ab", "   ab"},
        {"%-5s", "ab", "ab   "},
        {"%1.2s", "a%db", "a%db"},
        {"%s", "", ""},
        {"%3s", "", "   "},
    });
    EXPECT_EQ(printed("%d %s %c %x\n", 1, "two", 0x33, 4), "1 two 3 4\n\r");
}

// An unknown conversion drops the "%" and the field and prints the offending character, leaving
// the argument for the next conversion. In "%lld" the first l is accepted, the second is the
// unknown character, and "d" follows as plain text. A format that ends inside a conversion prints
// nothing for it.
TEST(console, what_is_no_conversion_takes_no_word) {
    expect_prints({
        {"%08lx %d", 171, "lx 171"},
        {"%lld %-ld %d", 1, "ld ld 1"},
        {"%0-5d %.5.3d %d", 1, "-5d .3d 1"},
        {"%+d %i %5% %300q %\xe9 %d", 1, "+d i % q \xe9 1"},
        {"%\n", 1, "\n\r"},
        {"100%", 1, "100"},
        {"abc%l-300.", 1, "abc"},
        {"", 1, ""},
    });
}

// The limit of 256 applies to each literal run, field or text, not to the whole output, and is
// counted before carriage returns are added. Earlier pieces are already out when a later one is
// fatal, hence "ab7" before the message. The width 4294967301 is 2^32 + 5 and would pass as 5 if
// it wrapped.
TEST(console, limits_and_the_fatal_stop) {
    const std::string longest = times(256, "x");
    expect_prints({
        {longest + "%d" + longest, 5, longest + "5" + longest},
        {times(256, "\n"), 0, times(256, "\n\r")},
        {"%256d", 1, times(255, " ") + "1"},
        {"%0256d", -1, "-" + times(254, "0") + "1"},
        {"%-256c", 'A', "A" + times(255, " ")},
        {"%256s", "ab", times(254, " ") + "ab"},
        {"%s", longest, longest},
        {longest + "x", 0, FATAL},
        {"ab%d" + longest + "x", 7, "ab7" + FATAL},
        {"%257d", 1, FATAL},
        {"%-257c", 'A', FATAL},
        {"%257s", "", FATAL},
        {"%2560d", 1, FATAL},
        {"%4294967301d", 1, FATAL},
        {"%s", longest + "x", FATAL},
    });
}
