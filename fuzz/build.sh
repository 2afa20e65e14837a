#!/bin/sh
# Builds the whole-run fuzz harness fuzz/out/run_fuzzer from the engine's
# sources with clang++, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
# Not part of the CMake build or CI. Usage: fuzz/build.sh [OUTPUT_DIR]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/fuzz/out}"
cxx="${CXX_FUZZ:-clang++}"
mkdir -p "$out/obj"

flags="-std=c++20 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all \
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -I$root -I$root/include -DLUMBOR_VERSION_LABEL=\"fuzz\""

# Every engine source but the exported C entry point (the harness drives Run).
objects=""
pids=""
for src in "$root"/common/*.cpp "$root"/input/*.cpp "$root"/wall/*.cpp "$root"/pressure/*.cpp \
           "$root"/soil/*.cpp "$root"/solver/*.cpp "$root"/engine/*.cpp; do
  [ -f "$src" ] || continue
  case "$src" in */engine/entry.cpp) continue ;; esac
  rel="${src#"$root"/}"
  obj="$out/obj/$(echo "$rel" | tr '/' '_').o"
  objects="$objects $obj"
  # shellcheck disable=SC2086
  $cxx $flags -c "$src" -o "$obj" &
  pids="$pids $!"
  # At most four compilers at once: the machine is shared.
  set -- $pids
  if [ $# -ge 4 ]; then wait $1; shift; pids="$*"; fi
done
for p in $pids; do wait "$p"; done

# shellcheck disable=SC2086
$cxx $flags -fsanitize=fuzzer "$root/fuzz/run_fuzzer.cpp" $objects -o "$out/run_fuzzer"
echo "built $out/run_fuzzer"
