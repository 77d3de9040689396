#!/usr/bin/env bash
# check_view_rooms.sh <view dir>: every #include "view/<room>/..." in the
# folder's sources must be an arrow its ROOMS table allows. Names each file
# and line that breaks it; exits 1 then, 2 when there is nothing to check.
set -euo pipefail
root=${1:?usage: check_view_rooms.sh <view dir>}
table="$root/ROOMS"
if [ ! -f "$table" ]; then
  echo "view rooms check: no table at $table" >&2
  exit 2
fi
mapfile -t srcs < <(cd "$root" && find . \( -name '*.hpp' -o -name '*.cpp' \) -type f | sed 's|^\./||' | sort)
if [ "${#srcs[@]}" -eq 0 ]; then
  echo "view rooms check: no sources under $root" >&2
  exit 2
fi
cd "$root"
# A folder the table does not name is a room without arrows.
status=0
for dir in */; do
  dir=${dir%/}
  if ! grep -qE "^[[:space:]]*${dir}[[:space:]]*:" ROOMS; then
    echo "view/$dir/: room $dir is not in view/ROOMS"
    status=1
  fi
done
awk -v table=ROOMS -v pre="$status" '
  BEGIN {
    while ((getline line < table) > 0) {
      sub(/#.*/, "", line)
      if (line !~ /:/) continue
      split(line, half, ":")
      room = half[1]; gsub(/[ \t]/, "", room)
      if (room == "") continue
      known[room] = 1
      n = split(half[2], to, /[ \t]+/)
      for (i = 1; i <= n; i++) if (to[i] != "") allow[room, to[i]] = 1
    }
    close(table)
    bad = 0
  }
  FNR == 1 {
    files++
    here = (FILENAME ~ /\//) ? substr(FILENAME, 1, index(FILENAME, "/") - 1) : ""
  }
  /^[ \t]*#[ \t]*include[ \t]*"view\// {
    path = $0
    sub(/^[^"]*"view\//, "", path)
    sub(/".*/, "", path)
    there = (path ~ /\//) ? substr(path, 1, index(path, "/") - 1) : ""
    if (there == here || there == "") next
    if (here == "") why = "the shared files of view/ include only each other"
    else if (!(there in known)) why = "room " there " is not in view/ROOMS"
    else if ((here, there) in allow || (here, path) in allow) next
    else why = "view/ROOMS has no arrow " here " -> " there
    printf "view/%s:%d: includes view/%s: %s\n", FILENAME, FNR, path, why
    bad = 1
  }
  END {
    if (bad || pre) exit 1
    printf "view rooms check: %d files keep to view/ROOMS\n", files
  }
' "${srcs[@]}" || status=1
exit "$status"
