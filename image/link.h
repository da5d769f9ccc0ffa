#pragma once

#include "image/files.h"

#include <map>

// The loader linked at LOADER_LINK_ADDRESS with its payload.
struct flat_image {
    bytes contents;
    std::map<std::string, uint32_t> symbols; // those of image/loader.ld among them
    bytes link_map;

    uint32_t address_of(const std::string& symbol) const { return symbols.at(symbol); }
    uint32_t payload_size() const {
        return address_of("payload_end") - address_of("payload_start");
    }
};

// Links `payload`, as it is, with the loader from the MIPS build.
flat_image link_loader(byte_view payload);
