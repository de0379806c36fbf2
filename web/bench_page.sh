#!/usr/bin/env bash
# web/bench_page.sh [ROUNDS] [BEFORE_PAGE] [--busy] [--firefox]: the page's weight in
# Debian's chromium (or firefox-esr), headless, beside a minimal canvas page (web/bench/minimal.html),
# in one run and by turns: CPU of all the browser's processes over 10 s, time
# from navigation to the first picture, pictures put and messages posted a
# second, the demo's frame rate, and the page file's size. BEFORE_PAGE, a
# vormistale.html of another build, is measured beside them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
page=$("$here/web/build.sh")
"$here/web/install-test-deps.sh" "$here/build-web"
echo "page: $(stat -c %s "$page") bytes, $(gzip -9 -c "$page" | wc -c) gzipped"
[ -n "${2:-}" ] && [ -f "$2" ] && echo "before: $(stat -c %s "$2") bytes, $(gzip -9 -c "$2" | wc -c) gzipped"
browser=$(if [[ " $* " == *" --firefox "* ]]; then firefox-esr --version; else chromium --version; fi 2>/dev/null | head -n 1)
echo "$browser, $(nproc) cores, load $(cut -d ' ' -f 1-3 /proc/loadavg)"
exec node "$here/web/bench/bench_page.js" "$here/build-web" "${1:-7}" "${@:2}"
