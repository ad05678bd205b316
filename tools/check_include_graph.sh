#!/usr/bin/env bash
# Holds the C++ folders to their one-way arrows, by their #include lines:
#
#   src/main     -> src/update, src/platform, src/core, common
#   src/update   -> src/platform, src/core, common
#   src/platform -> src/core, common
#   src/core     -> common
#   common       -> nothing of the project
#   converter/   -> its own files and common
#
# and keeps GTK, GDK, GLib, GIO, WebKitGTK, libsoup and libcurl headers in
# src/platform alone. Prints every include that breaks a rule and fails, or
# one line saying how many files it read.
#   tools/check_include_graph.sh [ROOT]    (ROOT defaults to this checkout)
set -uo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
broken=0
checked=0

report() {
  echo "$1:$2: $3" >&2
  broken=$((broken + 1))
}

# The folders of src/ that a file of `part` may include from.
allowed_parts() {
  case "$1" in
    core) echo "core" ;;
    platform) echo "platform core" ;;
    update) echo "update platform core" ;;
    main) echo "main update platform core" ;;
    *) echo "" ;;
  esac
}

# Every #include of a file as "line<TAB>kind<TAB>path", kind `"` or `<`.
includes_of() {
  grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$1" |
    sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^">]+)[">].*/\1\t\2\t\3/'
}

window_system_header() {
  [[ "$1" =~ ^(gtk|gdk|glib|gio|webkit2|libsoup|curl)(/|-|\.h$) ]]
}

# A quoted include of the converter names the shared folder or one of its own
# files: beside the including file, or below any folder of converter/ that
# its build may search.
converter_owns() {
  local file="$1" path="$2" resolved
  if [[ "$path" == common/* ]]; then
    [ -f "$root/$path" ]
    return
  fi
  resolved="$(realpath -m "$(dirname "$file")/$path")"
  if [[ "$resolved" == "$root/converter/"* ]] && [ -f "$resolved" ]; then return 0; fi
  [[ "$path" != *..* ]] && [ -n "$(find "$root/converter" -type f -path "*/$path" -print -quit)" ]
}

check_file() {
  local file="$1" relative="${1#"$root"/}" line kind path part allowed prefix ok
  checked=$((checked + 1))
  while IFS=$'\t' read -r line kind path; do
    if [ "$kind" = "<" ]; then
      if window_system_header "$path" && [[ "$relative" != src/platform/* ]]; then
        report "$relative" "$line" "<$path> belongs to src/platform alone"
      fi
      continue
    fi
    case "$relative" in
      src/*)
        part="${relative#src/}"
        part="${part%%/*}"
        allowed="$(allowed_parts "$part")"
        ok=0
        for prefix in $allowed common; do [[ "$path" == "$prefix/"* ]] && ok=1; done
        [ "$ok" -eq 1 ] || report "$relative" "$line" "\"$path\": src/$part includes only from: $allowed common"
        ;;
      common/*)
        [[ "$path" == common/* ]] || report "$relative" "$line" "\"$path\": common includes only from: common"
        ;;
      converter/*)
        converter_owns "$file" "$path" || report "$relative" "$line" "\"$path\": the converter includes only from: its own files, common"
        ;;
    esac
  done < <(includes_of "$file")
}

while IFS= read -r -d '' file; do
  check_file "$file"
done < <(find "$root/src" "$root/common" "$root/converter" -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' \) -print0 2>/dev/null)

if [ "$checked" -eq 0 ]; then
  echo "no C++ files under $root" >&2
  exit 1
fi
if [ "$broken" -gt 0 ]; then
  echo "include graph: $broken include(s) against the arrows" >&2
  exit 1
fi
echo "include graph: $checked files, every arrow one way"
