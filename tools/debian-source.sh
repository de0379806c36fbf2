#!/usr/bin/env bash
# tools/debian-source.sh DIR PACKAGE...: unpacks Debian's source packages into
# DIR/src (emptied first), one folder each, through apt-get source with a
# source list, package lists and cache of DIR's own, so the machine's apt
# configuration is neither read for sources nor changed. Used by the scripts
# that build Debian's libraries for another machine (debian-source-libs.sh,
# web/wasm-libs.sh).
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
shift
# The machine's own Debian mirror (its first stanza: the main archive and its
# updates), asked for source packages instead of binary ones.
apt=$dir/apt
rm -rf "$apt" && mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
mirror=/etc/apt/sources.list.d/debian.sources
if [ -f "$mirror" ]; then
  awk 'BEGIN { RS = ""; ORS = "\n\n" } NR == 1' "$mirror" | sed 's/^Types: deb$/Types: deb-src/' >"$apt/parts/debian-src.sources"
else
  grep -h '^deb ' /etc/apt/sources.list | head -n 1 | sed 's/^deb /deb-src /' >"$apt/parts/debian-src.list"
fi
# apt fetches as the user it runs as: its _apt user, to which it otherwise
# drops, may not reach DIR (in root's home), and each fetch would then say so.
aptopts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
         -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)")
echo "fetching the $* source packages" >&2
apt-get "${aptopts[@]}" update -qq
src=$dir/src
rm -rf "$src" && mkdir -p "$src"
# dpkg-source's notes on each step are left out; a failure still fails.
(cd "$src" && apt-get "${aptopts[@]}" source -qq "$@" > >(grep -v '^dpkg-source: info' >&2) 2>&1)
