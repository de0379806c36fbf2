#!/usr/bin/env bash
# fuzz/run.sh TARGET SECONDS   builds the fuzz targets and fuzzes TARGET for
#                              SECONDS from its seed corpus
# fuzz/run.sh TARGET --seeds   builds them and runs every seed of TARGET once
# TARGET: texture (the demo's texture loader, seeds in fuzz/corpus),
#         picture (the texture maker's picture reading, seeds in fuzz/picture-corpus),
#         terminal (the terminal presenter's reading of what a terminal sends and
#         the sizes it says, seeds in fuzz/terminal-corpus) or
#         header (the page's reading of a picture's header, those seeds and
#         the WebP, AVIF and SVG ones in fuzz/header-corpus)
#
# The targets are built with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, against zlib, libpng, libjpeg-turbo, giflib and
# libexif compiled the same way from Debian's source packages
# (fuzz/instrumented-libs.sh, kept in the build folder). Each runs with an RSS
# limit above what its code may take, so a crash, a leak, undefined
# behaviour, an input that hangs for 10 s or one that makes the code allocate
# too much is a finding: it is saved in the build folder's findings/ and the
# script exits with status 1.
# Environment: FUZZ_BUILD, the build folder (default: build-fuzz in the source
# folder); FUZZ_JOBS, fuzzing processes in parallel (default 1).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: fuzz/run.sh texture|picture|terminal|header SECONDS|--seeds"
case "${1:-}" in --help|-h) echo "$usage"; exit 0 ;; esac
[ $# -eq 2 ] || { echo "fuzz/run.sh: $usage" >&2; exit 2; }
case "$1" in
  # The loader's own limit is 64 MB a texture; the maker's decoders may take 448 MB.
  texture) target=texture_fuzzer seeds=("$here/corpus") rss=256 dict=(-dict="$here/png.dict") ;;
  picture) target=picture_fuzzer seeds=("$here/picture-corpus") rss=768 dict=() ;;
  # The presenter's own limit is 64 MB whatever the terminal says.
  terminal) target=terminal_fuzzer seeds=("$here/terminal-corpus") rss=256 dict=(-dict="$here/terminal.dict") ;;
  header) target=picture_header_fuzzer seeds=("$here/picture-corpus" "$here/header-corpus") rss=256 dict=() ;;
  *) echo "fuzz/run.sh: $usage" >&2; exit 2 ;;
esac
case "$2" in
  --seeds) mode=seeds ;;
  ''|*[!0-9]*) echo "fuzz/run.sh: $usage" >&2; exit 2 ;;
  *) mode=fuzz; seconds=$2 ;;
esac
jobs=${FUZZ_JOBS:-1}
case "$jobs" in ''|*[!0-9]*|0) echo "fuzz/run.sh: FUZZ_JOBS must be a positive number" >&2; exit 2 ;; esac
build=${FUZZ_BUILD:-$here/../build-fuzz}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
mkdir -p "$build"
# One build at a time in the folder, when both targets are run at once.
if ! { flock 9 &&
       "$here/instrumented-libs.sh" "$build/libs" &&
       cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ_LIBS="$build/libs/prefix" &&
       cmake --build "$build" -j4; } 9>"$build/.lock" >"$log" 2>&1; then
  cat "$log" >&2
  echo "fuzz/run.sh: the fuzz targets did not build" >&2
  exit 1
fi

mkdir -p "$build/findings" "$build/corpus-$1"
# AddressSanitizer keeps freed memory in quarantine, 256 MB of it by default,
# which alone would pass the RSS limit; a smaller quarantine still catches
# use after free.
export ASAN_OPTIONS=quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}
# -close_fd_mask=3: the code's messages for every input go nowhere; the
# sanitizers' and libFuzzer's reports still come through.
options=(-rss_limit_mb=$rss -timeout=10 -close_fd_mask=3 -artifact_prefix="$build/findings/$1-")
set +e
if [ "$mode" = seeds ]; then
  files=(); for folder in "${seeds[@]}"; do files+=("$folder"/*); done
  "$build/$target" "${options[@]}" "${files[@]}" 2>&1 | grep -v '^Running: \|^Executed '
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || { echo "fuzz: a seed gave a finding, saved in $build/findings/" >&2; exit 1; }
  echo "fuzz: all ${#files[@]} $1 seeds ran without a finding"
  exit 0
fi
# New inputs go to the build folder's corpus; the committed seeds are only read.
if [ "$jobs" -gt 1 ]; then options+=(-fork="$jobs"); fi
"$build/$target" "${options[@]}" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 \
  "$build/corpus-$1" "${seeds[@]}" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "fuzz: a finding, saved in $build/findings/" >&2
  exit 1
fi
# One process counts its runs in its final stats; with -fork the last status line has the total.
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
[ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' "$log" | tail -1)
edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
echo "fuzz: ${runs:-?} $1 inputs in $seconds s without a finding, ${edges:-?} coverage edges"
