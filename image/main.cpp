// scripts/image: from a raw kernel to the boot image file.

#include "boot/memory_map.h"
#include "image/command.h"
#include "image/limits.h"
#include "image/text.h"
#include "image/wrap.h"

#include <iostream>

namespace fs = std::filesystem;

namespace {

// A successful run replaces this file too, which is why check_paths keeps both of the user's paths
// away from it.
constexpr const char* LINK_MAP = BUILD_FOLDER "/loader.map";

// `end` is exclusive, so where one region follows another directly, the same number shows twice.
void print_region(const char* name, uint32_t start, uint64_t end) {
    std::cout << "  " << hex(start) << " - " << hex(end) << "  " << name << '\n';
}

void print_summary(const fs::path& output, size_t kernel_size, const flat_image& flat,
                   uint32_t ram_mib) {
    std::cout << "Wrote " << output.string() << '\n'
              << "Kernel " << grouped(kernel_size) << " bytes, payload "
              << grouped(flat.payload_size()) << " bytes\n";
    print_region("boot image, as loaded", KERNEL_LOAD_ADDRESS,
                 KERNEL_LOAD_ADDRESS + flat.contents.size());
    // This row and the one above start at the same address: the image is loaded where the kernel
    // is to run.
    print_region("kernel", KERNEL_LOAD_ADDRESS, KERNEL_LOAD_ADDRESS + kernel_size);
    print_region("loader", LOADER_LINK_ADDRESS, flat.address_of("payload_start"));
    print_region("payload", flat.address_of("payload_start"), flat.address_of("payload_end"));
    print_region("zeroed data", flat.address_of("zeroed_data_start"),
                 flat.address_of("zeroed_data_end"));
    print_region("stack", flat.address_of("zeroed_data_end"), flat.address_of("stack_top"));
    // The workspace lies directly above the stack, and its end is the figure that check_fit
    // compared with the RAM.
    print_region("workspace", flat.address_of("stack_top"), workspace_end(flat));
    std::cout << "Needs " << mebibytes(workspace_end(flat) - RAM_BASE) << " of the board's "
              << ram_mib << " MiB of RAM\n";
}

void check_paths(const fs::path& input, const fs::path& output) {
    if (output.empty()) {
        throw std::runtime_error("-o: the file's name is empty");
    }
    // Compared as files, not as spellings, so a link to the kernel is caught too.
    if (same_file(input, output)) {
        throw file_error(output, "is the kernel itself (choose another file with -o)");
    }
    // The map is committed last, so it would replace a kernel or a new image at the same path.
    for (const fs::path& file : {input, output}) {
        if (same_file(file, LINK_MAP)) {
            throw file_error(file, "is where the link map goes (use another path)");
        }
    }
    // Tried now, so that a folder without write permission is reported before the compression.
    check_replaceable(output);
}

void make_image(const fs::path& input, const fs::path& output, uint32_t ram_mib) {
    // The kernel is judged first, so a wrong input is reported before any trouble with the output.
    const bytes kernel = read_kernel(input);
    check_paths(input, output);

    const flat_image flat = make_flat_image(input, kernel, ram_mib);
    // Neither file is replaced until both are on the disk.
    draft_file map(LINK_MAP, flat.link_map);
    // This writes and renames in one step. If it throws, the destructor of `map` removes its
    // draft, and the old link map stays.
    replace_file(output, wrap(flat.contents));
    map.commit();
    print_summary(output, kernel.size(), flat, ram_mib);
}

void image_command(int argc, char** argv) {
    std::string input;
    std::string output = BUILD_FOLDER "/boot.elf";
    uint32_t ram_mib = 0;

    CLI::App command("Makes the boot image file from a raw kernel image.", "scripts/image");
    command.add_option("KERNEL", input, "The kernel, executable from its first byte")
        ->required()
        ->type_name("");
    command.add_option("-o", output, "The file to write (default: the project's build/boot.elf)")
        ->type_name("FILE");
    add_ram_option(command, ram_mib);
    // After --help nothing is made, and the command still counts as a success.
    if (parse_arguments(command, argc, argv)) {
        make_image(input, output, ram_mib);
    }
}

} // namespace

int main(int argc, char** argv) {
    return run_command(image_command, argc, argv);
}
