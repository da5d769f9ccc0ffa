# What the scripts share: the project's folders, its Debian packages and its build.
# shellcheck shell=bash disable=SC2034
set -euo pipefail

root=$(dirname "$(dirname "$(realpath "${BASH_SOURCE[0]}")")")
build=$root/build

image_packages=(cmake ninja-build g++ g++-mips-linux-gnu liblzma-dev libcli11-dev)
board_packages=("${image_packages[@]}" libunicorn-dev)
linux_packages=(linux-source-6.1 make gcc flex bison bc device-tree-compiler qemu-system-mips)
test_packages=("${board_packages[@]}" "${linux_packages[@]}" libgtest-dev xz-utils)
lint_packages=("${board_packages[@]}" libgtest-dev clang-format clang-tidy shellcheck)

fail() {
    echo "error: $*" >&2
    exit 1
}

# Runs a command, and shows what it said only if it fails.
quietly() {
    local log
    if ! log=$("$@" 2>&1 </dev/null); then
        echo "$log" >&2
        fail "this failed: $*"
    fi
}

# Prints the owner of a file that another user's run, such as root's, has left in the way.
other_owner() { find "$build/" ! -user "$EUID" ! -writable -printf %u -quit; }

# Runs a command while no other script installs or builds in this checkout.
exclusively() {
    { mkdir -p "$build" && touch "$build/lock" && [[ -z $(other_owner) ]]; } 2>/dev/null ||
        fail "$build: cannot write (if another user made it, remove it or take it over)"
    (
        flock 9
        "$@"
    ) 9>"$build/lock"
}

install_missing() {
    local package missing=() as_root=()
    for package in "$@"; do
        if [[ $(dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null) != installed* ]]; then
            missing+=("$package")
        fi
    done
    ((${#missing[@]} > 0)) || return 0

    command -v apt-get >/dev/null || fail "without apt, these Debian packages cannot be installed: ${missing[*]}"
    if ((EUID != 0)); then
        command -v sudo >/dev/null || fail "without sudo, root must install these packages: ${missing[*]}"
        as_root=(sudo)
    fi
    echo "Installing Debian packages: ${missing[*]}"
    local apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
    # One unreachable source fails the update, though the others may well have all that is needed.
    "${apt[@]}" update -qq || true
    quietly "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

configure() {
    local preset
    for preset in mips host; do
        # Afresh if need be: CMake refuses a build folder that has moved with its checkout.
        cmake -S "$root" --preset "$preset" >/dev/null 2>&1 ||
            quietly cmake -S "$root" --preset "$preset" --fresh
    done
}

build_targets() {
    [[ -d $build/host ]] || echo "Building for the first time..."
    configure
    quietly cmake --build "$build/mips"
    quietly cmake --build "$build/host" --target "$@"
}

need_packages() { exclusively install_missing "$@"; }

# Builds all of the board's code, and the given host targets.
need_build() { exclusively build_targets "$@"; }
