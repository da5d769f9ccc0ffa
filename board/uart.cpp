#include "board/uart.h"

#include "image/text.h"

#include <stdexcept>

namespace {

// The device's own view, on purpose not shared with the driver that it checks.
constexpr uint32_t HOLDING_REGISTER = 0x00;
constexpr uint32_t STATUS_REGISTER = 0x14;
constexpr uint32_t STATUS_EMPTY = 0x20;

void check_access(const std::string& kind, uint32_t offset, uint32_t allowed, uint32_t size) {
    if (offset != allowed || size != 4) {
        throw std::runtime_error("UART " + kind + " of " + std::to_string(size) +
                                 " bytes at offset " + hex(offset));
    }
}

} // namespace

uint32_t strict_uart::read(uint32_t offset, uint32_t size) {
    check_access("read", offset, STATUS_REGISTER, size);
    ++status_reads_;
    if (busy_reads_ > 0) {
        --busy_reads_;
        return ~STATUS_EMPTY; // every other bit is set, to mislead a wrong mask
    }
    seen_empty_ = true;
    return STATUS_EMPTY;
}

void strict_uart::write(uint32_t offset, uint32_t size, uint32_t word) {
    check_access("write", offset, HOLDING_REGISTER, size);
    if (!seen_empty_) {
        throw std::runtime_error("UART write while the transmitter may be busy");
    }
    words_.push_back(word);
    seen_empty_ = false;
    busy_reads_ = slow_ ? words_.size() % 4 : 0;
}

std::string strict_uart::text() const {
    return {words_.begin(), words_.end()};
}
