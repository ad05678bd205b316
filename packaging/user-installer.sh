#!/bin/sh
# Vexa PDF Reader (VexaPDF阅读器) @VERSION@: installs the reader for this user
# alone, without root, or replaces the one installed there before:
#
#   ~/.local/lib/vexa-pdf-reader       the reader, with the converter beside it
#   ~/.local/bin/vexa-pdf-reader       the command (a shortcut)
#   $XDG_DATA_HOME/applications, icons, metainfo, doc, man
#                                      the menu entry that opens PDF files, and
#                                      the reader's icon, metainfo and documents
#
# Arguments, as the reader's updater passes them (all may be left out):
#   /P        quiet: nothing is printed but a failure
#   /UPDATE   an update: the reader that started this is ending; wait for it
#   /NS       no new shortcuts: the command is refreshed where it exists, never
#             added
#   /R        start the reader when done
#
# The program itself follows this script as a compressed archive, and is
# checked against the digest below before anything is touched.
set -eu

version='@VERSION@'
payload_sha256='@PAYLOAD_SHA256@'
payload_line=@PAYLOAD_LINE@

quiet=0
update=0
new_shortcuts=1
restart=0

say() {
  [ "$quiet" -eq 1 ] || printf '%s\n' "$*"
}

fail() {
  printf 'Vexa PDF Reader %s was not installed: %s\n' "$version" "$*" >&2
  exit 1
}

for argument in "$@"; do
  case "$argument" in
    /P | /p) quiet=1 ;;
    /UPDATE | /update) update=1 ;;
    /NS | /ns) new_shortcuts=0 ;;
    /R | /r) restart=1 ;;
    *) fail "unknown argument '$argument' (known: /P /UPDATE /NS /R)" ;;
  esac
done

[ -n "${HOME:-}" ] && [ "${HOME#/}" != "$HOME" ] || fail "HOME does not name a folder"
# Relative values are to be ignored, as the XDG base directory rules say.
case "${XDG_DATA_HOME:-}" in
  /*) data_home=$XDG_DATA_HOME ;;
  *) data_home=$HOME/.local/share ;;
esac
program_parent=$HOME/.local/lib
program_home=$program_parent/vexa-pdf-reader
program=$program_home/vexa-pdf-reader
command_link=$HOME/.local/bin/vexa-pdf-reader

case "${TMPDIR:-}" in
  /*) temp=$TMPDIR ;;
  *) temp=/tmp ;;
esac
work=$(mktemp -d "$temp/vexa-install.XXXXXX") || fail "no temporary folder in $temp"
staged=''
trap 'rm -rf "$work"; [ -z "$staged" ] || rm -rf "$staged"' EXIT
trap 'exit 1' HUP INT TERM

say "Installing Vexa PDF Reader $version for $(id -un)..."

# The archive is copied out first and checked there, so that what is unpacked
# is exactly what was checked.
tail -n "+$payload_line" "$0" >"$work/payload.tar.gz" || fail "cannot read $0"
actual=$(sha256sum "$work/payload.tar.gz" | cut -d ' ' -f 1)
[ "$actual" = "$payload_sha256" ] || fail "this installer is damaged (its contents do not match their checksum); download it again"

mkdir -p "$program_parent" || fail "cannot create $program_parent"
staged=$(mktemp -d "$program_parent/.vexa-pdf-reader.new.XXXXXX") || fail "cannot write to $program_parent"
tar -xzf "$work/payload.tar.gz" -C "$staged" --no-same-owner || fail "cannot unpack into $program_parent"
chmod 755 "$staged"

# The archive holds no libraries that Debian provides; without them the new
# reader could not start, and the old one must then stay as it is.
missing=$(ldd "$staged/lib/vexa-pdf-reader/vexa-pdf-reader" "$staged/lib/vexa-pdf-reader/converter/vexa-converter" 2>&1 |
  sed -n 's/^[[:space:]]*\([^[:space:]]*\) => not found$/\1/p' | sort -u | tr '\n' ' ')
[ -z "$missing" ] || fail "these system libraries are missing: $missing(install the vexa-pdf-reader package's dependencies)"

# A running reader holds its single-instance lock (in the folder it chooses
# the same way) until it has ended.
case "${XDG_RUNTIME_DIR:-}" in
  /*) instance_folder=$XDG_RUNTIME_DIR ;;
  *) instance_folder=$temp/com.vexa.pdfreader-$(id -u) ;;
esac
lock=$instance_folder/com.vexa.pdfreader-sim.lock
reader_running() {
  [ -e "$lock" ] && ! flock -n "$lock" true
}

# A reader started while the one that started this is still ending would
# hand itself over to it.
if [ "$update" -eq 1 ] && reader_running; then
  say "Waiting for the reader to close..."
  flock -w 60 "$lock" true || say "The reader is still running; it keeps its version until it is started again."
fi

# The new folder takes the old one's place in one rename. A reader still
# running from the old folder keeps it (under its new name, which the reader
# follows) and with it its converter, until a later install finds no reader
# running.
previous=''
if [ -e "$program_home" ] || [ -L "$program_home" ]; then
  previous=$program_parent/.vexa-pdf-reader.old.$$
  mv "$program_home" "$previous" || fail "cannot replace $program_home"
fi
if ! mv "$staged/lib/vexa-pdf-reader" "$program_home"; then
  [ -z "$previous" ] || mv "$previous" "$program_home"
  fail "cannot write $program_home"
fi
if ! reader_running; then
  rm -rf "$program_parent"/.vexa-pdf-reader.old.*
fi

# Shared files: a new file beside each, then renamed over the old one.
put() { # source, folder, name
  mkdir -p "$2" && cp "$1" "$2/.$3.new" && chmod 644 "$2/.$3.new" && mv "$2/.$3.new" "$2/$3" || fail "cannot write $2/$3"
}
for icon in "$staged"/share/icons/hicolor/*/apps/vexa-pdf-reader.*; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  put "$icon" "$data_home/icons/hicolor/$size/apps" "$(basename "$icon")"
done
put "$staged/share/metainfo/com.vexa.pdfreader.metainfo.xml" "$data_home/metainfo" com.vexa.pdfreader.metainfo.xml
put "$staged/share/doc/vexa-pdf-reader/copyright" "$data_home/doc/vexa-pdf-reader" copyright
put "$staged/share/doc/vexa-pdf-reader/changelog.gz" "$data_home/doc/vexa-pdf-reader" changelog.gz
put "$staged/share/man/man1/vexa-pdf-reader.1.gz" "$data_home/man/man1" vexa-pdf-reader.1.gz

# The menu entry starts this reader by its full path, which need not be on
# the search path. As an argument of Exec the path is quoted, with \ " ` $
# escaped and every backslash then doubled for the entry's own string rules;
# "%" is written "%%".
exec_path=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
try_path=$(printf '%s' "$program" | sed -e 's/\\/\\\\/g')
EXEC_LINE="Exec=\"$exec_path\" %F" TRY_LINE="TryExec=$try_path" awk '
  /^Exec=/ { print ENVIRON["EXEC_LINE"]; next }
  /^TryExec=/ { print ENVIRON["TRY_LINE"]; next }
  { print }' "$staged/share/applications/vexa-pdf-reader.desktop" >"$work/vexa-pdf-reader.desktop"
put "$work/vexa-pdf-reader.desktop" "$data_home/applications" vexa-pdf-reader.desktop
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$data_home/applications" || true
fi

if [ -L "$command_link" ] || { [ "$new_shortcuts" -eq 1 ] && [ ! -e "$command_link" ]; }; then
  mkdir -p "$(dirname "$command_link")" && ln -sfn "$program" "$command_link" || fail "cannot write $command_link"
elif [ -e "$command_link" ]; then
  say "$command_link is not this installer's; it was left as it is."
fi

say "Vexa PDF Reader $version is installed in $program_home."
if [ "$restart" -eq 1 ]; then
  setsid -f "$program" </dev/null >/dev/null 2>&1 || fail "installed, but the reader could not be started"
fi
exit 0
