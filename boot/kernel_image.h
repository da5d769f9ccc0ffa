// What the boot knows of the kernel.
#pragma once

#include <stdint.h>

struct kernel_image_record {
    uint32_t size;         // in bytes, from the payload's header
    uint32_t load_address; // also its entry point
};

inline kernel_image_record kernel_image;
