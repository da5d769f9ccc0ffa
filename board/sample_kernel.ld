/* The sample kernel's layout. This file goes through the preprocessor. */
#include "boot/memory_map.h"

ENTRY(sample_kernel)

SECTIONS
{
    . = KERNEL_LOAD_ADDRESS;
    .text : { *(.text.sample_kernel) *(.text .text.* .rodata .rodata.*) }
    /DISCARD/ : { *(*) }
}

ASSERT(sample_kernel == KERNEL_LOAD_ADDRESS, "a kernel must be executable from its first byte")
