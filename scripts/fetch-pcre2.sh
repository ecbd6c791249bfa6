#!/usr/bin/env bash
# Fetches the source of PCRE2, which the rules are matched with, for the Windows build: Debian
# has no Windows build of it. The tarball is Debian 12's own, from its archive, and is used only
# when its SHA-256 is the one written here. Prints the folder of the unpacked source.
#
#   scripts/fetch-pcre2.sh DEST_DIR
set -euo pipefail
dest=${1:?the folder to unpack into}
version=10.42
sha256=c33b418e3b936ee3153de2c61cc638e7e4fe3156022a5c77d0711bcbb9d64f1f
url=http://deb.debian.org/debian/pool/main/p/pcre2/pcre2_${version}.orig.tar.gz
source_dir=$dest/pcre2-$version
if [ -f "$source_dir/CMakeLists.txt" ]; then
  echo "$source_dir"
  exit 0
fi
mkdir -p "$dest"
tarball=$dest/pcre2_${version}.orig.tar.gz
if ! echo "$sha256  $tarball" | sha256sum --check --status 2>/dev/null; then
  curl --fail --silent --show-error --retry 3 --max-time 300 -o "$tarball.part" "$url"
  mv "$tarball.part" "$tarball"
fi
if ! echo "$sha256  $tarball" | sha256sum --check --status; then
  echo "fetch-pcre2.sh: $url is not the tarball expected (SHA-256 differs); not used" >&2
  rm -f "$tarball"
  exit 1
fi
tar -xzf "$tarball" -C "$dest"
echo "$source_dir"
