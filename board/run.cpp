// scripts/run: makes an image and boots it on the emulated board.

#include "board/board.h"
#include "image/command.h"
#include "image/limits.h"
#include "image/text.h"
#include "image/wrap.h"

#include <iostream>

namespace {

void require(const outcome& result, ending expected) {
    if (result.end != expected) {
        throw std::runtime_error(result.end == ending::failed
                                     ? "the board failed: " + result.reason
                                     : "the loader halted before it entered the kernel");
    }
}

void run(const std::filesystem::path& file, bool is_sample, uint32_t ram_mib) {
    const flat_image flat = make_flat_image(file, read_kernel(file), ram_mib);
    std::cout << "Booting on an emulated board with " << ram_mib
              << " MiB of RAM. Its serial console:\n";

    board target(wrap(flat.contents), {.ram_mib = ram_mib, .terminal = &std::cout});
    const outcome boot = target.boot();
    require(boot, ending::kernel_entered);
    if (is_sample) {
        require(target.run_kernel(), ending::halted);
        std::cout << '\n';
    }
    std::cout << "The kernel was entered after " << grouped(boot.instructions) << " instructions"
              << (is_sample ? ", and has parked.\n"
                            : "; the board follows it only up to its first.\n");
}

void run_command(int argc, char** argv) {
    std::string kernel = BUILD_FOLDER "/mips/board/sample_kernel.bin";
    uint32_t ram_mib = 0;

    CLI::App command("Boots a kernel on the emulated board and shows the serial console.",
                     "scripts/run");
    const CLI::Option* own_kernel =
        command.add_option("KERNEL", kernel, "A raw kernel image (default: a tiny sample)")
            ->type_name("");
    add_ram_option(command, ram_mib);
    if (parse_arguments(command, argc, argv)) {
        run(kernel, own_kernel->empty(), ram_mib);
    }
    check_standard_output();
}

} // namespace

int main(int argc, char** argv) {
    return run_command(run_command, argc, argv);
}
