#include "board/board.h"

#include "boot/memory_map.h"
#include "image/text.h"

#include <algorithm>
#include <cstring>

#include <elf.h>
#include <endian.h>

namespace {

constexpr uint32_t PHYSICAL_MASK = 0x1fffffff;
constexpr uint32_t UART_SIZE = 0x1000;
constexpr uint32_t RAM_LIMIT = 0x18000000; // the SoC's registers begin here
constexpr uint8_t RAM_FILL = 0xa5;
constexpr uint32_t MONITOR_ADDRESS = RAM_BASE + 0x1000; // below all that the loader uses

// Instruction encodings.
constexpr uint32_t NOP = 0x00000000;
constexpr uint32_t BRANCH_TO_ITSELF = 0x1000ffff;
constexpr uint32_t EHB = 0x000000c0;
constexpr uint32_t SYNC = 0x0000000f;
constexpr uint32_t MFC0 = 0x40000000;
constexpr uint32_t MTC0 = 0x40800000;
constexpr uint32_t MOVE_MASK = 0xffe00000;
constexpr uint32_t CACHE = 0xbc000000;
constexpr uint32_t OPCODE_MASK = 0xfc000000;

// The emulator hands over the core's 32-bit values in wider types.
uint32_t low(auto value) {
    return static_cast<uint32_t>(value);
}

std::runtime_error outside_ram(const std::string& access, uint32_t address) {
    return std::runtime_error(access + " outside RAM, at " + hex(address));
}

template <typename Record>
Record read_record(byte_view from, size_t offset) {
    if (offset + sizeof(Record) > from.size()) {
        throw std::runtime_error("the boot image is cut short");
    }
    Record record;
    std::memcpy(&record, from.data() + offset, sizeof record);
    return record;
}

} // namespace

board::board(byte_view boot_image, const board_setup& setup)
    : setup_(setup), ram_(std::min(setup.ram_mib * MIB, RAM_LIMIT), RAM_FILL), stored_(ram_.size()),
      caches_(low(ram_.size())), uart_(setup.slow_uart) {
    entry_ = load(boot_image);
    connect();
    // Each register gets a value of its own, so that any change to one shows.
    for (uint32_t number = 1; number <= RA; ++number) {
        core_.set(number, 0xb007'0000 + number);
    }
    for (uint32_t i = 0; i < setup.arguments.size(); ++i) {
        core_.set(A0 + i, setup.arguments[i]);
    }
}

// Returns the entry point.
uint32_t board::load(byte_view boot_image) {
    const auto header = read_record<Elf32_Ehdr>(boot_image, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || be16toh(header.e_machine) != EM_MIPS ||
        be16toh(header.e_phnum) != 1) {
        throw std::runtime_error("the boot image is not a big-endian MIPS ELF file of one segment");
    }
    const auto segment = read_record<Elf32_Phdr>(boot_image, be32toh(header.e_phoff));
    const size_t offset = be32toh(segment.p_offset);
    const size_t size = be32toh(segment.p_filesz);
    if (offset + size > boot_image.size()) {
        throw std::runtime_error("the boot image's segment runs past the end of the file");
    }

    const uint32_t address = setup_.load_address.value_or(be32toh(segment.p_paddr));
    require_ram("loading the image", address, size);
    std::copy_n(boot_image.data() + offset, size, ram_.data() + (address - RAM_BASE));
    return address + (be32toh(header.e_entry) - be32toh(segment.p_vaddr));
}

// The emulator is C, so no exception may pass through it: one that `handler` throws ends the run.
template <typename Handler>
void board::handle(void* self, Handler handler) {
    board& target = *static_cast<board*>(self);
    try {
        if (target.phase_ != phase::monitor && !target.outcome_) {
            handler(target);
        }
    } catch (const std::exception& error) {
        target.finish(ending::failed, error.what());
    }
}

// The emulator maps physical addresses, while its hooks report the ones that the code used.
void board::connect() {
    const uc_cb_mmio_read_t uart_read = [](uc_engine*, uint64_t offset, unsigned size, void* self) {
        uint64_t word = 0;
        handle(self, [&](board& b) { word = b.uart_.read(low(offset), size); });
        return word;
    };
    const uc_cb_mmio_write_t uart_write = [](uc_engine*, uint64_t offset, unsigned size,
                                             uint64_t word, void* self) {
        handle(self, [&](board& b) { b.on_uart_write(low(offset), size, low(word)); });
    };
    const uc_cb_hookcode_t instruction = [](uc_engine*, uint64_t pc, uint32_t, void* self) {
        handle(self, [&](board& b) { b.on_instruction(low(pc)); });
    };
    const uc_cb_hookmem_t store = [](uc_engine*, uc_mem_type, uint64_t address, int size, int64_t,
                                     void* self) {
        handle(self, [&](board& b) { b.on_store(low(address), low(size)); });
    };
    const uc_cb_eventmem_t unmapped = [](uc_engine*, uc_mem_type, uint64_t address, int, int64_t,
                                         void* self) {
        handle(self, [&](board&) { throw outside_ram("access", low(address)); });
        return false;
    };

    core_.map_ram(0, ram_.data(), low(ram_.size()));
    core_.map_device(UART_BASE & PHYSICAL_MASK, UART_SIZE, uart_read, uart_write, this);
    core_.add_hook(UC_HOOK_CODE, instruction, this);
    core_.add_hook(UC_HOOK_MEM_WRITE, store, this);
    core_.add_hook(UC_HOOK_MEM_UNMAPPED, unmapped, this);
}

outcome board::boot() {
    return run(phase::loader, entry_);
}

outcome board::run_kernel() {
    return run(phase::kernel, KERNEL_LOAD_ADDRESS);
}

outcome board::run(phase runner, uint32_t start) {
    phase_ = runner;
    instructions_ = 0;
    outcome_.reset();
    std::string trouble = "the core stopped";
    try {
        core_.run(start);
    } catch (const std::runtime_error& error) {
        trouble = error.what();
    }
    if (!outcome_) {
        finish(ending::failed, trouble);
    }
    phase_ = phase::monitor;
    return *outcome_;
}

void board::finish(ending end, const std::string& reason) {
    const std::string place = reason.empty() ? "" : " (pc " + hex(pc_) + ")";
    outcome_ = {end, reason + place, uart_.text(), registers(), instructions_};
    core_.stop();
}

// Called before the instruction runs.
void board::on_instruction(uint32_t pc) {
    pc_ = pc;
    // The image is loaded where the kernel runs, so the first instruction is not the kernel's.
    if (pc == KERNEL_LOAD_ADDRESS && phase_ == phase::loader && instructions_ > 0) {
        on_kernel_entry();
        return;
    }
    require_ram("instruction fetch", pc, 4);
    if (!caches_.safe_to_execute(pc)) {
        throw std::runtime_error("executed a line that the caches may hold stale");
    }
    if (instructions_ == setup_.instruction_limit) {
        throw std::runtime_error("no end after " + grouped(instructions_) + " instructions");
    }
    ++instructions_;

    const uint32_t instruction = word_at(pc);
    if (instruction == BRANCH_TO_ITSELF && word_at(pc + 4) == NOP) {
        finish(ending::halted);
    } else {
        record(instruction);
    }
}

// Whatever was stored below the running loader is taken to be the kernel.
void board::on_kernel_entry() {
    const uint32_t end = std::min<uint32_t>(LOADER_LINK_ADDRESS, RAM_BASE + low(ram_.size()));
    for (uint32_t line = KERNEL_LOAD_ADDRESS; line < end; line += CACHE_LINE_SIZE) {
        if (!caches_.safe_to_execute(line)) {
            throw std::runtime_error("entered the kernel while the caches may hold its line at " +
                                     hex(line) + " stale");
        }
    }
    if (!uart_.drained()) {
        throw std::runtime_error("entered the kernel while a byte may wait in the UART");
    }
    finish(ending::kernel_entered);
}

void board::record(uint32_t instruction) {
    const uint32_t rs = instruction >> 21 & 31;
    const uint32_t rt = instruction >> 16 & 31;
    if ((instruction & OPCODE_MASK) == CACHE) {
        const uint32_t address = core_.get(rs) + low(static_cast<int16_t>(instruction));
        require_ram("cache operation", address, 1);
        caches_.operate(rt, address);
        machine_steps_.push_back({machine_step::cache, rt, address});
    } else if ((instruction & MOVE_MASK) == MTC0) {
        const uint32_t target = (instruction >> 11 & 31) + 32 * (instruction & 7);
        machine_steps_.push_back({machine_step::cp0_write, target, core_.get(rt)});
    } else if (instruction == EHB) {
        machine_steps_.push_back({machine_step::hazard_barrier});
    } else if (instruction == SYNC) {
        machine_steps_.push_back({machine_step::memory_barrier});
    }
}

void board::on_store(uint32_t address, uint32_t size) {
    if (address - UART_BASE < UART_SIZE) {
        return;
    }
    require_ram("store", address, size);
    caches_.store(address);
    for (uint32_t i = 0; i < size; ++i) {
        stored_[address - RAM_BASE + i] = true;
    }
}

void board::on_uart_write(uint32_t offset, uint32_t size, uint32_t word) {
    uart_.write(offset, size, word);
    if (setup_.terminal != nullptr) {
        setup_.terminal->put(static_cast<char>(word)).flush();
    }
}

void board::require_ram(const char* access, uint32_t address, size_t size) const {
    if (address - RAM_BASE + size > ram_.size()) {
        throw outside_ram(access, address);
    }
}

byte_view board::memory(uint32_t address, size_t size) const {
    require_ram("read", address, size);
    return {ram_.data() + (address - RAM_BASE), size};
}

uint32_t board::word_at(uint32_t address) const {
    return be32toh(read_record<uint32_t>(memory(address, 4), 0));
}

std::vector<address_range> board::stored_ranges() const {
    std::vector<address_range> ranges;
    for (auto end = stored_.begin();;) {
        const auto start = std::find(end, stored_.end(), true);
        if (start == stored_.end()) {
            return ranges;
        }
        end = std::find(start, stored_.end(), false);
        ranges.push_back(
            {RAM_BASE + low(start - stored_.begin()), RAM_BASE + low(end - stored_.begin())});
    }
}

register_file board::registers() const {
    register_file words{};
    for (uint32_t number = 0; number < words.size(); ++number) {
        words[number] = core_.get(number);
    }
    return words;
}

uint32_t board::read_cp0(uint32_t number) {
    return run_monitor_move(MFC0, number, 0);
}

void board::write_cp0(uint32_t number, uint32_t word) {
    run_monitor_move(MTC0, number, word);
}

// The emulator's interface does not reach coprocessor 0, so the monitor runs one move through k0.
uint32_t board::run_monitor_move(uint32_t move, uint32_t number, uint32_t word) {
    // Each move has an address of its own, since the emulator keeps what it has once translated.
    const uint32_t address = MONITOR_ADDRESS + 16 * number + (move == MTC0 ? 8 : 0);
    const uint32_t instruction = htobe32(move | K0 << 16 | number << 11);
    std::memcpy(ram_.data() + (address - RAM_BASE), &instruction, sizeof instruction);

    const uint32_t saved = core_.get(K0);
    core_.set(K0, word);
    core_.run(address, address + 4);
    word = core_.get(K0);
    core_.set(K0, saved);
    return word;
}
