#!/bin/sh
# Builds the fuzz targets into OUTPUT_DIR (default fuzz/out) from the engine's
# sources with clang++, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer:
#   free_reader_fuzzer   the free-format reader on arbitrary bytes
#   run_fuzzer           a whole run from an arbitrary input data file
# Usage: fuzz/build.sh [OUTPUT_DIR]   (CXX_FUZZ names the compiler; default clang++)
# fuzz/run runs them on the committed corpus (CI does so for about a minute each).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/fuzz/out}"
cxx="${CXX_FUZZ:-clang++}"
mkdir -p "$out/obj"

flags="-std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all \
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -I$root -I$root/include -DLUMBOR_VERSION_LABEL=\"fuzz\""

# Every engine source but the exported C entry point, and the harnesses.
objects=""
pids=""
failed=0
for src in "$root"/common/*.cpp "$root"/input/*.cpp "$root"/wall/*.cpp "$root"/pressure/*.cpp \
           "$root"/soil/*.cpp "$root"/solver/*.cpp "$root"/engine/*.cpp "$root"/fuzz/*_harness.cpp; do
  [ -f "$src" ] || continue
  case "$src" in */engine/entry.cpp) continue ;; esac
  rel="${src#"$root"/}"
  obj="$out/obj/$(echo "$rel" | tr '/' '_').o"
  objects="$objects $obj"
  # shellcheck disable=SC2086
  $cxx $flags -c "$src" -o "$obj" &
  pids="$pids $!"
  # At most four compilers at once: the machine is shared.
  # shellcheck disable=SC2086
  set -- $pids
  if [ $# -ge 4 ]; then
    wait "$1" || failed=1
    shift
    pids="$*"
  fi
done
for p in $pids; do wait "$p" || failed=1; done
[ "$failed" -eq 0 ] || { echo "fuzz/build.sh: a source did not compile" >&2; exit 1; }

for entry in "$root"/fuzz/*_fuzzer.cpp; do
  name="$(basename "$entry" .cpp)"
  # shellcheck disable=SC2086
  $cxx $flags -fsanitize=fuzzer "$entry" $objects -o "$out/$name"
  echo "built $out/$name"
done
