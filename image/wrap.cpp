/*
 * Builds a big-endian MIPS ELF executable around a flat image, with one segment that is loaded and
 * entered at KERNEL_LOAD_ADDRESS. wrap leaves room for the headers, then appends the image, the
 * symbols, the two name tables and the section table, and keeps the extent that append returns.
 * The section table and the headers record these offsets, so they are written after the parts they
 * describe. Header values wider than a byte are swapped as they are filled in.
 */
#include "image/wrap.h"

#include "boot/memory_map.h"

#include <array>
#include <cstring>
#include <string_view>

#include <elf.h>
#include <endian.h>

namespace {

using namespace std::literals;

// The two headers take 52 + 32 bytes of the space before it. A loadable segment's offset and
// address must agree modulo its alignment, so KERNEL_LOAD_ADDRESS has to be a multiple of this.
constexpr uint32_t SEGMENT_OFFSET = 0x1000; // also the segment's alignment

// Starts at 1 because ELF reserves entry 0, which stays zeroed. The values index `sections` and
// are also stored in symbols and headers.
enum section_index : uint16_t { TEXT = 1, SYMTAB, STRTAB, SHSTRTAB, SECTION_COUNT };

// The sv suffix keeps the NULs inside; a plain pointer would end at the first.
constexpr auto SYMBOL_NAMES = "\0startup\0_binary_loader_bin_size\0_binary_loader_bin_start\0"
                              "_binary_loader_bin_end\0"sv;
constexpr auto SECTION_NAMES = "\0.symtab\0.strtab\0.shstrtab\0.text\0"sv;
// ELF wants local symbols before global ones, and entries 0 and 1 of symbol_table are the local
// ones.
constexpr uint32_t FIRST_GLOBAL_SYMBOL = 2;

struct extent {
    uint32_t offset;
    uint32_t size;
};

// Appends the bytes of `items` at the next multiple of `alignment`.
extent append(bytes& file, const auto& items, size_t alignment = 1) {
    const auto added = std::as_bytes(std::span(items));
    // With 4106 bytes and an alignment of 4, (4106 + 3) / 4 * 4 gives 4108; resize fills the two
    // bytes between with zeros.
    const size_t offset = (file.size() + alignment - 1) / alignment * alignment;
    file.resize(offset + added.size());
    std::memcpy(file.data() + offset, added.data(), added.size());
    return {static_cast<uint32_t>(offset), static_cast<uint32_t>(added.size())};
}

uint32_t name_offset(std::string_view names, const std::string& name) {
    // The NUL is part of the search, so a name is not found as the start of a longer one:
    // ".strtab" is at 9 in SECTION_NAMES. A new name must be added to its table first.
    return static_cast<uint32_t>(names.find(name + '\0'));
}

Elf32_Sym symbol(const std::string& name, uint32_t value, uint8_t info, uint16_t section) {
    return {.st_name = htobe32(name_offset(SYMBOL_NAMES, name)),
            .st_value = htobe32(value),
            .st_size = 0,
            .st_info = info,
            .st_other = STV_DEFAULT,
            .st_shndx = htobe16(section)};
}

// _binary_loader_bin_size is absolute because its value is a count of bytes, not an address in
// .text.
std::array<Elf32_Sym, 6> symbol_table(uint32_t flat_size) {
    constexpr uint8_t GLOBAL = ELF32_ST_INFO(STB_GLOBAL, STT_NOTYPE);
    return {Elf32_Sym{},
            symbol("", KERNEL_LOAD_ADDRESS, ELF32_ST_INFO(STB_LOCAL, STT_SECTION), TEXT),
            symbol("startup", KERNEL_LOAD_ADDRESS, GLOBAL, TEXT),
            symbol("_binary_loader_bin_size", flat_size, GLOBAL, SHN_ABS),
            symbol("_binary_loader_bin_start", KERNEL_LOAD_ADDRESS, GLOBAL, TEXT),
            symbol("_binary_loader_bin_end", KERNEL_LOAD_ADDRESS + flat_size, GLOBAL, TEXT)};
}

Elf32_Shdr section(const std::string& name, uint32_t type, extent place, uint32_t alignment = 1) {
    Elf32_Shdr header{};
    header.sh_name = htobe32(name_offset(SECTION_NAMES, name));
    header.sh_type = htobe32(type);
    header.sh_offset = htobe32(place.offset);
    header.sh_size = htobe32(place.size);
    header.sh_addralign = htobe32(alignment);
    return header;
}

Elf32_Ehdr file_header(uint32_t section_table_offset) {
    return {.e_ident = {ELFMAG0, ELFMAG1, ELFMAG2, ELFMAG3, ELFCLASS32, ELFDATA2MSB, EV_CURRENT,
                        ELFOSABI_SYSV},
            .e_type = htobe16(ET_EXEC),
            .e_machine = htobe16(EM_MIPS),
            .e_version = htobe32(EV_CURRENT),
            .e_entry = htobe32(KERNEL_LOAD_ADDRESS),
            .e_phoff = htobe32(sizeof(Elf32_Ehdr)),
            .e_shoff = htobe32(section_table_offset),
            .e_flags = 0,
            .e_ehsize = htobe16(sizeof(Elf32_Ehdr)),
            .e_phentsize = htobe16(sizeof(Elf32_Phdr)),
            .e_phnum = htobe16(1),
            .e_shentsize = htobe16(sizeof(Elf32_Shdr)),
            .e_shnum = htobe16(SECTION_COUNT),
            .e_shstrndx = htobe16(SHSTRTAB)};
}

Elf32_Phdr program_header(extent text) {
    // File size and memory size are equal, so loading zeroes nothing behind the image.
    return {.p_type = htobe32(PT_LOAD),
            .p_offset = htobe32(text.offset),
            .p_vaddr = htobe32(KERNEL_LOAD_ADDRESS),
            .p_paddr = htobe32(KERNEL_LOAD_ADDRESS),
            .p_filesz = htobe32(text.size),
            .p_memsz = htobe32(text.size),
            .p_flags = htobe32(PF_R | PF_X),
            .p_align = htobe32(SEGMENT_OFFSET)};
}

} // namespace

bytes wrap(byte_view flat) {
    bytes file(SEGMENT_OFFSET); // the two headers go in last, when the offsets are known
    const extent text = append(file, flat);

    std::array<Elf32_Shdr, SECTION_COUNT> sections{};
    sections[TEXT] = section(".text", SHT_PROGBITS, text);
    sections[TEXT].sh_flags = htobe32(SHF_ALLOC | SHF_EXECINSTR);
    sections[TEXT].sh_addr = htobe32(KERNEL_LOAD_ADDRESS);
    sections[SYMTAB] = section(".symtab", SHT_SYMTAB, append(file, symbol_table(text.size), 4), 4);
    // For a symbol table, sh_link names the section with its strings, and sh_info is the index of
    // the first global symbol.
    sections[SYMTAB].sh_link = htobe32(STRTAB);
    sections[SYMTAB].sh_info = htobe32(FIRST_GLOBAL_SYMBOL);
    sections[SYMTAB].sh_entsize = htobe32(sizeof(Elf32_Sym));
    sections[STRTAB] = section(".strtab", SHT_STRTAB, append(file, SYMBOL_NAMES));
    sections[SHSTRTAB] = section(".shstrtab", SHT_STRTAB, append(file, SECTION_NAMES));

    // The table is copied as it stands, so its entries must be complete by now.
    const Elf32_Ehdr header = file_header(append(file, sections, 4).offset);
    const Elf32_Phdr segment = program_header(text);
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + sizeof header, &segment, sizeof segment);
    return file;
}
