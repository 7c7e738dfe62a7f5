#!/usr/bin/env bash
# The apt repository end to end, as a user meets it: packaging/repository
# publishes the packages of every CPU signed by a throw-away key; served on
# 127.0.0.1 (a free port), a clean Debian 12 chroot adds it with a
# signed-by keyring, installs scatter and runs it; then a newer version is
# published and apt upgrade takes it, and apt purge leaves no file of it
# behind; and a repository signed by another key is refused.
#   repository.sh SOURCE BASES WORK [CPU...]
# BASES: the bookworm systems that chroot.sh makes (made here when missing).
# CPU: the other CPUs whose packages are published beside this machine's.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: repository.sh SOURCE BASES WORK [CPU...]" >&2; exit 2; }
source=$1 bases=$2 work=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=chroot.sh
. "$here/chroot.sh"
why=$(chroot_can) || { echo "SKIP: cannot make chroots here: $why"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work"
rm -rf "$work/gnupg" "$work/other-gnupg" "$work/repository" "$work/other-repository" \
    "$work/packages" "$work/newer-source"
server=
cleanup() { [ -z "$server" ] || kill "$server" 2> /dev/null || true; }
trap cleanup EXIT

new_key() { # GNUPGHOME NAME: prints the new key's fingerprint
    mkdir -m 0700 -p "$1"
    GNUPGHOME=$1 gpg --batch --quiet --passphrase '' --quick-generate-key "$2" ed25519 sign never 2> /dev/null
    GNUPGHOME=$1 gpg --batch --with-colons --list-secret-keys | awk -F: '/^fpr/ { print $10; exit }'
}
key=$(new_key "$work/gnupg" "scatter test archive <archive@scatter.invalid>")
other_key=$(new_key "$work/other-gnupg" "another archive <other@scatter.invalid>")
[ -n "$key" ] && [ -n "$other_key" ] || fail "gpg made no throw-away keys"

echo "=== the packages: this machine's CPU and ${*:-no other}"
"$source/packaging/build-deb" "$work/packages/host" > /dev/null
for cpu in "$@"; do "$source/packaging/build-deb" "$work/packages/$cpu" "$cpu" > /dev/null; done
folders=("$work/packages"/*)
GNUPGHOME=$work/gnupg SCATTER_REPOSITORY_KEY=$key \
    "$source/packaging/repository" "$work/repository" "${folders[@]}"
GNUPGHOME=$work/other-gnupg SCATTER_REPOSITORY_KEY=$other_key \
    "$source/packaging/repository" "$work/other-repository" "$work/packages/host" > /dev/null
arch=$(dpkg --print-architecture)
for cpu in "$arch" "$@"; do
    [ -s "$work/repository/dists/bookworm/main/binary-$cpu/Packages.xz" ] || fail "no index for $cpu"
    grep -q "^Architectures: .*$cpu" "$work/repository/dists/bookworm/Release" || fail "Release lacks $cpu"
done
GNUPGHOME=$work/gnupg gpg --batch --verify "$work/repository/dists/bookworm/InRelease" 2> /dev/null ||
    fail "InRelease does not verify"

echo "=== served on 127.0.0.1"
# Both repositories under one server, each in its folder.
mkdir -p "$work/served"
rm -f "$work/served/good" "$work/served/other"
ln -s "$work/repository" "$work/served/good"
ln -s "$work/other-repository" "$work/served/other"
"${SCATTER_PYTHON:-/usr/bin/python3}" -u -m http.server --bind 127.0.0.1 --directory "$work/served" 0 > "$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
    port=$(sed -n 's/^Serving HTTP on [0-9.]* port \([0-9]*\) .*/\1/p' "$work/server.log")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "the server did not start: $(cat "$work/server.log")"
url=http://127.0.0.1:$port

echo "=== a clean chroot adds the repository and installs scatter"
chroot_base minbase "$bases/minbase"
root=$work/user-root
chroot_new "$bases/minbase" "$root"
cp "$work/repository/scatter-archive-keyring.gpg" "$root/usr/share/keyrings/"
echo "deb [signed-by=/usr/share/keyrings/scatter-archive-keyring.gpg] $url/good bookworm main" \
    > "$root/etc/apt/sources.list.d/scatter.list"
chroot_run "$root" apt-get update 2>&1 | tail -n 3
chroot_run "$root" apt-get install -y --no-install-recommends scatter > "$work/install.log" 2>&1 ||
    { tail -n 20 "$work/install.log"; fail "apt-get install scatter"; }
grep -E "^(Get:.*scatter|Setting up scatter)" "$work/install.log"
old=$(chroot_run "$root" dpkg-query -W -f '${Version}' scatter)
chroot_run "$root" /usr/games/scatter-render --clock 13:45:30.25 --passes 1 | grep -q '^picture 1 ' ||
    fail "the installed renderer does not draw"

echo "=== a newer version published, apt upgrade takes it"
# The same tree with a new entry on top of debian/changelog.
mkdir -p "$work/newer-source"
git -C "$source" ls-files -z | (cd "$source" && tar --null --files-from=- -cf -) |
    tar -xf - -C "$work/newer-source"
git -C "$work/newer-source" init -q && git -C "$work/newer-source" add -A
newer=${old%[0-9]*}$(( ${old##*[!0-9]} + 1 ))
{
    echo "scatter ($newer) bookworm; urgency=medium"
    echo
    echo "  * A newer package, published to test upgrades."
    echo
    echo " -- $(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$source/debian/changelog" | head -n 1)  $(date -R -u)"
    echo
    cat "$source/debian/changelog"
} > "$work/newer-source/debian/changelog"
"$work/newer-source/packaging/build-deb" "$work/packages-newer" > /dev/null
GNUPGHOME=$work/gnupg SCATTER_REPOSITORY_KEY=$key \
    "$source/packaging/repository" "$work/repository" "$work/packages-newer" > /dev/null
chroot_run "$root" apt-get update 2>&1 | tail -n 3
chroot_run "$root" apt-get upgrade -y 2>&1 | tee "$work/upgrade.log" | grep -E "upgraded|^(Get|Unpacking|Setting up) .*scatter"
now=$(chroot_run "$root" dpkg-query -W -f '${Version}' scatter)
[ "$now" = "$newer" ] || fail "after apt upgrade scatter is $now, not $newer"
echo "upgraded: $old -> $now"

echo "=== purged, scatter leaves nothing behind"
chroot_run "$root" apt-get purge -y scatter > "$work/purge.log" 2>&1 || { tail -n 5 "$work/purge.log"; fail "apt-get purge"; }
left=$(cd "$root" && find usr/games usr/share/games usr/libexec/scatter usr/libexec/xscreensaver usr/share/doc/scatter \
    usr/share/man/man6 usr/share/applications usr/share/icons usr/share/metainfo usr/share/xscreensaver -name '*scatter*' 2> /dev/null || true)
[ -z "$left" ] || fail "the purge left: $left"

echo "=== a repository signed by another key is refused"
echo "deb [signed-by=/usr/share/keyrings/scatter-archive-keyring.gpg] $url/other bookworm main" \
    > "$root/etc/apt/sources.list.d/scatter.list"
status=0
chroot_run "$root" apt-get update > "$work/other.log" 2>&1 || status=$?
grep -E "NO_PUBKEY|not signed" "$work/other.log" | head -n 3 || true
[ "$status" -ne 0 ] && grep -q "NO_PUBKEY" "$work/other.log" ||
    fail "apt took a repository signed by another key (exit code $status)"
rm -rf "$root"
echo "installed, upgraded and the other key refused"
