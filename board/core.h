// A big-endian MIPS 24Kc core: the Unicorn emulator behind a C++ handle.
#pragma once

#include <unicorn/unicorn.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

class core {
public:
    core() {
        uc_engine* engine = nullptr;
        check(uc_open(UC_ARCH_MIPS, uc_mode(UC_MODE_MIPS32 | UC_MODE_BIG_ENDIAN), &engine));
        engine_.reset(engine);
        check(uc_ctl_set_cpu_model(engine, UC_CPU_MIPS32_24KC));
    }

    void map_ram(uint32_t physical, uint8_t* memory, uint32_t size) {
        check(uc_mem_map_ptr(engine_.get(), physical, size, UC_PROT_ALL, memory));
    }

    void map_device(uint32_t physical, uint32_t size, uc_cb_mmio_read_t read,
                    uc_cb_mmio_write_t write, void* context) {
        check(uc_mmio_map(engine_.get(), physical, size, read, context, write, context));
    }

    // For every address. The type of `callback` depends on `events`.
    template <typename Callback>
    void add_hook(int events, Callback* callback, void* context) {
        uc_hook hook = 0;
        check(uc_hook_add(engine_.get(), &hook, events, reinterpret_cast<void*>(callback), context,
                          1, 0));
    }

    // The general registers, by number.
    uint32_t get(uint32_t number) const {
        uint32_t word = 0;
        check(uc_reg_read(engine_.get(), UC_MIPS_REG_0 + static_cast<int>(number), &word));
        return word;
    }

    void set(uint32_t number, uint32_t word) {
        check(uc_reg_write(engine_.get(), UC_MIPS_REG_0 + static_cast<int>(number), &word));
    }

    // Runs until `end`, or until a hook calls stop().
    void run(uint32_t start, uint32_t end = 0) {
        check(uc_emu_start(engine_.get(), start, end, 0, 0));
    }

    void stop() { uc_emu_stop(engine_.get()); }

private:
    static void check(uc_err error) {
        if (error != UC_ERR_OK) {
            throw std::runtime_error(uc_strerror(error));
        }
    }

    std::unique_ptr<uc_engine, uc_err (*)(uc_engine*)> engine_{nullptr, uc_close};
};
