/*
 * Decides whether a kernel can become an image that boots in the given RAM. read_kernel judges the
 * raw file, and check_fit the linked result, whose size and symbols exist only then. Both apply
 * the same LOAD_AREA_SIZE.
 */
#include "image/limits.h"

#include "boot/memory_map.h"
#include "image/compress.h"
#include "image/text.h"
#include "lzma/workspace.h"

#include <cstring>

#include <elf.h>

namespace {

std::string over_the_limit(const std::string& what, uint64_t size) {
    return what + " is " + grouped(size) + " bytes and at most " + grouped(LOAD_AREA_SIZE) +
           " fit below the loader (build a smaller kernel)";
}

} // namespace

bytes read_kernel(const std::filesystem::path& file) {
    // One byte past the limit is enough to show that the file is too large; the message then asks
    // for the true size.
    bytes kernel = read_file(file, LOAD_AREA_SIZE + 1);
    if (kernel.empty()) {
        throw file_error(file, "the kernel is empty (0 bytes, and it must have at least 1)");
    }
    // Tested before the size, so a large ELF file gets the advice that helps.
    if (kernel.size() >= SELFMAG && std::memcmp(kernel.data(), ELFMAG, SELFMAG) == 0) {
        throw file_error(file, "an ELF file cannot run from its first byte (make a raw image with "
                               "mips-linux-gnu-objcopy -O binary)");
    }
    if (kernel.size() > LOAD_AREA_SIZE) {
        throw file_error(file, over_the_limit("the kernel", std::filesystem::file_size(file)));
    }
    return kernel;
}

uint32_t workspace_end(const flat_image& flat) {
    // These must be the parameters the payload was compressed with, since the decoder's table
    // grows with them.
    const uint32_t words = workspace_words(PAYLOAD_PARAMETERS.lc, PAYLOAD_PARAMETERS.lp);
    return flat.address_of("stack_top") + words * uint32_t{sizeof(probability)};
}

void check_fit(const std::filesystem::path& file, const flat_image& flat, uint32_t ram_mib) {
    // A larger image would overlap its own copy.
    if (flat.contents.size() > LOAD_AREA_SIZE) {
        throw file_error(file, over_the_limit("the compressed image", flat.contents.size()));
    }
    const uint32_t needed = workspace_end(flat) - RAM_BASE;
    // The end is exclusive, so a need of exactly 33,554,432 bytes passes with 32 MiB.
    if (needed > ram_mib * MIB) {
        throw file_error(file, "the image needs " + mebibytes(needed) +
                                   " of RAM and the board has " + std::to_string(ram_mib) +
                                   " MiB (see --ram)");
    }
}
