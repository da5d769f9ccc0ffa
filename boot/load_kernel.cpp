// The boot sequence, from the banner to the last message. boot_kernel calls it and makes the jump.

#include "boot/cache.h"
#include "boot/kernel_image.h"
#include "boot/memory_map.h"
#include "console/hardware.h"
#include "console/print.h"
#include "lzma/payload.h"
#include "lzma/stream_decoder.h"

#include <stdint.h>

// Placed by the link.
extern const uint8_t payload_start[];
extern const uint8_t payload_end[];
extern uint32_t stack_top[]; // the probability workspace begins where the stack ends

namespace {

[[noreturn]] void halt_system() {
    console_printf("\nSystem halted!\n");
    loop_forever();
}

lzma_status decompress_kernel() {
    // With no bytes the hand-off would enter the loaded boot image again; with too many the decoder
    // would write over the running loader.
    if (kernel_image.size == 0 || kernel_image.size > LOAD_AREA_SIZE) {
        return LZMA_DATA_ERROR;
    }
    return lzma_decode(reinterpret_cast<uint8_t*>(kernel_image.load_address), kernel_image.size,
                       stack_top);
}

} // namespace

// Returns the kernel's entry point once the kernel is ready to run, and halts if it never will be.
extern "C" uint32_t load_kernel() {
    console_printf("\n\nBrenvik kernel loader for AR7XXX/AR9XXX\n");
    console_printf("This image carries an LZMA-compressed kernel.\n");

    kernel_image.load_address = KERNEL_LOAD_ADDRESS;
    payload_cursor.next = payload_start;
    payload_cursor.remaining =
        reinterpret_cast<uintptr_t>(payload_end) - reinterpret_cast<uintptr_t>(payload_start);
    if (lzma_read_header() != LZMA_OK) {
        console_printf("Incorrect LZMA stream properties!\n");
        halt_system();
    }

    console_printf("Decompressing kernel... ");
    if (decompress_kernel() != LZMA_OK) {
        console_printf("failed, ");
        console_printf("data error!\n");
        halt_system();
    }
    console_printf("done!\n");

    const uint32_t entry = kernel_image.load_address;
    flush_cache_range(entry, kernel_image.size);
    console_printf("Starting kernel at %08x...\n\n", entry);
    return entry;
}
