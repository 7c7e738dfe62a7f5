#!/usr/bin/env bash
# packaging/install, as ./go install and ./go uninstall run it:
#   install.sh SOURCE BUILD WORK
# under umask 077 every folder it makes is 0755, every file 0644 or 0755,
# and the programs are stripped; an uninstall removes exactly what the
# install copied and the folders it made, keeping a folder that was there
# before with a file of the user's; a user who may not write the prefix,
# without sudo, is told so (and how to install elsewhere) by the check.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: install.sh SOURCE BUILD WORK" >&2; exit 2; }
source=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

umask 077
prefix=$work/fresh/prefix
"$source/packaging/install" install "$build" "$prefix"
bad=$(find "$work/fresh" \( -type d ! -perm 0755 \) -o \( -type f ! -perm 0644 ! -perm 0755 \))
[ -z "$bad" ] || fail "modes not for every user after an install under umask 077: $bad"
[ -x "$prefix/games/scatter" ] && [ -f "$prefix/share/man/man6/scatter.6.gz" ] ||
    fail "no programs or manual pages in $prefix"
for program in "$prefix"/games/* "$prefix"/libexec/scatter/* "$prefix"/libexec/xscreensaver/*; do
    readelf -S --wide "$program" | grep -Eq '\.(symtab|debug_info) ' && fail "$program is not stripped"
done
"$prefix/games/scatter-render" --clock 13:45:30.25 --passes 1 | grep -q '^picture 1 ' ||
    fail "the installed renderer does not draw"
# The programs' first stages start the programs in libexec/scatter/.
for program in scatter scatter87; do
    "$prefix/games/$program" --version | grep -q "^$program " ||
        fail "the installed $program does not start its program"
done
# Installed again over itself, then removed: the folders the first install
# made go too.
"$source/packaging/install" install "$build" "$prefix" > /dev/null || fail "the install over itself"
"$source/packaging/install" uninstall "$build" "$prefix" || fail "the uninstall"
[ ! -e "$work/fresh" ] || fail "the uninstall left: $(find "$work/fresh")"

# A prefix that has every folder already: the uninstall removes the files
# and no folder.
"$source/packaging/install" install "$build" "$prefix" > /dev/null
cp -a "$prefix" "$work/every-folder"
find "$work/every-folder" ! -type d -delete
"$source/packaging/install" uninstall "$build" "$prefix" > /dev/null
"$source/packaging/install" install "$build" "$work/every-folder" > /dev/null
"$source/packaging/install" uninstall "$build" "$work/every-folder" > /dev/null ||
    fail "the uninstall from a prefix whose folders were all there"
[ -z "$(find "$work/every-folder" ! -type d)" ] && [ -d "$work/every-folder/share/games/scatter" ] ||
    fail "the uninstall from a prefix whose folders were all there left: $(find "$work/every-folder")"

# A prefix with folders of its own: they and the user's file stay.
prefix=$work/shared
mkdir -p "$prefix/share/applications" "$prefix/games"
echo mine > "$prefix/share/applications/mine.desktop"
"$source/packaging/install" install "$build" "$prefix" > /dev/null
[ -f "$prefix/share/applications/scatter.desktop" ] || fail "no desktop entry installed"
"$source/packaging/install" uninstall "$build" "$prefix" > /dev/null
left=$(cd "$prefix" && find . | LC_ALL=C sort | tr '\n' ' ')
[ "$left" = ". ./games ./share ./share/applications ./share/applications/mine.desktop " ] ||
    fail "the uninstall did not leave exactly what was there before: $left"
status=0
message=$("$source/packaging/install" uninstall "$build" "$prefix" 2>&1) || status=$?
[ "$status" -eq 1 ] && [[ "$message" == "nothing to uninstall"* ]] ||
    fail "a second uninstall gave exit code $status and said: $message"

# A user who may not write the prefix and has no sudo: told before anything
# is built, with the way to install into a folder of theirs.
# The scripts run as that user from a copy in a folder every user may enter:
# the tree and the build may be in a folder of root's alone (a clone in
# mktemp -d's 0700 folder).
if [ "$(id -u)" -eq 0 ] && ! command -v sudo > /dev/null; then
    shared=$(mktemp -d /tmp/scatter-install-check.XXXXXX)
    trap 'rm -rf "$shared"' EXIT
    cp -r "$source/go" "$source/packaging" "$source/cmake" "$shared/"
    mkdir -p "$shared/roots"
    chmod -R a+rX "$shared"
    status=0
    message=$(setpriv --reuid=nobody --regid=nogroup --clear-groups \
        "$shared/packaging/install" check "$shared/roots/prefix" 2>&1) || status=$?
    [ "$status" -eq 1 ] || fail "the check as nobody gave exit code $status: $message"
    case "$message" in
        *"sudo is not installed"*"./go install ~/.local"*) ;;
        *) fail "the check as nobody says: $message" ;;
    esac
    # ./go install checks first: it ends at once, before it sets anything
    # up or builds.
    status=0
    message=$(setpriv --reuid=nobody --regid=nogroup --clear-groups \
        "$shared/go" install "$shared/roots/prefix" 2>&1) || status=$?
    [ "$status" -eq 1 ] && [[ "$message" == "cannot install into $shared/roots/prefix: "* ]] ||
        fail "./go install as nobody gave exit code $status and said: $message"
else
    echo "not root or sudo installed: the check of a user without sudo is not run"
fi
rm -rf "$work"
echo "install and uninstall as expected"
