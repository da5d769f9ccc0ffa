/*
 * The fixed part of the memory map. Macros only: the assembler and the link description read this
 * file too. The places that move with the payload's size are symbols of image/loader.ld.
 */
#pragma once

/* RAM is reached through the cached segment, where this is physical address 0. */
#define RAM_BASE 0x80000000

/* Where the boot monitor loads the boot image, and where the kernel later runs. */
#define KERNEL_LOAD_ADDRESS 0x80060000

/* Where the loader moves itself, so that the kernel can take its place. */
#define LOADER_LINK_ADDRESS 0x81800000

/* The room below the running loader. It bounds the kernel and the loaded boot image alike. */
#define LOAD_AREA_SIZE (LOADER_LINK_ADDRESS - KERNEL_LOAD_ADDRESS)

/* The UART's registers, in the uncached segment. */
#define UART_BASE 0xb8020000

#define CACHE_LINE_SIZE 32
#define PAYLOAD_HEADER_SIZE 13
#define ZEROED_DATA_SIZE 32
#define STACK_SIZE 8192

/* The calling convention lets a routine store its four argument words just above sp. */
#define ARGUMENT_AREA_SIZE 16
