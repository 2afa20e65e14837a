#!/bin/sh
# The layering check must refuse an include that points the wrong way. In a
# copy of the source folders, each case plants one file with one include; the
# check must fail naming that file and line (or pass, for the includes that the
# one-way order allows).
# Usage: tests/layering/planted_includes.sh ROOT
set -eu
root="$(cd "$1" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/lumbor-layering-XXXXXX")"
trap 'rm -rf "$work"' EXIT INT TERM
(cd "$root" && tar cf - common input wall pressure soil solver engine design host python include bench fuzz tests tools) |
  (cd "$work" && tar xf -)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! out="$(sh "$work/tools/check-layering" "$work" 2>&1)"; then
  fail "the unplanted copy is refused: $out"
fi

# expect FILE LINE_TEXT WANTED: plants FILE holding a comment and LINE_TEXT on
# its second line, runs the check and removes FILE again. WANTED is "refused"
# or "allowed".
expect() {
  file="$1" line="$2" wanted="$3"
  printf '// planted\n%s\n' "$line" >"$work/$file"
  if out="$(sh "$work/tools/check-layering" "$work" 2>&1)"; then
    [ "$wanted" = allowed ] || fail "$file with '$line' passed the check"
  else
    if [ "$wanted" = allowed ]; then
      fail "$file with '$line' was refused: $out"
    else
      case "$out" in
        *"$file:2: includes"*) ;;
        *) fail "$file with '$line' was refused without naming $file:2: $out" ;;
      esac
    fi
  fi
  rm -f "$work/$file"
}

# A subsystem never includes the engine, the host or another subsystem.
expect wall/planted.cpp '#include "engine/run.h"' refused
expect pressure/planted.h '#include "soil/soil_type.h"' refused
expect solver/planted.cpp '  #  include "input/control.h"' refused
expect soil/planted.cpp '#include "host/host.h"' refused
# common is the bottom: it includes nothing above it.
expect common/planted.h '#include "solver/station_data.h"' refused
# The engine never reaches up to the host.
expect engine/planted.cpp '#include "host/host.h"' refused
# The design answers sit above the engine: nothing below them reaches them,
# and they reach no host.
expect engine/planted.cpp '#include "design/design.h"' refused
expect soil/planted.h '#include "design/design.h"' refused
expect design/planted.cpp '#include "host/host.h"' refused
# Nothing below the hosts reaches the Python extension.
expect host/planted.cpp '#include "python/module.h"' refused
expect solver/planted.cpp '#include "python/module.h"' refused
# A test folder may use what its folder may, test helpers included.
expect tests/solver/planted_test.cpp '#include "engine/run_fixture.h"' refused
expect tests/common/planted_test.cpp '#include "wall/tie_backs.h"' refused
# No climbing out of a folder past the check.
expect input/planted.cpp '#include "../engine/run.h"' refused
# An include the check does not know is no way round it.
expect input/planted.cpp '#include "nowhere/thing.h"' refused

# What the one-way order allows.
expect host/planted.cpp '#include "engine/run.h"' allowed
expect python/planted.cpp '#include "host/results_json.h"' allowed
expect python/planted.cpp '#include "engine/memory_run.h"' allowed
expect engine/planted.cpp '#include "soil/soil_type.h"' allowed
expect design/planted.cpp '#include "engine/memory_run.h"' allowed
expect host/planted.cpp '#include "design/design.h"' allowed
expect python/planted.cpp '#include "design/design.h"' allowed
expect wall/planted.cpp '#include "common/data.h"' allowed
expect tests/engine/planted_test.cpp '#include "engine/run_fixture.h"' allowed
expect tests/pressure/planted_test.cpp '#include "soil_fixture.h"' allowed
expect input/planted.cpp '#include <vector>' allowed

if [ "$failures" -ne 0 ]; then
  echo "$failures planted include(s) judged wrongly"
  exit 1
fi
echo "every planted include judged as the one-way order says"
