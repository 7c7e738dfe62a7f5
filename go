#!/usr/bin/env bash
# Sets up what a Debian machine lacks, builds, and runs the tests or the program.
#   ./go test          build with warnings as errors and run every test
#   ./go run [ARG]     build and run scatter (ARG: the pass limit)
#   ./go run87 [ARG]   build and run scatter87
#   ./go fuzz [TARGET] [SECONDS]
#                      run one fuzz target (or each in turn) for SECONDS (60)
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
          libsdl2-dev libx11-dev xvfb xauth xdotool x11-utils x11-xkb-utils openbox
          clang libclang-rt-dev)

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
        # The suite with warnings as errors; again with AddressSanitizer and
        # UndefinedBehaviorSanitizer; then each fuzz target for a bounded run.
        for preset in ci asan fuzz; do
            echo "=== $preset"
            cmake --preset "$preset"
            cmake --build --preset "$preset" -j "$jobs"
            ctest --preset "$preset" -j "$jobs"
        done
        ;;
    fuzz)
        install_missing
        target=${2:-} seconds=${3:-60}
        if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
            echo "usage: ./go fuzz [TARGET] [SECONDS]  (SECONDS a whole number, 60 if not given)" >&2
            exit 2
        fi
        cmake --preset fuzz >/dev/null
        cmake --build --preset fuzz -j "$jobs"
        found=
        # build-fuzz/fuzz-targets.txt: NAME|FUZZER|SEEDS|WORK|OPTIONS per line.
        while IFS='|' read -r name fuzzer seeds work options; do
            [ -n "$target" ] && [ "$target" != "$name" ] && continue
            found=1
            echo "=== fuzz $name for $seconds s"
            # shellcheck disable=SC2086  # the options are separate words
            tests/fuzz/run-fuzzer.sh "$fuzzer" "$seeds" "$work" -max_total_time="$seconds" $options </dev/null
        done < build-fuzz/fuzz-targets.txt
        if [ -z "$found" ]; then
            echo "no fuzz target '$target'; the targets are:" >&2
            cut -d'|' -f1 build-fuzz/fuzz-targets.txt >&2
            exit 2
        fi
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
        echo "usage: ./go test | ./go run [PASSES] | ./go run87 [PASSES] | ./go fuzz [TARGET] [SECONDS]" >&2
        exit 2
        ;;
esac
