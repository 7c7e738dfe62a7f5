#!/bin/sh
# The root enumeration stops after a chunk, writes its checkpoint, and a
# second run resumes from it: usage resume_test.sh VERIFIER CHECKPOINT.
set -eu
verifier=$1 checkpoint=$2
rm -f "$checkpoint"
first=$("$verifier" root --checkpoint "$checkpoint" --chunks 1 --threads 1)
echo "$first"
echo "$first" | grep -q "1 of 65536 chunks, 16777216 inputs, 0 mismatches"
grep -q "^chunks_done 1 of 65536$" "$checkpoint"
grep -q "^done 0$" "$checkpoint"
second=$("$verifier" root --checkpoint "$checkpoint" --chunks 1 --threads 1)
echo "$second"
echo "$second" | grep -q "resuming from .*: 1 of 65536 chunks done"
echo "$second" | grep -q "2 of 65536 chunks, 33554432 inputs, 0 mismatches"
grep -q "^done 0-1$" "$checkpoint"
rm -f "$checkpoint"
