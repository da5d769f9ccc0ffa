/*
 * Links a payload with the prebuilt loader in a temporary folder and returns the raw image, its
 * symbol addresses and the link map. The tools work in turn on files left in that folder, and
 * run_tool stops the chain at the first failure with that tool's error text.
 */
#include "image/link.h"

#include "image/process.h"

#include <sstream>

namespace {

std::string run_tool(const std::vector<std::string>& command, const temporary_folder& folder) {
    const process_result result = run_process(command, folder.path());
    if (!result.succeeded) {
        throw std::runtime_error(command[0] + " failed:\n" + result.errors);
    }
    return result.output;
}

// Each line of nm's listing is an address, a letter for the kind and a name.
std::map<std::string, uint32_t> parse_symbols(const std::string& listing) {
    std::map<std::string, uint32_t> symbols;
    std::istringstream lines(listing);
    uint64_t address = 0; // a tool may print it with its sign extended
    char kind = 0;
    std::string name;
    while (lines >> std::hex >> address >> kind >> name) {
        // 0xffffffff80060000 is cut to 0x80060000. Read straight into 32 bits, it would have
        // failed and ended the loop.
        symbols[name] = static_cast<uint32_t>(address);
    }
    return symbols;
}

} // namespace

flat_image link_loader(byte_view payload) {
    const std::filesystem::path mips_build = BUILD_FOLDER "/mips";
    const temporary_folder work;
    replace_file(work / "payload.bin", payload);

    // The tools run inside `work`, hence the bare file names. --format=binary applies to the files
    // after it, so the archives must stay in front.
    run_tool({"mips-linux-gnu-ld", "--fatal-warnings", "--orphan-handling=error", "--script",
              mips_build / "image/loader.ld", "-Map", "loader.map", "-o", "loader.elf",
              "--oformat=elf32-tradbigmips", "--whole-archive", mips_build / "boot/libboot.a",
              mips_build / "console/libconsole.a", mips_build / "lzma/libdecoder.a",
              "--format=binary", "payload.bin"},
             work);
    run_tool({"mips-linux-gnu-objcopy", "-O", "binary", "loader.elf", "loader.bin"}, work);
    // Asks the ELF file, as the raw loader.bin has no symbols.
    const std::string symbols = run_tool({"mips-linux-gnu-nm", "loader.elf"}, work);
    return {read_file(work / "loader.bin"), parse_symbols(symbols), read_file(work / "loader.map")};
}
