#include "console/hardware.h"

uint32_t read_register(uint32_t address) {
    return *reinterpret_cast<const volatile uint32_t*>(address);
}

void write_register(uint32_t address, uint32_t word) {
    *reinterpret_cast<volatile uint32_t*>(address) = word;
}

void loop_forever() {
    for (;;) {
        // Emits nothing, but counts as an effect: a compiler may remove a loop that has none.
        asm volatile("");
    }
}
