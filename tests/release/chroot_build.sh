#!/usr/bin/env bash
# The source package built as Debian builds it: in a clean Debian 12
# chroot that has only build-essential and the Build-Depends, by a user
# who is not root; then lintian on the source and every binary package,
# the .buildinfo and the debug symbols checked, and the autopkgtest tests
# (debian/tests) run on the packages in another clean chroot.
#   chroot_build.sh SOURCE BASES WORK
# BASES: the bookworm systems that chroot.sh makes (made here when missing).
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: chroot_build.sh SOURCE BASES WORK" >&2; exit 2; }
source=$1 bases=$2 work=$3
# shellcheck source=chroot.sh
. "$(dirname "$0")/chroot.sh"
why=$(chroot_can) || { echo "SKIP: cannot make chroots here: $why"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work"
rm -rf "$work/source" "$work/out"

dsc=$("$source/packaging/build-deb" --source "$work/source" | tail -n 1)
chroot_base buildd "$bases/buildd"
root=$work/build-root
chroot_new "$bases/buildd" "$root"
mkdir -p "$root/build"
cp "$work/source"/*.dsc "$work/source"/*.tar.xz "$root/build/"
echo "=== the Build-Depends, in the clean chroot"
chroot_run "$root" apt-get update -qq
chroot_run "$root" apt-get build-dep -y -qq --no-install-recommends "/build/$(basename "$dsc")" \
    > "$work/build-dep.log" 2>&1 || { tail -n 20 "$work/build-dep.log"; fail "apt-get build-dep"; }
echo "=== dpkg-buildpackage as the user builder"
chroot_run "$root" useradd --create-home builder
chroot_run "$root" chown -R builder: /build
chroot_run "$root" runuser -u builder -- sh -c \
    "cd /build && dpkg-source -x ./*.dsc scatter && cd scatter && dpkg-buildpackage -us -uc" \
    > "$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; fail "dpkg-buildpackage in the chroot"; }
mkdir -p "$work/out"
find "$root/build" -maxdepth 1 -type f -exec cp {} "$work/out/" \;
ls -l "$work/out"

changes=$(ls "$work"/out/scatter_*_amd64.changes 2> /dev/null || ls "$work"/out/scatter_*.changes | head -n 1)
for kind in .dsc .buildinfo "_$(dpkg --print-architecture).deb"; do
    grep -q "scatter.*$kind" "$changes" || fail "the .changes names no $kind"
done
grep -q '^Installed-Build-Depends:' "$work"/out/*.buildinfo || fail "the .buildinfo lists no build environment"
dbgsym=$(ls "$work"/out/scatter-dbgsym_*.deb)
grep -q '/usr/lib/debug/.build-id/.*\.debug$' <<< "$(dpkg-deb -c "$dbgsym")" ||
    fail "no debug symbols by build id in $dbgsym"

echo "=== lintian on the source and binary packages"
status=0
lintian --pedantic -I -E --fail-on error,warning,info,pedantic,experimental "$changes" \
    > "$work/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.log" || echo "(no tags)"
[ "$status" -eq 0 ] && ! grep -Eq '^[EWIPXONC]: ' "$work/lintian.log" || fail "lintian has tags"

echo "=== the chroot's package against this machine's build of the same source"
"$source/packaging/build-deb" "$work/here" > /dev/null
for deb in "$work"/out/*.deb; do
    if cmp -s "$deb" "$work/here/$(basename "$deb")"; then
        echo "same bytes: $(basename "$deb")"
    else
        echo "differs (a different toolchain: see the two .buildinfo files): $(basename "$deb")"
    fi
done

echo "=== autopkgtest in a clean chroot"
chroot_base minbase "$bases/minbase"
root=$work/test-root
chroot_new "$bases/minbase" "$root"
mkdir -p "$root/packages"
cp "$work/out"/* "$root/packages/"
chroot_run "$root" apt-get update -qq
chroot_run "$root" apt-get install -y -qq --no-install-recommends autopkgtest > "$work/autopkgtest-install.log" 2>&1 ||
    { tail -n 20 "$work/autopkgtest-install.log"; fail "installing autopkgtest"; }
chroot_run "$root" sh -c "autopkgtest /packages/$(basename "$changes") -- null" 2>&1 |
    tee "$work/autopkgtest.log" | grep -E '^(renderers|without-display|manual-pages) ' || true
for test in renderers without-display manual-pages; do
    grep -Eq "^$test +PASS" "$work/autopkgtest.log" || fail "autopkgtest $test did not pass (see $work/autopkgtest.log)"
done
rm -rf "$work/build-root" "$work/test-root"
echo "built in a clean chroot, lintian clean, autopkgtest passed"
