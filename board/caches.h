// Which lines of RAM the split caches could get wrong. The emulator's own memory is always
// coherent, so without this a loader with no cache maintenance would pass.
#pragma once

#include "boot/memory_map.h"

#include <cstdint>
#include <vector>

constexpr uint32_t WRITE_BACK_DATA = 0x15;
constexpr uint32_t INVALIDATE_INSTRUCTIONS = 0x10;

// Addresses are those of RAM in the cached segment.
class cache_model {
public:
    explicit cache_model(uint32_t ram_size) : lines_(ram_size / CACHE_LINE_SIZE, line::safe) {}

    void store(uint32_t address) { lines_[index(address)] = line::dirty; }

    // The order matters: until the write-back, the instruction cache can refill with old bytes.
    void operate(uint32_t operation, uint32_t address) {
        line& state = lines_[index(address)];
        if (operation == WRITE_BACK_DATA && state == line::dirty) {
            state = line::written_back;
        } else if (operation == INVALIDATE_INSTRUCTIONS && state == line::written_back) {
            state = line::safe;
        }
    }

    bool safe_to_execute(uint32_t address) const { return lines_[index(address)] == line::safe; }

private:
    enum class line : uint8_t { safe, dirty, written_back };

    static uint32_t index(uint32_t address) { return (address - RAM_BASE) / CACHE_LINE_SIZE; }

    std::vector<line> lines_;
};
