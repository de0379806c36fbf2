#!/usr/bin/env bash
# web/install-test-deps.sh BUILD: what the page's browser tests need: Debian's
# chromium and firefox-esr, WebKitGTK's WebKitWebDriver (which drives its
# MiniBrowser) with an X server for it, and puppeteer-core from the committed
# lock file, installed with npm ci into BUILD/npm (again only when the lock
# file has changed).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
npmdir=$(mkdir -p "$1/npm" && cd "$1/npm" && pwd)
"$here/tools/install-deps.sh" chromium firefox-esr webkit2gtk-driver xvfb nodejs
# This machine's nodejs brings npm; Debian's own nodejs has it as a package of its own.
command -v npm >/dev/null || "$here/tools/install-deps.sh" npm
if ! cmp -s "$here/web/package-lock.json" "$npmdir/package-lock.json" || [ ! -d "$npmdir/node_modules/puppeteer-core" ]; then
  cp "$here/web/package.json" "$here/web/package-lock.json" "$npmdir/"
  (cd "$npmdir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
