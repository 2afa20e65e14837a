#!/bin/sh
# Installs the npm packages of the studio's browser test (puppeteer-core,
# which drives Debian's Chromium and downloads no browser) from the project's
# lock file into DIR; again only when the lock file changed.
# Usage: tests/web/install-packages.sh DIR
set -eu
src="$(cd "$(dirname "$0")" && pwd)"
dest="$1"
mkdir -p "$dest"
if cmp -s "$src/package-lock.json" "$dest/package-lock.json" && [ -d "$dest/node_modules/puppeteer-core" ]; then
  exit 0
fi
cp "$src/package.json" "$src/package-lock.json" "$dest/"
cd "$dest"
npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
