/*
 * Checks the host side of the boot image: compressing, linking, wrapping in an ELF file and the
 * size limits. The expected file is assembled here word by word, independently of wrap. Images of
 * an exact size come from flat_image_of, which pads the linked loader with noise as its payload,
 * so that rounding and limits can be tested on either side of a boundary.
 */
#include "image/compress.h"
#include "image/limits.h"
#include "image/process.h"
#include "image/wrap.h"
#include "tests/support/samples.h"

#include <gtest/gtest.h>

#include <regex>

using namespace std::literals;

namespace {

constexpr uint32_t LINK = 0x81800000;
constexpr uint32_t LOAD = 0x80060000;
// This is the distance from LOAD to LINK, 0x81800000 - 0x80060000, so an image of this size ends
// just where the linked loader begins.
constexpr uint32_t LARGEST = 0x017a0000;

// The boot image file, spelled out in big-endian words.
bytes expected_file(const bytes& flat) {
    const auto size = static_cast<uint32_t>(flat.size());
    // The symbol table starts at the next multiple of 4 after the contents. A size of 0x4001 ends
    // at 0x5001, so the table is at 0x5004.
    const uint32_t symtab = (0x1000 + size + 3) / 4 * 4;
    bytes file;
    const auto append = [&](auto range) { file.insert(file.end(), range.begin(), range.end()); };
    const auto words = [&](std::initializer_list<uint32_t> list) { append(big_endian(list)); };

    // The section headers start 212 bytes after the symbol table: 96 bytes of symbols, 81 of
    // symbol names and 33 of section names make 210, rounded up to a multiple of 4.
    words({0x7f454c46, 0x01020100, 0, 0, 2 << 16 | 8, 1, LOAD, 52, symtab + 212, 0});
    words({52 << 16 | 32, 1 << 16 | 40, 5 << 16 | 4});
    words({1, 0x1000, LOAD, LOAD, size, size, 5, 0x1000});
    file.resize(0x1000);
    append(flat);
    // The growth is filled with zeros, which supplies both the padding and the empty first symbol
    // of 16 bytes.
    file.resize(symtab + 16);
    words({0, LOAD, 0, 0x03000001});
    words({1, LOAD, 0, 0x10000001});
    // The value is a length and not an address, so this symbol is absolute where the others belong
    // to section 1.
    words({9, size, 0, 0x1000fff1});
    words({33, LOAD, 0, 0x10000001});
    words({58, LOAD + size, 0, 0x10000001});
    append("\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0"sv);
    append("_binary_loader_bin_end\0\0.symtab\0.strtab\0.shstrtab\0.text\0"sv);
    // Zeros again, for two bytes of padding and the empty first section header of 40 bytes.
    file.resize(symtab + 212 + 40);
    words({27, 1, 6, LOAD, 0x1000, size, 0, 0, 1, 0});
    words({1, 2, 0, 0, symtab, 96, 3, 2, 4, 16});
    words({9, 3, 0, 0, symtab + 96, 81, 0, 0, 1, 0});
    words({17, 3, 0, 0, symtab + 177, 33, 0, 0, 1, 0});
    return file;
}

// The link takes any bytes for a payload, so a flat image can be given an exact size.
flat_image flat_image_of(uint32_t size) {
    // Links the shortest payload accepted, 13 bytes, to measure what precedes a payload. The size
    // asked for must exceed that by at least 13, or the payload is too short or the unsigned
    // subtraction wraps.
    const uint32_t loader_size = link_loader(bytes(13)).address_of("payload_start") - LINK;
    return link_loader(noise(size - loader_size));
}

// An empty result means that the action went through. Exceptions other than runtime_error pass on
// and fail the test.
std::string refusal(const auto& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST(image, the_file_byte_for_byte) {
    // Four sizes in a row cover each remainder by 4, and so each amount of padding before the
    // symbol table.
    for (const uint32_t size : {0x4000U, 0x4001U, 0x4002U, 0x4003U}) {
        const bytes flat = flat_image_of(size).contents;
        ASSERT_EQ(flat.size(), size);
        EXPECT_TRUE(wrap(flat) == expected_file(flat)) << size;
    }
}

TEST(image, placed_addresses) {
    // Zeroed data starts at a multiple of 32, so a single byte beyond 0x4000 moves it, and all
    // that follows, up by 32.
    for (const auto& [size, zeroed] :
         {std::pair(0x4000U, LINK + 0x4000), {0x4001, LINK + 0x4020}}) {
        const flat_image flat = flat_image_of(size);
        for (const auto& [symbol, address] :
             std::map<std::string, uint32_t>{{"startup", LINK},
                                             {"payload_end", LINK + size},
                                             {"zeroed_data_start", zeroed},
                                             {"payload_cursor", zeroed},
                                             {"lzma_state", zeroed + 8},
                                             {"kernel_image", zeroed + 24},
                                             {"zeroed_data_end", zeroed + 32},
                                             {"stack_top", zeroed + 32 + 8192}}) {
            EXPECT_EQ(flat.address_of(symbol), address) << symbol;
        }
        // The workspace lies above the 8192-byte stack. Its 31,960 bytes are 7990 words of 4
        // bytes, the decoder's need when lc + lp is 3.
        EXPECT_EQ(workspace_end(flat), zeroed + 32 + 8192 + 31'960);

        // The payload is whole, and begins at the first word boundary after a text's NUL.
        const auto payload = flat.contents.end() - flat.payload_size();
        EXPECT_TRUE(bytes(payload, flat.contents.end()) == noise(flat.payload_size()));
        EXPECT_EQ(flat.address_of("payload_start") % 4, 0U);
        const std::string before(payload - 8, payload);
        // One to four NULs are the text's own terminator plus at most three bytes of alignment.
        // More would mean wasted space.
        EXPECT_TRUE(std::regex_search(before, std::regex(R"([ -~\n]{4}\x00{1,4}$)")));
    }
}

TEST(image, xz_reads_the_payload) {
    const bytes kernel = sample_data(0x012345);
    const bytes payload = compress(kernel);
    // 0x6d is 109, which unpacks to lc 1, lp 2 and pb 2, so lc + lp is 3 as the workspace size
    // requires. The size follows in bytes 5 to 12, lowest byte first.
    EXPECT_EQ(payload[0], 0x6d);
    EXPECT_EQ(bytes(&payload[5], &payload[13]), bytes({0x45, 0x23, 0x01, 0, 0, 0, 0, 0}));

    const temporary_folder folder;
    replace_file(folder / "payload", payload);
    const process_result xz = run_process({"xz", "--format=lzma", "-dc", "payload"}, folder.path());
    EXPECT_TRUE(xz.succeeded) << xz.errors;
    EXPECT_TRUE(bytes(xz.output.begin(), xz.output.end()) == kernel);
}

TEST(image, limits_are_exact) {
    const auto fit = [](uint32_t size, uint32_t ram_mib) {
        return refusal([&] { check_fit("k", flat_image_of(size), ram_mib); });
    };
    EXPECT_EQ(fit(LARGEST, 64), "");
    EXPECT_EQ(fit(LARGEST + 1, 64), "k: the compressed image is 24,772,609 bytes and at most "
                                    "24,772,608 fit below the loader (build a smaller kernel)");

    // The loader is linked 24 MiB into RAM, so a 25 MiB board leaves 1 MiB for the image, 32
    // zeroed bytes, the stack and the workspace. Rounded down to a multiple of 32, that leaves
    // 1,008,384 bytes for the image.
    const uint32_t fills_25_mib = ((1 << 20) - 31'960 - 8192 - 32) / 32 * 32;
    EXPECT_EQ(fit(fills_25_mib, 25), "");
    // One more byte moves the zeroed data up by 32 and the end 24 bytes past the limit. The
    // message says 25.1 because the need is rounded up.
    EXPECT_EQ(fit(fills_25_mib + 1, 25),
              "k: the image needs 25.1 MiB of RAM and the board has 25 MiB (see --ram)");

    const temporary_folder folder;
    replace_file(folder / "k", bytes(LARGEST));
    EXPECT_EQ(read_kernel(folder / "k").size(), LARGEST);

    // One byte less than the 13 of the header.
    EXPECT_NE(refusal([] { link_loader(bytes(12)); }).find("shorter than its header"),
              std::string::npos);
}
