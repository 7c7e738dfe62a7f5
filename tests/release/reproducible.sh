#!/usr/bin/env bash
# The same bytes from any builder: packaging/build-deb three times, in three
# folders, under the umasks 022, 002 and 077, in different locales and time
# zones (one of them already on the next calendar day), the last at another
# time of day (13 hours on, with faketime where it is installed), then every file of
# the three builds is compared (the source package, the tarball, the binary
# and debug-symbol packages; not the .buildinfo and .changes, which record
# the build's own environment), and every package's members and files must
# have the modes a user can read: folders 0755, files 0644 or 0755.
#   reproducible.sh SOURCE WORK
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: reproducible.sh SOURCE WORK" >&2; exit 2; }
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
build() { # FOLDER UMASK [faketime OFFSET] ENVIRONMENT...
    local folder=$1 mask=$2 clock=()
    shift 2
    if [ "$1" = faketime ]; then
        if command -v faketime > /dev/null; then
            clock=(faketime -f "$2")
        else
            echo "faketime is not installed: this build's time of day is not moved"
        fi
        shift 2
    fi
    echo "=== umask $mask, ${clock[*]:-the clock as it is}, $*: $folder"
    (umask "$mask" && env -u LC_ALL -u LANG -u LANGUAGE -u TZ "$@" \
        "${clock[@]}" "$source/packaging/build-deb" "$folder" >/dev/null)
}
build "$work/a" 022 LC_ALL=C.UTF-8 TZ=UTC
build "$work/elsewhere/deeper/b" 002 LANG=fr_FR.UTF-8 LANGUAGE=fr TZ=Pacific/Kiritimati
build "$work/c" 077 faketime +13h LC_ALL=C TZ=America/Los_Angeles

status=0
artefacts() { # FOLDER: the files compared, one a line
    (cd "$1" && find . -maxdepth 1 -type f ! -name '*.buildinfo' ! -name '*.changes' \
        ! -name build.log -printf '%P\n' | LC_ALL=C sort)
}
artefacts "$work/a" > "$work/a.list"
grep -q '\.dsc$' "$work/a.list" && grep -q '\.orig\.tar\.xz$' "$work/a.list" &&
    grep -q '^scatter_.*\.deb$' "$work/a.list" && grep -q '^scatter-dbgsym_.*\.deb$' "$work/a.list" ||
    { echo "FAIL: the build lacks a source or binary package:"; cat "$work/a.list"; exit 1; }
for other in elsewhere/deeper/b c; do
    artefacts "$work/$other" > "$work/other.list"
    if ! cmp -s "$work/a.list" "$work/other.list"; then
        echo "FAIL: a and $other made different files:"; diff "$work/a.list" "$work/other.list" || true
        status=1
        continue
    fi
    while read -r file; do
        if cmp -s "$work/a/$file" "$work/$other/$file"; then
            echo "same: $file ($other)"
        else
            echo "FAIL: $file differs between a and $other"
            status=1
        fi
    done < "$work/a.list"
done

# The modes, in every build: the ar members of each .deb, the folders and
# files in its data, and the files of the source tarballs.
for folder in a elsewhere/deeper/b c; do
    for deb in "$work/$folder"/*.deb; do
        bad=$(ar tv "$deb" | grep -v '^rw-r--r-- 0/0 ' || true)
        [ -z "$bad" ] || { echo "FAIL: ar members of $deb: $bad"; status=1; }
        bad=$(dpkg-deb -c "$deb" | awk '
            /^d/ && $1 != "drwxr-xr-x" { print }
            /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x" { print }
            $2 != "root/root" && $2 != "0/0" { print }')
        [ -z "$bad" ] || { echo "FAIL: modes in $deb:"; echo "$bad"; status=1; }
    done
    for tarball in "$work/$folder"/*.tar.xz; do
        bad=$(tar -tvJf "$tarball" | awk '
            /^d/ && $1 != "drwxr-xr-x" { print }
            /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x" { print }
            $2 != "root/root" && $2 != "0/0" { print }')
        [ -z "$bad" ] || { echo "FAIL: modes in $tarball:"; echo "$bad"; status=1; }
    done
done
[ "$status" -eq 0 ] && echo "the three builds are the same, byte for byte" && rm -rf "$work"
exit "$status"
