#pragma once

#include "image/link.h"

#include <algorithm>

// Overwrites the first place, at or after `symbol`, that holds `from`.
inline void patch(flat_image& flat, const std::string& symbol, const bytes& from, const bytes& to) {
    const auto start =
        flat.contents.begin() + (flat.address_of(symbol) - flat.address_of("startup"));
    const auto place = std::search(start, flat.contents.end(), from.begin(), from.end());
    if (place == flat.contents.end()) {
        throw std::runtime_error("nothing to patch after " + symbol);
    }
    std::ranges::copy(to, place);
}
