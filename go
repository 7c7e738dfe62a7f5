#!/usr/bin/env bash
# Sets up what a Debian machine lacks, builds, and runs the tests or the program.
#   ./go test          build with warnings as errors and run every test
#   ./go run [ARG]     build and run scatter (ARG: the pass limit)
#   ./go run87 [ARG]   build and run scatter87
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
          libsdl2-dev libx11-dev xvfb xauth xdotool x11-utils x11-xkb-utils openbox
          libwayland-dev sway grim wtype)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)
case "${1:-}" in
    test)
        install_missing
        cmake --preset ci
        cmake --build --preset ci -j "$jobs"
        ctest --preset ci -j "$jobs"
        ;;
    run|run87)
        install_missing
        cmake --preset default >/dev/null
        # Only what running needs: the programs, the renderers, the driver files.
        cmake --build --preset default -j "$jobs" \
            --target scatter scatter87 scatter-render scatter87-render drivers
        program=scatter
        [ "$1" = run87 ] && program=scatter87
        shift
        cd build
        exec "./$program" "$@"
        ;;
    *)
        echo "usage: ./go test | ./go run [PASSES] | ./go run87 [PASSES]" >&2
        exit 2
        ;;
esac
