// Test data that is the same on every run.
#pragma once

#include "image/files.h"

#include <random>

inline bytes big_endian(std::initializer_list<uint32_t> words) {
    bytes data;
    for (const uint32_t word : words) {
        for (const int shift : {24, 16, 8, 0}) {
            data.push_back(static_cast<uint8_t>(word >> shift));
        }
    }
    return data;
}

inline bytes noise(size_t size) {
    std::mt19937 random(1);
    bytes data(size);
    for (uint8_t& byte : data) {
        byte = static_cast<uint8_t>(random());
    }
    return data;
}

// Compressible as code is: fresh bytes between copies of every length, often at a recent distance.
inline bytes sample_data(size_t size) {
    std::mt19937 random(2);
    bytes data;
    size_t distances[4] = {1, 1, 1, 1};
    while (data.size() < size) {
        data.push_back(static_cast<uint8_t>(random() >> (random() % 2 == 0 ? 0 : 29)));
        size_t& distance = distances[random() % 4];
        if (random() % 2 == 0) {
            const size_t reach = size_t{2} << random() % 20;
            distance = 1 + random() % std::min(data.size(), reach);
        }
        const size_t longest = random() % 32 == 0 ? 300 : 12;
        for (size_t count = random() % 3 == 0 ? random() % longest : 0; count > 0; --count) {
            data.push_back(data[data.size() - distance]);
        }
    }
    data.resize(size);
    return data;
}
