#include "console/write.h"

#include "console/uart.h"

void console_write(uint32_t /*arg*/, const char* buf, int32_t len) {
    if (len == 1 && buf[0] == '\0') {
        return;
    }
    for (int32_t i = 0; i < len; ++i) {
        // Widened with its sign, whether or not the platform's char has one.
        uart_putc(static_cast<uint32_t>(static_cast<int8_t>(buf[i])));
        if (buf[i] == '\n') {
            uart_putc('\r');
        }
    }
}
