// The transmitter of the SoC's 16550 UART. The boot monitor has set up the line.
#pragma once

#include <stdint.h>

// Sends the low byte of `ch`, and returns once it has left the transmit holding register.
void uart_putc(uint32_t ch);
