// A strict 16550 transmitter. Whatever a real one might take badly is a std::runtime_error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class strict_uart {
public:
    // If `slow`, it is busy at first, and for a varying while after most bytes.
    explicit strict_uart(bool slow = true) : slow_(slow), busy_reads_(slow ? 3 : 0) {}

    // Offsets count from UART_BASE, and sizes are in bytes.
    uint32_t read(uint32_t offset, uint32_t size);
    void write(uint32_t offset, uint32_t size, uint32_t word);

    const std::vector<uint32_t>& words() const { return words_; }
    std::string text() const; // the words' low bytes: what a terminal gets
    uint64_t status_reads() const { return status_reads_; }

    // Whether the writer has seen its last byte leave the holding register.
    bool drained() const { return words_.empty() || seen_empty_; }

private:
    bool slow_;
    size_t busy_reads_;
    bool seen_empty_ = false;
    uint64_t status_reads_ = 0;
    std::vector<uint32_t> words_;
};
