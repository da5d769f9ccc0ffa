// Numbers as messages show them.
#pragma once

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

constexpr uint32_t MIB = 1 << 20;

// "0x80060000"
inline std::string hex(uint64_t word) {
    std::ostringstream text;
    text << "0x" << std::hex << std::setfill('0') << std::setw(8) << word;
    return text.str();
}

// "1,910,388"
inline std::string grouped(uint64_t count) {
    std::string text = std::to_string(count);
    for (size_t end = text.size(); end > 3; end -= 3) {
        text.insert(end - 3, 1, ',');
    }
    return text;
}

// "24.6 MiB", rounded up: a need that is just above a limit must not look equal to it.
inline std::string mebibytes(uint64_t size) {
    const uint64_t tenths = (size * 10 + MIB - 1) / MIB;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}
