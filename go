#!/usr/bin/env bash
# Sets up what a Debian machine lacks, builds, and runs the tests or the program.
#   ./go test [REGEX]  build with warnings as errors and run every test (with
#                      REGEX: only the ci preset's tests whose names match)
#   ./go format        format the C++ sources in place with .clang-format
#   ./go run [ARG]     build and run scatter (ARG: the pass limit)
#   ./go run87 [ARG]   build and run scatter87
#   ./go install [PREFIX]
#                      build what an install takes (no tests) and install it,
#                      stripped, under PREFIX (/usr/local by default)
#   ./go uninstall [PREFIX]
#                      remove what ./go install put under PREFIX, and the
#                      folders it made where they are empty
#   ./go package [CPU] build the Debian package scatter_<version>_<arch>.deb, for this
#                      machine or for CPU (an architecture of cmake/cpus.table)
#                      with a cross compiler
#   ./go dist [FOLDER] write the release tarball scatter-<version>.tar.xz
#                      (the same bytes from the same tree) into FOLDER (build-dist/)
#   ./go repository DIR
#                      build the packages of every CPU and publish them in DIR
#                      as an apt repository signed by SCATTER_REPOSITORY_KEY
#   ./go web [--atlas DB]
#                      build the web page into build-web/site/ (with DB, an atlas
#                      of scatter-atlas, its gallery shows the day's best pictures)
#   ./go serve [PORT] [--atlas DB]
#                      build the web page and serve it on localhost (a free port by default)
#   ./go fuzz [TARGET] [SECONDS]
#                      run one fuzz target (or each in turn) for SECONDS (60)
#   ./go verify [CLASS] [MILLIONS]
#                      the fast forms against their definitions: every class
#                      (or one) on MILLIONS million inputs (20)
#   ./go verify root [THREADS]
#                      the fast root against its definition on every input,
#                      resumed from tests/verify/root.checkpoint (started
#                      again when it is the record of another root's code)
#   ./go verify root-sample [CHUNKS]
#                      CHUNKS (4) of the root's inputs drawn at random and
#                      every cell's edges
#   ./go verify cpus [COUNT]
#                      the renderers of the other CPUs (cmake/cpus.table) under
#                      qemu-user against this machine's on COUNT (5000) random
#                      cases each
set -euo pipefail
called_from=$PWD
cd "$(dirname "$0")"

# The usage is the comment at the top of this file.
usage() {
    echo "usage:" >&2
    sed -n '3,/^set -euo/{/^#/s/^# \{0,1\}//p}' go >&2
}

# What building and running the programs needs (SQLite for scatter-atlas).
run_packages=(g++ cmake make pkg-config libpng-dev libsdl2-dev libwayland-dev libxkbcommon-dev libx11-dev
              libxrandr-dev libsqlite3-dev)
# What an install needs besides: the manual pages' converter.
install_packages=(go-md2man)
# What building the Debian packages needs besides (the rest of debian/control's
# Build-Depends is in run_packages): dpkg-buildpackage and debhelper.
package_packages=("${install_packages[@]}" dpkg-dev debhelper)
# What publishing an apt repository needs besides: its indexes and signature.
repository_packages=(apt-utils gnupg xz-utils)
# What the tests need besides: the formatter of the sources (whose version,
# 14 on Debian 12, .clang-format was written for), the test and benchmark
# libraries, a virtual X display with a window manager, a keyboard typist and
# xrandr (monitors of its own on it), a headless Wayland desktop with its
# screenshot and keyboard tools, the package checkers, and what makes clean
# Debian systems and serves a repository to them.
test_packages=(clang-format libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
               xvfb xauth xdotool x11-utils x11-xkb-utils x11-xserver-utils openbox
               sway grim wtype lintian desktop-file-utils appstream
               "${repository_packages[@]}" debootstrap python3 faketime)
# What the web page needs: the wasm compiler and node (for the wasm renderers,
# the service worker's list and the page's server), and what builds the
# icon's tools for this machine; its tests drive Debian's chromium.
web_packages=(emscripten nodejs cmake make g++ libpng-dev)
browser_packages=(chromium)
# What the fuzz targets need: clang with its libFuzzer and sanitizer runtimes.
fuzz_packages=(clang libclang-rt-dev)
# What building for and testing on Debian's other CPUs needs: the
# architectures added to dpkg, each one's cross compiler and its multiarch
# libraries beside the host's, and qemu-user to run its programs. The CPUs
# are the lines of cmake/cpus.table: ARCH PROCESSOR GNU_TYPE MULTIARCH QEMU.
cpu_rows() { grep -Ev '^[[:space:]]*(#|$)' cmake/cpus.table; }
cpu_field() { # CPU FIELD: the table's column FIELD (1-5) for CPU, nothing if none
    cpu_rows | awk -v cpu="$1" -v field="$2" '$1 == cpu { print $field }'
}
mapfile -t cross_cpus < <(cpu_rows | awk '{ print $1 }')
cross_libraries=(libc6 libstdc++6 libpng-dev libsdl2-dev libgtest-dev libgmock-dev libsqlite3-dev)
cross_packages() { # [CPU...]: the packages of the CPUs given, all by default
    local cpu library
    [ $# -eq 0 ] && set -- "${cross_cpus[@]}"
    echo qemu-user
    for cpu in "$@"; do
        echo "g++-$(cpu_field "$cpu" 3)"
        for library in "${cross_libraries[@]}"; do echo "$library:$cpu"; done
    done
}

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# dpkg's foreign architectures, for the multiarch packages of the CPUs given.
add_architectures() {
    local cpu
    for cpu in "$@"; do
        dpkg --print-foreign-architectures | grep -qx "$cpu" && continue
        echo "Adding the architecture $cpu to dpkg"
        "${sudo[@]}" dpkg --add-architecture "$cpu"
    done
}

install_cross() { # [CPU...]
    [ $# -eq 0 ] && set -- "${cross_cpus[@]}"
    add_architectures "$@"
    local packages
    mapfile -t packages < <(cross_packages "$@")
    install_missing "${packages[@]}"
}

install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout=600 "${missing[@]}"
}

# Before a build: the packages missing, if any, can be installed (as root,
# or with sudo); else says which they are and how to get them, and stops.
check_can_install() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] || [ ${#sudo[@]} -eq 0 ] && return 0
    if ! command -v sudo >/dev/null || ! sudo -v; then
        echo "./go needs these Debian packages, which only root can install: ${missing[*]}" >&2
        echo "Install them as root (su -c 'apt-get install ${missing[*]}'), then run ./go again." >&2
        exit 1
    fi
}

# npm, where the node installed has none of its own (Debian's nodejs).
install_npm() {
    command -v npm >/dev/null || install_missing npm
}

# The browser tests' driver, playwright-core, exactly as package-lock.json
# has it (it downloads no browser: the tests use Debian's chromium).
install_test_modules() {
    install_npm
    local dir=tests/web
    if ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.package-lock.json.installed" 2>/dev/null; then
        (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
        cp "$dir/package-lock.json" "$dir/node_modules/.package-lock.json.installed"
    fi
}

# The C++ sources that .clang-format governs: every .cpp and .h of the tree
# (not the .inc tables, whose layout is their own), as git knows them, or
# as found where the tree is not a git checkout.
cpp_sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -- '*.cpp' '*.h'
    else
        find . -type d \( -name 'build*' -o -name node_modules -o -name .git \) -prune -o \
            -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort
    fi
}

# Stops, naming them, when sources differ from what clang-format makes of them.
check_format() {
    local file differ=()
    while IFS= read -r file; do
        clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || differ+=("$file")
    done < <(cpp_sources)
    [ ${#differ[@]} -eq 0 ] && return 0
    echo "These files differ from .clang-format:" >&2
    printf '  %s\n' "${differ[@]}" >&2
    echo "Format them in place with ./go format (clang-format -i), check the change and commit it." >&2
    exit 1
}

# build_web [ATLAS]: the site; with ATLAS (a database of scatter-atlas), the
# gallery's list of the day's best pictures from it, written by the host's
# scatter-atlas export.
build_web() {
    local atlas=${1:-} best=""
    install_missing "${web_packages[@]}"
    if [ -n "$atlas" ]; then
        [ -f "$atlas" ] || { echo "./go: no atlas $atlas" >&2; exit 2; }
        install_missing "${run_packages[@]}"
        cmake --preset default >/dev/null
        cmake --build --preset default -j "$jobs" --target scatter-atlas
        mkdir -p build-web
        build/scatter-atlas export "$atlas" --output build-web/atlas.json
        best=$PWD/build-web/atlas.json
    fi
    cmake --preset web -DSCATTER_GALLERY_BEST="$best" >/dev/null
    cmake --build --preset web -j "$jobs" --target site
}

# The atlas of `--atlas DB` among the arguments, as given from the caller's
# folder; nothing without it.
atlas_argument() {
    while [ $# -gt 0 ]; do
        if [ "$1" = --atlas ]; then
            [ $# -ge 2 ] || { echo "usage: --atlas DB" >&2; exit 2; }
            case "$2" in
                /*) echo "$2" ;;
                *) echo "$called_from/$2" ;;
            esac
            return
        fi
        shift
    done
}

# ./go verify cpus [COUNT]: the renderers of the other CPUs under qemu-user
# against this machine's, the table of the tests and COUNT cases from a seed
# that is printed, per CPU; each CPU's full output in build-<cpu>/.
verify_cpus() {
    local count=$1 cpu status=0 emulator renderers=(scatter-render scatter87-render drivers)
    if ! [[ "$count" =~ ^[0-9]+$ ]]; then
        echo "usage: ./go verify cpus [COUNT]  (COUNT a whole number, 5000 if not given)" >&2
        exit 2
    fi
    install_missing "${run_packages[@]}" nodejs
    install_cross
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$jobs" --target "${renderers[@]}"
    for cpu in "${cross_cpus[@]}"; do
        cmake --preset "$cpu" >/dev/null
        cmake --build --preset "$cpu" -j "$jobs" --target "${renderers[@]}"
    done
    for cpu in "${cross_cpus[@]}"; do
        emulator=("$(cpu_field "$cpu" 5)" -L /)
        echo "=== $cpu"
        node tests/web/renderers_match.mjs --random "$count" --jobs "$jobs" \
            build "build-$cpu" "${emulator[@]}" > "build-$cpu/renderers_match.log" || status=1
        grep -E "^(FAIL|[0-9]+ cases drawn|[0-9]+ of [0-9]+ cases)" "build-$cpu/renderers_match.log"
    done
    return "$status"
}

# As many jobs as cores, unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
case "${1:-}" in
    test)
        install_missing "${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" \
            "${web_packages[@]}" "${browser_packages[@]}" "${fuzz_packages[@]}"
        install_cross
        install_test_modules
        check_format
        if [ $# -gt 1 ]; then
            # The edit-compile-test loop: the ci preset's tests that match.
            cmake --preset ci
            cmake --build --preset ci -j "$jobs"
            ctest --preset ci -j "$jobs" -R "$2"
            exit
        fi
        # The suite with warnings as errors (with it the other CPUs' builds and
        # their tests under qemu-user); again with AddressSanitizer and
        # UndefinedBehaviorSanitizer; then each fuzz target for a bounded run.
        for preset in ci asan fuzz; do
            echo "=== $preset"
            cmake --preset "$preset"
            cmake --build --preset "$preset" -j "$jobs"
            ctest --preset "$preset" -j "$jobs"
        done
        # Then, in the ci build, the slower tests in clean Debian systems: the
        # source package built with only its Build-Depends and autopkgtest,
        # the apt repository installed from and upgraded.
        if why=$(tests/release/chroot.sh can); then
            echo "=== chroot"
            ctest --preset chroot -j "$jobs"
        else
            echo "=== chroot: skipped, $why (they need root, debootstrap and mount namespaces)"
        fi
        ;;
    format)
        install_missing clang-format
        cpp_sources | xargs -d '\n' clang-format -i
        ;;
    fuzz)
        install_missing "${run_packages[@]}" "${fuzz_packages[@]}"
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
    verify)
        if [ "${2:-}" = cpus ]; then
            verify_cpus "${3:-5000}"
            exit
        fi
        # The verifier is built with the tests' helpers, optimised.
        install_missing "${run_packages[@]}" libgtest-dev
        cmake --preset default >/dev/null
        cmake --build --preset default -j "$jobs" --target fast_forms_verify
        class=${2:-all}
        case "$class" in
            root)
                # Every input, in chunks; stopped with Ctrl-C it writes the
                # checkpoint, from which the next run goes on.
                # Without THREADS, one per core this process may run on.
                threads=${3:-}
                if [ -n "$threads" ] && ! [[ "$threads" =~ ^[1-9][0-9]*$ ]]; then
                    echo "usage: ./go verify root [THREADS]" >&2
                    exit 2
                fi
                exec build/fast_forms_verify root --checkpoint tests/verify/root.checkpoint \
                    ${threads:+--threads "$threads"}
                ;;
            root-margins)
                exec build/fast_forms_verify root-margins "${3:-64}"
                ;;
            root-slack)
                exec build/fast_forms_verify root-slack
                ;;
            root-sample)
                # CHUNKS of the enumeration drawn at random and every cell's
                # edges; SCATTER_ROOT_SEED replays a seed it printed.
                chunks=${3:-4}
                if ! [[ "$chunks" =~ ^[1-9][0-9]*$ ]]; then
                    echo "usage: ./go verify root-sample [CHUNKS]" >&2
                    exit 2
                fi
                exec build/fast_forms_verify root-sample --chunks "$chunks"
                ;;
            *)
                # The verifier names its classes when it does not know one.
                millions=${3:-20}
                if ! [[ "$millions" =~ ^[1-9][0-9]*$ ]]; then
                    echo "usage: ./go verify [CLASS] [MILLIONS]  (MILLIONS a whole number, 20 if not given)" >&2
                    exit 2
                fi
                exec build/fast_forms_verify "$class" "$millions"
                ;;
        esac
        ;;
    run|run87)
        install_missing "${run_packages[@]}"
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
    install|uninstall)
        prefix=${2:-/usr/local}
        case "$prefix" in
            /*) ;;
            *) prefix=$called_from/$prefix ;; # as the caller meant it, not from here
        esac
        if [ "$1" = uninstall ]; then
            exec packaging/install uninstall build "$prefix"
        fi
        # Before anything is built: can the prefix be written (as this user
        # or with sudo), and can the packages missing be installed?
        packaging/install check "$prefix"
        check_can_install "${run_packages[@]}" "${install_packages[@]}"
        install_missing "${run_packages[@]}" "${install_packages[@]}"
        cmake --preset default >/dev/null
        cmake --build --preset default -j "$jobs" --target installable
        packaging/install install build "$prefix"
        ;;
    package)
        # ./go package [CPU]: for this machine, or for that CPU.
        if [ -z "${2:-}" ]; then
            install_missing "${run_packages[@]}" "${package_packages[@]}"
            packaging/build-deb build-package
        elif [ -n "$(cpu_field "$2" 1)" ]; then
            install_missing "${run_packages[@]}" "${package_packages[@]}"
            install_cross "$2"
            packaging/build-deb "build-package-$2" "$2"
        else
            echo "./go package: no CPU '$2'; the CPUs are: ${cross_cpus[*]}" >&2
            exit 2
        fi
        ;;
    dist)
        # ./go dist [FOLDER]: the release tarball, into build-dist/ by default.
        install_missing git xz-utils dpkg-dev
        case "${2:-build-dist}" in
            /*) dir=${2} ;;
            *) dir=$called_from/${2:-build-dist} ;;
        esac
        packaging/dist "$dir"
        ;;
    repository)
        # ./go repository DIR: the packages of every CPU, published into DIR
        # as a signed apt repository (the key: SCATTER_REPOSITORY_KEY).
        [ $# -eq 2 ] || { echo "usage: SCATTER_REPOSITORY_KEY=KEY ./go repository DIR" >&2; exit 2; }
        case "$2" in
            /*) dir=$2 ;;
            *) dir=$called_from/$2 ;;
        esac
        if [ -z "${SCATTER_REPOSITORY_KEY:-}" ]; then # said before anything is built
            echo "./go repository: set SCATTER_REPOSITORY_KEY to the fingerprint of the gpg key that signs" \
                 "the repository (a new one: gpg --quick-generate-key 'scatter archive' ed25519 sign never)" >&2
            exit 2
        fi
        install_missing "${run_packages[@]}" "${package_packages[@]}" "${repository_packages[@]}"
        install_cross
        packaging/build-deb build-package
        for cpu in "${cross_cpus[@]}"; do packaging/build-deb "build-package-$cpu" "$cpu"; done
        packaging/repository "$dir" build-package "${cross_cpus[@]/#/build-package-}"
        ;;
    web)
        atlas=$(atlas_argument "${@:2}") || exit 2
        build_web "$atlas"
        echo "The page is in build-web/site/: ./go serve shows it."
        ;;
    serve)
        port=0
        [ $# -ge 2 ] && [ "$2" != --atlas ] && port=$2
        if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || ((10#$port > 65535)); then
            echo "usage: ./go serve [PORT]  (PORT a whole number 0-65535, 0 or none for a free one)" >&2
            exit 2
        fi
        atlas=$(atlas_argument "${@:2}") || exit 2
        build_web "$atlas"
        exec node web/serve.mjs build-web/site "$port"
        ;;
    help|-h|--help)
        usage
        ;;
    *)
        usage
        exit 2
        ;;
esac
