#!/usr/bin/env bash
# build_kernel.sh OUTPUT: builds a small Linux kernel, with its initramfs and its device tree, as
# a raw image.
set -euo pipefail

recipe=$(dirname "$(realpath "$0")")
output=$(realpath -m "$1")
mkdir -p "$(dirname "$output")"

# Not in the build folder: Linux cannot be built under a path that holds a space.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
tar --extract --strip-components=1 --file /usr/src/linux-source-6.1.tar.xz
cp "$recipe"/{kernel.config,initramfs.list} .
mips-linux-gnu-g++ -Os -static -s -Wall -Wextra -Werror -o first_program "$recipe/init.cpp"
touch --date=@0 first_program # the initramfs records the time

export ARCH=mips CROSS_COMPILE=mips-linux-gnu-
export KBUILD_BUILD_TIMESTAMP=1970-01-01 KBUILD_BUILD_USER=test KBUILD_BUILD_HOST=brenvik
make --silent KCONFIG_ALLCONFIG=kernel.config allnoconfig
make --silent --jobs "$(nproc)" vmlinux.bin
dtc --out-format dtb --out machine.dtb "$recipe/machine.dts"

cat arch/mips/boot/vmlinux.bin machine.dtb >"$output.part"
mv "$output.part" "$output"
