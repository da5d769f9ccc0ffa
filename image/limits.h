// What the build refuses because it could not boot. `file` is the kernel's name, for the message.
#pragma once

#include "image/link.h"

// Reads a raw kernel image that fits below the running loader.
bytes read_kernel(const std::filesystem::path& file);

// The end (exclusive) of the highest region that a boot uses.
uint32_t workspace_end(const flat_image& flat);

void check_fit(const std::filesystem::path& file, const flat_image& flat, uint32_t ram_mib);
