#!/usr/bin/env bash
# The include check against a small tree of its own: clean, it passes; each
# row of the table adds one include against the arrows, which it must name.
set -uo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_include_graph.sh"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

put() {
  mkdir -p "$(dirname "$tree/$1")"
  printf '%b\n' "$2" > "$tree/$1"
}

put common/strict_json.h '#include <nlohmann/json.hpp>\n#include "common/converter_contract.h"'
put common/converter_contract.h '#include <string_view>'
put src/core/shell.h '#include <string>\n#include "common/strict_json.h"'
put src/platform/window.cpp '#include "platform/window.h"\n#include <gtk/gtk.h>\n#include <glib-unix.h>\n#include "core/shell.h"'
put src/platform/window.h '#include "core/shell.h"'
put src/update/update.cpp '#include "update/update.h"\n#include "platform/window.h"\n#include "core/shell.h"'
put src/update/update.h '#include "common/converter_contract.h"'
put src/update/testing/server.h '#include "update/update.h"'
put src/main/main.cpp '#include "main/jobs.h"\n#include "update/update.h"\n#include "platform/window.h"\n#include "core/shell.h"'
put src/main/jobs.h '#include "common/converter_contract.h"'
put converter/src/request.hpp '#include <nlohmann/json.hpp>'
put converter/src/request.cpp '#include "request.hpp"\n#include "common/strict_json.h"'
put converter/src/word/layout.cpp '#include "word/layout.hpp"\n#include "../request.hpp"'
put converter/src/word/layout.hpp '#include "request.hpp"'
put converter/tests/request_test.cpp '#include "request.hpp"\n#include "support.hpp"\n#include "word/layout.hpp"'
put converter/tests/support.hpp '#include <string>'

failures=0
if ! "$check" "$tree" >/dev/null 2>"$tree/check.out"; then
  echo "a clean tree was refused:" >&2
  cat "$tree/check.out" >&2
  failures=$((failures + 1))
fi

cases=(
  'src/platform/bad.cpp|#include "main/registry.h"'
  'src/platform/bad.h|#include "update/settings.h"'
  'src/update/bad.cpp|#include "main/app_state.h"'
  'src/update/testing/bad.cpp|  #  include "main/app_state.h"  // spaced'
  'src/core/bad.h|#include "platform/process.h"'
  'src/core/bad.cpp|#include "update/messages.h"'
  'src/core/bad.hpp|#include "main/registry.h"'
  'common/bad.h|#include "core/shell.h"'
  'common/bad.cpp|#include "converter/src/request.hpp"'
  'converter/src/bad.cpp|#include "core/command_bridge.h"'
  'converter/src/bad.hpp|#include "../../src/core/shell.h"'
  'converter/src/word/bad.cpp|#include "shell.h"'
  'converter/tests/bad.cpp|#include "common/missing.h"'
  'src/main/bad.cpp|#include <gtk/gtk.h>'
  'src/update/bad.h|#include <curl/curl.h>'
  'src/core/bad.c|#include <glib.h>'
  'converter/src/bad.c|#include <webkit2/webkit2.h>'
)
for row in "${cases[@]}"; do
  file="${row%%|*}"
  put "$file" "${row#*|}"
  if "$check" "$tree" >/dev/null 2>"$tree/check.out"; then
    echo "not refused: $file with ${row#*|}" >&2
    failures=$((failures + 1))
  elif ! grep -q "^$file:1: " "$tree/check.out"; then
    echo "refused without naming $file:" >&2
    cat "$tree/check.out" >&2
    failures=$((failures + 1))
  fi
  rm "$tree/$file"
done
rm -f "$tree/check.out"

if [ "$failures" -gt 0 ]; then
  echo "include check: $failures of $((${#cases[@]} + 1)) cases wrong" >&2
  exit 1
fi
echo "include check: a clean tree passes, ${#cases[@]} bad includes refused"
