/*
 * The flat image (code, texts, payload) and the regions above it. This file goes through the
 * preprocessor. The link finds the payload as the raw file payload.bin.
 */
#include "boot/memory_map.h"

ENTRY(startup)

SECTIONS
{
    . = LOADER_LINK_ADDRESS;

    .text : {
        *(.text.startup)
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(4);
        payload_start = .;
        *payload.bin(.data)
        payload_end = .;
    }

    /* On a line boundary, so that the start-up copies and flushes whole cache lines. */
    .bss ALIGN(CACHE_LINE_SIZE) (NOLOAD) : {
        zeroed_data_start = .;
        *(.bss.payload_cursor)
        *(.bss.lzma_state)
        *(.bss.kernel_image)
        zeroed_data_end = .;
    }

    /* The stack lies below this address, and the probability workspace above it. */
    stack_top = zeroed_data_end + STACK_SIZE;

    /* Gathered only to be refused below: nothing would initialise or run them. */
    .data : { *(.data .data.* .sdata .sdata.* .bss .bss.* .sbss .sbss.* COMMON) }
    .init_array : { KEEP(*(.init_array .init_array.* .ctors .ctors.*)) }

    /DISCARD/ : {
        *(.MIPS.abiflags .reginfo .pdr .mdebug.* .eh_frame .note .note.* .comment .gnu.attributes)
    }
}

ASSERT(startup == LOADER_LINK_ADDRESS, "startup must be the image's first instruction")
ASSERT(payload_end - payload_start >= PAYLOAD_HEADER_SIZE, "the payload is shorter than its header")
ASSERT(LOADER_LINK_ADDRESS + SIZEOF(.text) == payload_end, "the payload must end the flat image")
ASSERT(zeroed_data_end - zeroed_data_start == ZEROED_DATA_SIZE, "the zeroed data must be 32 bytes")
ASSERT(payload_cursor == zeroed_data_start && lzma_state == payload_cursor + 8 &&
       kernel_image == lzma_state + 16,
       "the zeroed data must hold payload_cursor, lzma_state and kernel_image, in this order")
ASSERT(SIZEOF(.data) == 0, "the loader may have no writable data but the zeroed data")
ASSERT(SIZEOF(.init_array) == 0, "the loader may have no constructors")
