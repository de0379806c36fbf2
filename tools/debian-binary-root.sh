#!/usr/bin/env bash
# tools/debian-binary-root.sh DIR ARCH PACKAGE... [--alone PACKAGE...]: Debian's
# binary packages for the architecture ARCH, with every package they need at
# run time, unpacked (not installed) into DIR/root, for linking against and
# running under qemu-user (qemu-aarch64 -L DIR/root). Packages after --alone
# (headers, e.g. the -dev ones) come without what they depend on.
# The packages come through apt-get download with a source list, package
# lists, cache and package status of DIR's own, so the machine's apt
# configuration is neither read for packages nor changed, and the machine's
# package set stays as it is. A finished root is kept: a second call with the
# same packages does nothing.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
arch=$2
shift 2
wanted=() alone=()
while [ $# -gt 0 ] && [ "$1" != --alone ]; do wanted+=("$1"); shift; done
[ $# -gt 0 ] && shift && alone=("$@")
root=$dir/root
list="$arch: ${wanted[*]} / ${alone[*]}"
[ "$(head -n 1 "$root/.ready" 2>/dev/null)" = "$list" ] && exit 0

# The machine's own Debian mirror (its first stanza: the main archive and its updates).
apt=$dir/apt
rm -rf "$apt" && mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/debs"
mirror=/etc/apt/sources.list.d/debian.sources
if [ -f "$mirror" ]; then
  awk 'BEGIN { RS = ""; ORS = "\n\n" } NR == 1' "$mirror" >"$apt/parts/debian.sources"
else
  grep -h '^deb ' /etc/apt/sources.list | head -n 1 >"$apt/parts/debian.list"
fi
: >"$apt/status"
aptopts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts" -o Dir::State::Lists="$apt/lists"
         -o Dir::Cache="$apt/cache" -o Dir::State::status="$apt/status"
         -o APT::Architecture="$arch" -o APT::Architectures::="$arch"
         -o APT::Sandbox::User="$(id -un)")  # as in debian-source.sh: no note that _apt cannot reach DIR
echo "fetching Debian's $arch packages of ${wanted[*]} ${alone[*]}" >&2
apt-get "${aptopts[@]}" update -qq
# What the packages need at run time: their dependencies, followed to the end.
needed=$(apt-cache "${aptopts[@]}" depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
           --no-replaces --no-enhances "${wanted[@]}" | grep -v -e '^ ' -e '^<' | sort -u)
(cd "$apt/debs" && apt-get "${aptopts[@]}" download -qq $needed "${alone[@]}")

# Unpacked in a scratch folder and moved into place at the end, so an
# interrupted call leaves nothing that looks finished.
work=$dir/root.partial
rm -rf "$work" && mkdir -p "$work"
for deb in "$apt"/debs/*.deb; do dpkg-deb -x "$deb" "$work"; done
{ echo "$list"; basename -a "$apt"/debs/*.deb; } >"$work/.ready"
rm -rf "$apt" "$root" && mv "$work" "$root"
