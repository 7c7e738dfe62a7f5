#!/bin/sh
# The root enumeration stops after a chunk, writes its checkpoint with the
# digests of the root's table and code, and a second run resumes from it; a
# checkpoint whose digests are another root's is started again, and so is
# one without them: usage resume_test.sh VERIFIER CHECKPOINT.
set -eu
verifier=$1 checkpoint=$2
rm -f "$checkpoint"
first=$("$verifier" root --checkpoint "$checkpoint" --chunks 1 --threads 1)
echo "$first"
echo "$first" | grep -q "1 of 65536 chunks, 16777216 inputs, 0 mismatches"
grep -q "^chunks_done 1 of 65536$" "$checkpoint"
grep -q "^done 0$" "$checkpoint"
digests=$("$verifier" root-digest)
table=$(echo "$digests" | sed -n 's/^table //p')
code=$(echo "$digests" | sed -n 's/^code //p')
grep -q "^table $table$" "$checkpoint"
grep -q "^code $code$" "$checkpoint"
second=$("$verifier" root --checkpoint "$checkpoint" --chunks 1 --threads 1)
echo "$second"
echo "$second" | grep -q "resuming from .*: 1 of 65536 chunks done"
echo "$second" | grep -q "2 of 65536 chunks, 33554432 inputs, 0 mismatches"
grep -q "^done 0-1$" "$checkpoint"
# Another root's record, and a record that names none, start again.
for edit in "s/^table .*/table 0123456789abcdef/" "s/^code .*/code 0123/" "/^table /d"; do
    sed -i "$edit" "$checkpoint"
    again=$("$verifier" root --checkpoint "$checkpoint" --chunks 1 --threads 1)
    echo "$again"
    [ "$(echo "$again" | grep -c "record of another root")" = 1 ]
    echo "$again" | grep -q "1 of 65536 chunks, 16777216 inputs, 0 mismatches"
    grep -q "^done 0$" "$checkpoint"
    grep -q "^table $table$" "$checkpoint"
    grep -q "^code $code$" "$checkpoint"
done
rm -f "$checkpoint"
