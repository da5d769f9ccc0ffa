// A stand-in for a kernel. It runs on the stack that the loader leaves it.

#include "console/hardware.h"
#include "console/print.h"

extern "C" [[noreturn]] void sample_kernel(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
    console_printf("Hello from the sample kernel!\n");
    console_printf("It was handed a0=%08x a1=%08x a2=%08x a3=%08x\n", a0, a1, a2, a3);
    loop_forever();
}
