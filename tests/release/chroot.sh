#!/usr/bin/env bash
# Clean Debian 12 systems in folders, for the tests that build, install and
# upgrade the packages as a Debian user would. Sourced by those tests:
#   chroot_can                 may this process make chroots? (root,
#                              debootstrap, a mount namespace); else says
#                              why not on stdout and returns 1
#   chroot_base VARIANT BASE   a bookworm system of debootstrap's VARIANT
#                              (buildd or minbase) in BASE, made once and
#                              kept (the tests copy it)
#   chroot_new BASE ROOT       ROOT afresh, a copy of BASE
#   chroot_run ROOT CMD...     CMD in ROOT as root, with /proc mounted in a
#                              mount namespace of its own (gone when CMD
#                              ends) and a clean environment
# The mirror is the first Debian one that this machine's apt is set to.

chroot_can() {
    if [ "$(id -u)" -ne 0 ]; then echo "not root"; return 1; fi
    if ! command -v debootstrap > /dev/null; then echo "no debootstrap"; return 1; fi
    if ! unshare --mount --fork true 2> /dev/null; then echo "no mount namespaces"; return 1; fi
}

chroot_mirror() {
    local uri
    uri=$(grep -hE '^URIs: .*/debian/?$' /etc/apt/sources.list.d/*.sources 2> /dev/null | head -n 1 |
        cut -d' ' -f2)
    [ -n "$uri" ] || uri=$(grep -hE '^deb .*/debian/? ' /etc/apt/sources.list 2> /dev/null |
        head -n 1 | cut -d' ' -f2)
    echo "${uri:-http://deb.debian.org/debian}"
}

chroot_base() {
    local variant=$1 base=$2
    [ -f "$base/.scatter-base-ready" ] && return 0
    rm -rf "$base"
    mkdir -p "$(dirname "$base")"
    echo "debootstrap --variant=$variant bookworm $base $(chroot_mirror)"
    debootstrap --variant="$variant" bookworm "$base" "$(chroot_mirror)" > "$base.log" 2>&1 ||
        { tail -n 20 "$base.log"; return 1; }
    chroot_run "$base" apt-get clean
    touch "$base/.scatter-base-ready"
}

chroot_new() {
    rm -rf "$2"
    cp -a "$1" "$2"
    cp /etc/resolv.conf "$2/etc/resolv.conf"
}

chroot_run() {
    local root=$1
    shift
    unshare --mount --fork sh -c 'mount -t proc proc "$1/proc" && exec chroot "$@"' sh "$root" \
        env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

# Run as a program: chroot.sh bases FOLDER makes both systems in FOLDER
# (buildd and minbase); chroot.sh can only checks. Either says why this
# machine cannot make chroots (exit code 77).
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    { [ $# -eq 1 ] && [ "$1" = can ]; } || { [ $# -eq 2 ] && [ "$1" = bases ]; } ||
        { echo "usage: chroot.sh can | bases FOLDER" >&2; exit 2; }
    why=$(chroot_can) || { echo "cannot make chroots here: $why"; exit 77; }
    [ "$1" = can ] && exit 0
    mkdir -p "$2"
    chroot_base buildd "$2/buildd"
    chroot_base minbase "$2/minbase"
fi
