#!/usr/bin/env bash
# web/bench.sh [ROUNDS] [BEFORE]: one frame's work (prepare, clear, draw,
# copy) in WebAssembly under node beside the same work in the native Release
# build, in one run and by turns, each round a fresh process of each; with the
# column's own work (no spans), its two parts (the turned outlines and the row
# poses) and the floor (buffer resets and copy) of each. BEFORE, another
# checkout of the project (its web and native builds are made as here), is run
# by turns with them. Prints each round's figures, then the medians and the
# ratio wasm / native.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-7}
before=${2:+$(cd "$2" && pwd)}
"$here/tools/install-deps.sh" g++ cmake make pkg-config libpng-dev zlib1g-dev libsdl2-dev libbenchmark-dev
names='wholeFrame|columnFrame|transformRows|rowPoses|frameFloor'
trees=("$here" ${before:+"$before"})
for tree in "${trees[@]}"; do
  "$tree/web/build.sh" >/dev/null
  cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$tree/build" -j"$(nproc)" --target vormistale_bench >/dev/null
done
echo "WebAssembly: node $(node --version); native: $(g++ --version | head -n 1); load $(cut -d ' ' -f 1-3 /proc/loadavg)"
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for ((round = 1; round <= rounds; ++round)); do
  for tree in "${trees[@]}"; do
    build=$([[ $tree == "$here" ]] && echo "" || echo "before-")
    lines=$(wc -l <"$figures")
    # The wasm tool prints the median a frame; the native one the mean over its iterations.
    node "$tree/build-web/vormistale-frame-bench.js" | awk -v b="${build}wasm" '{ print b, $1, $6 }' >>"$figures"
    (cd "$here/assets" && "$tree/build/bench/vormistale_bench" --benchmark_filter="^($names)\$" 2>/dev/null) |
      awk -v b="${build}native" -v names="^($names) " '$0 ~ names { print b, $1, $2 }' >>"$figures"
    echo "round $round: $(tail -n +$((lines + 1)) "$figures" | awk '{ printf "%s %s %s us  ", $1, $2, $3 }')"
  done
done
python3 - "$figures" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    build, name, micros = line.split()
    runs[build, name].append(float(micros))
print(f"\n{len(runs['wasm', 'wholeFrame'])} rounds; median (range), microseconds a frame")
for prefix in ('', 'before-'):
    if not runs[prefix + 'wasm', 'wholeFrame']:
        continue
    if prefix:
        print('the build before:')
    for name in ('wholeFrame', 'columnFrame', 'transformRows', 'rowPoses', 'frameFloor'):
        wasm, native = runs[prefix + 'wasm', name], runs[prefix + 'native', name]
        if not wasm or not native:
            continue
        ratios = [w / n for w, n in zip(wasm, native)]
        print(f"{name:13} wasm {statistics.median(wasm):7.1f} ({min(wasm):.1f} to {max(wasm):.1f})"
              f"   native {statistics.median(native):7.1f} ({min(native):.1f} to {max(native):.1f})"
              f"   wasm / native {statistics.median(ratios):.2f} ({min(ratios):.2f} to {max(ratios):.2f})")
if runs['before-native', 'wholeFrame']:
    ratios = [a / b for a, b in zip(runs['native', 'wholeFrame'], runs['before-native', 'wholeFrame'])]
    print(f"native wholeFrame against the build before: {statistics.median(ratios):.3f} "
          f"({min(ratios):.3f} to {max(ratios):.3f})")
PY
