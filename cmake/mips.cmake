# Bare-metal, big-endian MIPS32 release 2, with Debian's cross compiler.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CMAKE_CXX_COMPILER mips-linux-gnu-g++)
set(CMAKE_ASM_COMPILER mips-linux-gnu-g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Absolute addresses and no small data, so that gp stays the boot monitor's.
set(machine "-EB -march=24kc -mabi=32 -msoft-float -mno-abicalls -fno-pic -G0")

# Nothing lies beneath this code: no library, no unwinder, no trap handler.
set(bare "-ffreestanding -nostdinc++ -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables \
-fno-stack-protector -mno-check-zero-division")

# The link description places each record by its own section, and only texts follow the code.
set(layout "-fdata-sections -ffunction-sections -fno-jump-tables -fno-tree-switch-conversion")

# Small code, though without the branch-likely instructions that the architecture has deprecated.
set(size "-Os -mno-branch-likely")

# Set outright, so that neither the environment nor an older build folder has a say.
set(CMAKE_ASM_FLAGS "${machine} -Wa,--fatal-warnings")
set(CMAKE_CXX_FLAGS "${machine} ${bare} ${layout} ${size}")
set(CMAKE_EXE_LINKER_FLAGS "-nostdlib -static -no-pie -Wl,--build-id=none,--fatal-warnings")
