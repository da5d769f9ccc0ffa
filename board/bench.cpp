// scripts/bench: counts the instructions of whole boots, and holds the loader to its bounds.

#include "board/board.h"
#include "image/command.h"
#include "image/compress.h"
#include "image/limits.h"
#include "image/text.h"
#include "image/wrap.h"

#include <algorithm>
#include <iomanip>
#include <iostream>

namespace fs = std::filesystem;

namespace {

// These hold for the reference input, the cross toolchain's C library.
constexpr uint64_t MAX_INSTRUCTIONS_PER_BYTE = 65;
constexpr uint64_t MAX_PAYLOAD_SIZE = 580'000;
constexpr uint64_t MAX_LOADER_SIZE = 10'240;

struct figures {
    uint64_t kernel_size;
    uint64_t instructions;
    uint64_t payload_size;
    uint64_t loader_size; // code and texts
};

// A fast boot counts only if it is also right.
figures measure(const fs::path& file) {
    const bytes kernel = read_kernel(file);
    const flat_image flat = link_loader(compress(kernel));
    board target(wrap(flat.contents), {.slow_uart = false});
    const outcome boot = target.boot();
    if (boot.end != ending::kernel_entered ||
        !std::ranges::equal(target.memory(KERNEL_LOAD_ADDRESS, kernel.size()), kernel)) {
        throw file_error(file, "the boot went wrong. " + boot.reason);
    }
    return {kernel.size(), boot.instructions, flat.payload_size(),
            flat.contents.size() - flat.payload_size()};
}

void print_row(const std::string& name, const auto&... cells) {
    std::cout << std::left << std::setw(12) << name << std::right << std::fixed
              << std::setprecision(2);
    ((std::cout << std::setw(14) << cells), ...) << std::endl;
}

figures report(const fs::path& file) {
    const figures boot = measure(file);
    print_row(file.filename(), grouped(boot.kernel_size), grouped(boot.instructions),
              static_cast<double>(boot.instructions) / static_cast<double>(boot.kernel_size),
              grouped(boot.payload_size), grouped(boot.loader_size));
    return boot;
}

void check_bound(const std::string& what, uint64_t value, uint64_t bound) {
    if (value > bound) {
        throw std::runtime_error(what + ": " + grouped(value) + " is above the bound of " +
                                 grouped(bound));
    }
}

void bench(const fs::path& reference, const std::vector<std::string>& others) {
    print_row("input", "kernel bytes", "instructions", "per byte", "payload bytes", "loader bytes");
    const figures boot = report(reference);
    print_row("  its bounds", "", "", MAX_INSTRUCTIONS_PER_BYTE, grouped(MAX_PAYLOAD_SIZE),
              grouped(MAX_LOADER_SIZE));
    for (const std::string& other : others) {
        report(other);
    }
    check_bound("instructions", boot.instructions, MAX_INSTRUCTIONS_PER_BYTE * boot.kernel_size);
    check_bound("payload bytes", boot.payload_size, MAX_PAYLOAD_SIZE);
    check_bound("loader bytes", boot.loader_size, MAX_LOADER_SIZE);
}

void bench_command(int argc, char** argv) {
    std::string reference;
    std::vector<std::string> others;

    CLI::App command("Counts the instructions from startup to the kernel's entry.");
    command.add_option("REFERENCE", reference, "The input that the bounds hold for")->required();
    command.add_option("KERNELS", others, "Further inputs, shown only");
    if (parse_arguments(command, argc, argv)) {
        bench(reference, others);
    }
    check_standard_output();
}

} // namespace

int main(int argc, char** argv) {
    return run_command(bench_command, argc, argv);
}
