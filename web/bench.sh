#!/usr/bin/env bash
# web/bench.sh [ROUNDS]: one frame's work (prepare, clear, draw, copy) in
# WebAssembly under node beside the same work in the native Release build, in
# one run and by turns, each round a fresh process of each; with the column's
# own work (no spans) and the floor (buffer resets and copy) of each. Prints
# each round's figures, then the medians and the ratio wasm / native.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-7}
"$here/web/build.sh" >/dev/null
"$here/tools/install-deps.sh" g++ cmake make pkg-config libpng-dev zlib1g-dev libsdl2-dev libbenchmark-dev
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target vormistale_bench >/dev/null
echo "WebAssembly: node $(node --version); native: $(g++ --version | head -n 1); load $(cut -d ' ' -f 1-3 /proc/loadavg)"
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for ((round = 1; round <= rounds; ++round)); do
  # The wasm tool prints the median a frame; the native one the mean over its iterations.
  node "$here/build-web/vormistale-frame-bench.js" | awk '{ print "wasm", $1, $6 }' >>"$figures"
  (cd "$here/assets" && "$here/build/bench/vormistale_bench" --benchmark_filter='^(wholeFrame|columnFrame|frameFloor)$' 2>/dev/null) |
    awk '/^(wholeFrame|columnFrame|frameFloor) / { print "native", $1, $2 }' >>"$figures"
  echo "round $round: $(tail -n 6 "$figures" | awk '{ printf "%s %s %s us  ", $1, $2, $3 }')"
done
python3 - "$figures" <<'PY'
import collections, statistics, sys
runs = collections.defaultdict(list)
for line in open(sys.argv[1]):
    build, name, micros = line.split()
    runs[build, name].append(float(micros))
print(f"\n{len(runs['wasm', 'wholeFrame'])} rounds; median (range), microseconds a frame")
for name in ('wholeFrame', 'columnFrame', 'frameFloor'):
    wasm, native = runs['wasm', name], runs['native', name]
    ratios = [w / n for w, n in zip(wasm, native)]
    print(f"{name:12} wasm {statistics.median(wasm):7.1f} ({min(wasm):.1f} to {max(wasm):.1f})"
          f"   native {statistics.median(native):7.1f} ({min(native):.1f} to {max(native):.1f})"
          f"   wasm / native {statistics.median(ratios):.2f} ({min(ratios):.2f} to {max(ratios):.2f})")
PY
