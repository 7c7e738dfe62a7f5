#!/bin/sh
# The digest of the root's code follows its named definitions only: the
# same with comments and layout changed or other code changed, another with
# a named definition changed, and an error for a name the file lacks:
# usage code_digest_test.sh CMAKE SCRIPT FOLDER.
set -eu
cmake=$1 script=$2 dir=$3
rm -rf "$dir"
mkdir -p "$dir/src"
digest() {
    "$cmake" -DSOURCE_DIR="$dir/src" -DLIST="$dir/list.txt" -P "$script" 2>&1
}
printf '# a comment line\nops.h Twice Limit Cell\n' > "$dir/list.txt"
cat > "$dir/src/ops.h" <<'CODE'
#pragma once
namespace ops {
inline constexpr unsigned Limit = 9;
// Twice v.
inline unsigned Twice(unsigned v) {
    return 2 * v;
}
inline unsigned Other(unsigned v) {
    return v + 1;
}
struct Cell {
    unsigned count[Limit];
};
} // namespace ops
CODE
first=$(digest)
echo "$first" | grep -Eq '^[0-9a-f]{64}$'
# Comments and layout.
sed -i 's|^// Twice v.|/* Twice v,\n   in full. */|; s|return 2 \* v;|return 2*v; // doubled|' "$dir/src/ops.h"
[ "$(digest)" = "$first" ]
# Code that is not named.
sed -i 's|return v + 1;|return v + 2;|' "$dir/src/ops.h"
[ "$(digest)" = "$first" ]
# Each named definition.
for edit in 's|return 2\*v;|return 3 * v;|' 's|Limit = 9;|Limit = 10;|' 's|unsigned count\[Limit\];|int count[Limit];|'; do
    cp "$dir/src/ops.h" "$dir/ops.h.kept"
    sed -i "$edit" "$dir/src/ops.h"
    changed=$(digest)
    [ "$changed" != "$first" ] || { echo "no change for $edit" >&2; exit 1; }
    cp "$dir/ops.h.kept" "$dir/src/ops.h"
done
[ "$(digest)" = "$first" ]
# A name the file lacks.
sed -i 's|Twice(|Double(|' "$dir/src/ops.h"
if digest >/dev/null; then
    echo "a missing name was not refused" >&2
    exit 1
fi
digest | grep -q "has no definition or declaration of Twice"
rm -rf "$dir"
echo "code digest: comments, layout and other code ignored; named definitions followed"
