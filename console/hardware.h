// The one seam to the hardware. The board links console/hardware.cpp; the host tests link a fake.
#pragma once

#include <stdint.h>

uint32_t read_register(uint32_t address);
void write_register(uint32_t address, uint32_t word);

// Keeps the processor on a branch to itself until the board is reset.
[[noreturn]] void loop_forever();
