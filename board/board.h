// An emulated board that runs the unmodified boot image file: a core, RAM, a strict UART, a model
// of the caches, and a boot monitor.
#pragma once

#include "board/caches.h"
#include "board/core.h"
#include "board/uart.h"
#include "image/files.h"

#include <array>
#include <optional>
#include <ostream>

enum general_register : uint32_t { A0 = 4, S0 = 16, T9 = 25, K0, K1, GP, SP, FP, RA };
using register_file = std::array<uint32_t, 32>;

struct board_setup {
    uint32_t ram_mib = 32;
    std::optional<uint32_t> load_address = {}; // in place of the one in the file's header
    std::array<uint32_t, 4> arguments = {0xa0a0a0a0, 0xa1a1a1a1, 0xa2a2a2a2, 0xa3a3a3a3};
    bool slow_uart = true;
    uint64_t instruction_limit = 10'000'000'000; // twice what the slowest image takes
    std::ostream* terminal = nullptr;            // gets the console's bytes as they come
};

// An executed instruction whose effect memory and the general registers do not show.
struct machine_step {
    enum step_kind { cp0_write, hazard_barrier, cache, memory_barrier } kind;
    uint32_t target = 0;  // the coprocessor 0 register, plus 32 times its select; or the operation
    uint32_t operand = 0; // the word written, or the address operated on

    bool operator==(const machine_step&) const = default;
};

enum class ending { kernel_entered, halted, failed };

struct outcome {
    ending end = ending::failed;
    std::string reason; // why it failed
    std::string console;
    register_file registers{};
    uint64_t instructions = 0;
};

struct address_range {
    uint32_t start;
    uint32_t end; // exclusive

    bool operator==(const address_range&) const = default;
};

class board {
public:
    // The boot monitor's work: loads the file's segment and sets the registers.
    explicit board(byte_view boot_image, const board_setup& setup = {});
    board(const board&) = delete;
    board& operator=(const board&) = delete;

    // Enters the image, and runs up to the kernel's first instruction, a halt or a failure.
    outcome boot();

    // Goes on from the kernel's first instruction, up to a halt or a failure.
    outcome run_kernel();

    register_file registers() const;
    uint32_t read_cp0(uint32_t number);
    void write_cp0(uint32_t number, uint32_t word);
    byte_view memory(uint32_t address, size_t size) const;

    const std::vector<machine_step>& machine_steps() const { return machine_steps_; }
    std::vector<address_range> stored_ranges() const; // all that was stored to, in address order

private:
    enum class phase { monitor, loader, kernel };

    uint32_t load(byte_view boot_image);
    void connect();
    template <typename Handler>
    static void handle(void* self, Handler handler);

    uint32_t run_monitor_move(uint32_t move, uint32_t number, uint32_t word);
    outcome run(phase runner, uint32_t start);
    void finish(ending end, const std::string& reason = {});

    void on_instruction(uint32_t pc);
    void on_kernel_entry();
    void on_store(uint32_t address, uint32_t size);
    void on_uart_write(uint32_t offset, uint32_t size, uint32_t word);
    void record(uint32_t instruction);
    void require_ram(const char* access, uint32_t address, size_t size) const;
    uint32_t word_at(uint32_t address) const;

    board_setup setup_;
    bytes ram_;
    std::vector<bool> stored_; // for each byte of RAM
    cache_model caches_;
    strict_uart uart_;
    core core_;
    uint32_t entry_ = 0;

    phase phase_ = phase::monitor;
    uint32_t pc_ = 0;
    uint64_t instructions_ = 0;
    std::optional<outcome> outcome_;
    std::vector<machine_step> machine_steps_;
};
