#!/usr/bin/env bash
# tests/web/run.sh TEST NATIVE_BUILD WEB_BUILD [ENGINE]: runs
# tests/web/TEST.test.js with node's test runner against the two builds, in
# ENGINE (chromium, firefox or webkit) where the test takes one. Skips (status
# 77) when the web build or its browser packages are missing: ./test.sh makes
# both (web/build.sh, web/install-test-deps.sh).
set -u
here=$(cd "$(dirname "$0")" && pwd)
native=$(cd "$2" && pwd)
web=$3
if [ ! -f "$web/vormistale.html" ] || [ ! -f "$web/vormistale-shot.js" ]; then
  echo "no web build in $web (web/build.sh makes it)"; exit 77
fi
if [ "$1" != frames ] && [ ! -d "$web/npm/node_modules/puppeteer-core" ]; then
  echo "no puppeteer-core in $web/npm (web/install-test-deps.sh installs it)"; exit 77
fi
case "${4:-}" in
  firefox) command -v firefox-esr >/dev/null || { echo "no firefox-esr (web/install-test-deps.sh installs it)"; exit 77; } ;;
  webkit) command -v WebKitWebDriver >/dev/null || { echo "no WebKitWebDriver (web/install-test-deps.sh installs it)"; exit 77; } ;;
esac
ENGINE=${4:-chromium} WEB_BUILD=$web NATIVE_BUILD=$native exec node --test "$here/$1.test.js"
