#pragma once

#include "image/files.h"

// The boot image file: a big-endian ELF32 executable whose one segment is the flat image, loaded
// and entered at KERNEL_LOAD_ADDRESS. Written by hand, so that no linker's version shows in it.
bytes wrap(byte_view flat);
