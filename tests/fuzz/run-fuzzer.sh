#!/usr/bin/env bash
# Runs one fuzz target over its seed corpus and a work corpus of its own:
#   run-fuzzer.sh [--fresh] FUZZER SEEDS WORK [libFuzzer options...]
# libFuzzer adds the inputs that reach new code to its first corpus folder,
# WORK; SEEDS is only read. --fresh empties WORK first, so that a run with a
# fixed -seed sees the same inputs every time. A failing input is written to
# WORK/../artifacts/.
set -euo pipefail
fresh=
if [ "${1:-}" = --fresh ]; then fresh=1; shift; fi
fuzzer=$1 seeds=$2 work=$3
shift 3
[ -n "$fresh" ] && rm -rf "$work"
artifacts=$(dirname "$work")/artifacts
mkdir -p "$work" "$artifacts"
exec "$fuzzer" -artifact_prefix="$artifacts/$(basename "$fuzzer")-" -print_final_stats=1 "$@" "$work" "$seeds"
