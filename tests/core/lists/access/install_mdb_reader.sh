#!/bin/sh
# Installs the npm package mdb-reader, the independent reader the Access tests
# check written databases with, into BUILD/npm (never into the source tree).
# Does nothing when that version is already there; fails with a clear
# message when npm cannot fetch it.
#   tests/core/lists/access/install_mdb_reader.sh BUILD
set -e
build=${1:?usage: install_mdb_reader.sh BUILD}
version=3.2.0
folder="$build/npm"
installed="$folder/node_modules/mdb-reader/package.json"
if [ -f "$installed" ] && grep -q "\"version\": \"$version\"" "$installed"; then
  exit 0
fi
if ! command -v npm >/dev/null 2>&1; then
  echo "install_mdb_reader.sh: npm is not installed (tools/install-deps installs it)" >&2
  exit 1
fi
mkdir -p "$folder"
if ! npm install --prefix "$folder" --no-audit --no-fund --no-save "mdb-reader@$version" >"$folder/install.log" 2>&1; then
  echo "install_mdb_reader.sh: npm could not install mdb-reader@$version from the package registry; see $folder/install.log" >&2
  exit 1
fi
