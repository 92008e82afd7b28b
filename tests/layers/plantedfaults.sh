#!/bin/sh
# The layer check finds what it is for: in a small tree of its own it must
# report an include up the layers, an include of a folder beside them, and a
# circle of three units, and pass the same tree once they are gone.
#
#   plantedfaults.sh PYTHON CHECKLAYERS_PY
set -eu
python=$1
check=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/foundation" "$tree/web" "$tree/shell" "$tree/tools"
printf '#pragma once\n' > "$tree/foundation/base.h"
printf '#include "base.h"\n#include "page.h"\n' > "$tree/foundation/base.cpp"
printf '#pragma once\n#include "base.h"\n' > "$tree/web/page.h"
printf '#include "page.h"\n#include "tool.h"\n' > "$tree/web/page.cpp"
printf '#pragma once\n' > "$tree/tools/tool.h"
printf '#pragma once\n' > "$tree/shell/a.h"
printf '#include "a.h"\n#include "b.h"\n' > "$tree/shell/a.cpp"
printf '#pragma once\n' > "$tree/shell/b.h"
printf '#include "b.h"\n#include "c.h"\n' > "$tree/shell/b.cpp"
printf '#pragma once\n' > "$tree/shell/c.h"
printf '#include "c.h"\n#include "a.h"\n' > "$tree/shell/c.cpp"

fail() { echo "FAIL: $*"; echo "--- output:"; cat "$tree/out"; exit 1; }

if "$python" "$check" "$tree" > "$tree/out"; then fail "faults passed"; fi
grep -q 'foundation/base.cpp (foundation) includes web/page.h of a layer above (web)' "$tree/out" \
  || fail "include up the layers not reported"
grep -q 'web/page.cpp (web) includes tools/tool.h of tools/' "$tree/out" || fail "include of tools/ not reported"
grep -q 'circle: shell/a <-> shell/b <-> shell/c' "$tree/out" || fail "circle not reported"

printf '#include "base.h"\n' > "$tree/foundation/base.cpp"
printf '#include "page.h"\n' > "$tree/web/page.cpp"
printf '#include "c.h"\n' > "$tree/shell/c.cpp"
"$python" "$check" "$tree" > "$tree/out" || fail "the mended tree did not pass"
echo "planted faults found; the mended tree passes"
