/*
 * Holds the steps that image commands share: reading arguments, building a checked flat image and
 * turning exceptions into an exit status. run_command wraps the whole command, so the other
 * functions report failure by throwing.
 */
#include "image/command.h"

#include "image/compress.h"
#include "image/limits.h"
#include "image/text.h"

#include <charconv>
#include <iostream>

namespace {

constexpr uint32_t DEFAULT_RAM_MIB = 32;
constexpr uint32_t MAX_RAM_MIB = 512; // all that the cached segment reaches

// Decimal only: left to itself, the argument parser would read "040" as 32.
uint32_t parse_ram(const std::string& text) {
    uint32_t mib = 0;
    const char* end = text.data() + text.size();
    // An overflowing number leaves `mib` at 0, so the range test catches it; "32x" stops before
    // `end`.
    if (std::from_chars(text.data(), end, mib).ptr != end || mib < 1 || mib > MAX_RAM_MIB) {
        throw std::runtime_error("--ram: '" + text + "' is not a whole number of MiB from 1 to " +
                                 std::to_string(MAX_RAM_MIB));
    }
    return mib;
}

} // namespace

void add_ram_option(CLI::App& command, uint32_t& ram_mib) {
    ram_mib = DEFAULT_RAM_MIB;
    // The option keeps a reference to `ram_mib`, which must outlive the parse. An error from
    // parse_ram is no CLI::ParseError, so it reaches run_command without the hint at --help.
    command
        .add_option_function<std::string>(
            "--ram", [&ram_mib](const std::string& text) { ram_mib = parse_ram(text); },
            "The board's RAM in MiB (default: " + std::to_string(DEFAULT_RAM_MIB) + ")")
        ->type_name("MIB");
}

flat_image make_flat_image(const std::filesystem::path& file, byte_view kernel, uint32_t ram_mib) {
    std::cout << "Compressing " << file.filename().string() << " (" << grouped(kernel.size())
              << " bytes)..." << std::endl;
    flat_image flat = link_loader(compress(kernel));
    // Comes after the link, which supplies the symbol addresses that this check needs.
    check_fit(file, flat, ram_mib);
    return flat;
}

bool parse_arguments(CLI::App& command, int argc, char** argv) {
    try {
        // CallForHelp is itself a ParseError, so its handler has to stay first.
        command.parse(argc, argv);
        return true;
    } catch (const CLI::CallForHelp&) {
        std::cout << command.help();
        return false;
    } catch (const CLI::ParseError& error) {
        throw std::runtime_error(error.what() + std::string(" (see --help)"));
    }
}

void check_standard_output() {
    if (!std::cout.flush()) {
        throw std::runtime_error("standard output: cannot write");
    }
}

int run_command(void (*command)(int argc, char** argv), int argc, char** argv) {
    try {
        command(argc, argv);
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}
