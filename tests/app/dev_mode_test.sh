#!/bin/sh
# One developer mode run as a player would start it, in a shot folder of its
# own: its exit code, its pictures (exactly these names, each different from
# the one saved before it) and a line it must print.
#   dev_mode_test.sh <qorvane> <shotdir> <code> <names|-> <line|-> [argument ...]
exe=$1 dir=$2 want_code=$3 names=$4 line=$5
shift 5
rm -rf "$dir"
mkdir -p "$dir.user"
out=$("$exe" "$@" --shotdir="$dir" --user-dir="$dir.user" 2>&1)
code=$?
echo "$out" | grep -v '^\(SFX\|UI\|ART\|MAP\|AUDIO\) '
fail() { echo "FAILED: $*"; exit 1; }
[ "$code" = "$want_code" ] || fail "exit code $code, wanted $want_code"
if [ "$names" != "-" ]; then
  got=$(ls "$dir" 2>/dev/null | sort | tr '\n' ' ')
  want=$(echo "$names" | tr ' ' '\n' | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "pictures: $got; wanted: $want"
  # In the order saved, none the same as the one before.
  prev=""
  # The path is the line's first word after "saved" (a size may follow).
  for f in $(echo "$out" | sed -n 's/^saved \([^ ]*\).*/\1/p'); do
    [ -s "$f" ] || fail "$f is empty"
    if [ -n "$prev" ] && cmp -s "$prev" "$f"; then fail "$f is the same picture as $prev"; fi
    prev=$f
  done
fi
if [ "$line" != "-" ]; then
  echo "$out" | grep -q -- "$line" || fail "no line \"$line\""
fi
exit 0
