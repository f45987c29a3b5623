#!/usr/bin/env bash
# Builds the Debian package of a configured and built build folder (default:
# build) and fails when lintian finds an error in it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
(cd "$build" && cpack -G DEB > cpack.log) || { cat "$build/cpack.log"; exit 1; }
deb=$(ls -t "$build"/plumavo_*_amd64.deb | head -1)
# lintian warns about running as root, which CI machines do.
lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error "$deb" > /dev/null 2>&1 || { echo "Package: lintian finds errors in $deb." >&2; exit 1; }
echo "Package: $(basename "$deb") passes lintian without errors."
