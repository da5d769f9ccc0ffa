#include "console/uart.h"

#include "boot/memory_map.h"
#include "console/hardware.h"

namespace {

constexpr uint32_t UART_THR = UART_BASE + 0x00; // transmit holding register
constexpr uint32_t UART_LSR = UART_BASE + 0x14; // line status register
constexpr uint32_t UART_LSR_THRE = 0x20;        // the holding register is empty

void wait_until_empty() {
    while ((read_register(UART_LSR) & UART_LSR_THRE) == 0) {
    }
}

} // namespace

void uart_putc(uint32_t ch) {
    wait_until_empty();
    write_register(UART_THR, ch);
    // The kernel may reset the UART as soon as it starts, so no byte is left waiting.
    wait_until_empty();
}
