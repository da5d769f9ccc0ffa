#!/usr/bin/env bash
# boot.sh KERNEL: makes the boot image and boots it under QEMU. Passes when Linux's first program
# prints a token that only the boot monitor knew, so the monitor's a0 and a1 must have come through.
source "$(dirname "$(realpath "$0")")/../../scripts/common.sh"

time_limit=60
monitor_address=0x80010000
token=$RANDOM$RANDOM

[[ $(qemu-system-mips -machine help) == *mipssim* ]] ||
    fail "this test needs QEMU's mipssim machine, which QEMU dropped after version 10.0"

work=$(mktemp -d)
qemu=
clean_up() {
    if [[ -n $qemu ]]; then
        kill "$qemu" 2>/dev/null || true
        wait "$qemu" || true
    fi
    rm -rf "$work"
}
trap clean_up EXIT

"$root/scripts/image" "$1" -o "$work/boot.elf"
cd "$work"
mips-linux-gnu-g++ -march=24kc -mno-abicalls -fno-pic -I "$root" -c "$root/tests/linux/monitor.S" \
    -DCOMMAND_LINE="\"console=ttyS0 token=$token\""
mips-linux-gnu-ld -Ttext=$monitor_address --entry=monitor -o monitor.elf monitor.o
mips-linux-gnu-objcopy -O binary --only-section=.text monitor.elf monitor.bin

# With 448 MiB the SoC's registers fall into RAM. Linux cannot power this machine off.
touch serial.log
timeout $time_limit qemu-system-mips -machine mipssim -cpu 24Kc -m 448M \
    -display none -monitor none -nic none -serial file:serial.log -kernel boot.elf \
    -device loader,file=monitor.bin,addr=$((monitor_address - 0x80000000)),force-raw=on \
    -device loader,addr=$monitor_address,cpu-num=0 2>qemu.log &
qemu=$!

until grep "init got the token $token" serial.log; do
    if ! kill -0 "$qemu" 2>/dev/null; then
        cat qemu.log serial.log
        fail "QEMU ended, or $time_limit seconds passed, before init printed the token $token"
    fi
    sleep 0.2
done
