#!/usr/bin/env bash
# fuzz/run.sh SECONDS   builds the texture loader's fuzz target and fuzzes it
#                       for SECONDS from the seed corpus in fuzz/corpus
# fuzz/run.sh --seeds   builds it and runs every seed once, without fuzzing
#
# The target is built with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs with an RSS limit of 256 MB, so a
# crash, a leak, undefined behaviour, an input that hangs for 10 s or one that
# makes the loader allocate too much is a finding: it is saved in the build
# folder's findings/ and the script exits with status 1.
# Environment: FUZZ_BUILD, the build folder (default: build-fuzz in the source
# folder); FUZZ_JOBS, fuzzing processes in parallel (default 1).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: fuzz/run.sh SECONDS | --seeds"
case "${1:-}" in
  --help|-h) echo "$usage"; exit 0 ;;
  --seeds) mode=seeds ;;
  ''|*[!0-9]*) echo "fuzz/run.sh: $usage" >&2; exit 2 ;;
  *) mode=fuzz; seconds=$1 ;;
esac
[ $# -eq 1 ] || { echo "fuzz/run.sh: $usage" >&2; exit 2; }
jobs=${FUZZ_JOBS:-1}
case "$jobs" in ''|*[!0-9]*|0) echo "fuzz/run.sh: FUZZ_JOBS must be a positive number" >&2; exit 2 ;; esac
build=${FUZZ_BUILD:-$here/../build-fuzz}
seeds=$here/corpus

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j"$jobs"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "fuzz/run.sh: the fuzz target did not build" >&2
  exit 1
fi

mkdir -p "$build/findings" "$build/corpus"
# AddressSanitizer keeps freed memory in quarantine, 256 MB of it by default,
# which alone would pass the RSS limit; a smaller quarantine still catches
# use after free.
export ASAN_OPTIONS=quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}
# -close_fd_mask=3: the loader's messages for every input go nowhere; the
# sanitizers' and libFuzzer's reports still come through.
options=(-rss_limit_mb=256 -timeout=10 -close_fd_mask=3 -artifact_prefix="$build/findings/")
set +e
if [ "$mode" = seeds ]; then
  "$build/texture_fuzzer" "${options[@]}" "$seeds"/* 2>&1 | grep -v '^Running: \|^Executed '
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || { echo "fuzz: a seed gave a finding, saved in $build/findings/" >&2; exit 1; }
  echo "fuzz: all $(ls "$seeds" | wc -l) seeds ran without a finding"
  exit 0
fi
# New inputs go to the build folder's corpus; the committed seeds are only read.
if [ "$jobs" -gt 1 ]; then options+=(-fork="$jobs"); fi
"$build/texture_fuzzer" "${options[@]}" -dict="$here/png.dict" -max_total_time="$seconds" -print_final_stats=1 \
  "$build/corpus" "$seeds" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "fuzz: a finding, saved in $build/findings/" >&2
  exit 1
fi
# One process counts its runs in its final stats; with -fork the last status line has the total.
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
[ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' "$log" | tail -1)
echo "fuzz: ${runs:-?} inputs in $seconds s without a finding"
