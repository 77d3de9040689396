#!/bin/sh
# The game from its command line where there is no display, in an empty
# environment: --help lists the arguments and sets nothing up, a few frames
# in Arabic make a 1280x720 picture unlike the English one, and a bad map is
# named in one line while the game goes on; a run only taps end says so at
# once, and a mode says what ends it. Everything goes into one scratch
# folder that is removed at the end.
#   sh tests/app/cli_test.sh <qorvane>
set -eu
game=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAIL: $*"
  exit 1
}
# run <name> <args...>: the game with nothing but a home of its own.
run() {
  name=$1
  shift
  mkdir -p "$scratch/$name"
  env -i HOME="$scratch/$name" TMPDIR="$scratch" PATH=/usr/bin:/bin "$game" "$@" > "$scratch/$name.out" 2>&1
}
# The width and height of a PNG, from its IHDR record.
png_size() {
  [ "$(od -An -tx1 -N8 "$1" | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not a PNG"; return; }
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

# --help: the list, exit 0, no folder made, no window.
run help --help || fail "--help exited $?"
head -1 "$scratch/help.out" | grep -q '^usage: qorvane' || fail "--help printed no usage line"
for a in --help --en --ar --match --autoplay '--map=<layout>' '--frames=<n>' '--shot=<png>'; do
  grep -q -- "^  $a " "$scratch/help.out" || fail "--help does not list $a"
done
[ -z "$(ls -A "$scratch/help")" ] || fail "--help set something up: $(ls -A "$scratch/help")"
run h -h || fail "-h exited $?"
cmp -s "$scratch/help.out" "$scratch/h.out" || fail "-h printed something else than --help"

# A few frames in each language: the run asked for, not the attract run.
# The English picture goes into a folder not made yet: the run makes it.
for lang in ar en; do
  pic="$scratch/$lang.png"
  [ "$lang" = en ] && pic="$scratch/new/folder/en.png"
  run "$lang" --frames=5 --shot="$pic" --$lang || fail "--$lang exited $?: $(cat "$scratch/$lang.out")"
  grep -q "^APP language $lang\$" "$scratch/$lang.out" || fail "--$lang: no language line: $(cat "$scratch/$lang.out")"
  grep -q "attract" "$scratch/$lang.out" && fail "--$lang played the attract run"
  [ -f "$pic" ] || fail "--$lang saved no picture: $(cat "$scratch/$lang.out")"
  size=$(png_size "$pic")
  [ "$size" = 1280x720 ] || fail "--$lang picture is $size"
done
cmp -s "$scratch/ar.png" "$scratch/new/folder/en.png" && fail "the Arabic picture is the English one"

# A map the game doesn't have: one line names it, the maps it has and the
# one played; the run goes on to its picture.
run map --map=nosuchmap --frames=5 --shot="$scratch/map.png" || fail "--map=nosuchmap exited $?"
[ "$(grep -c nosuchmap "$scratch/map.out")" = 1 ] || fail "not one line about the map: $(cat "$scratch/map.out")"
grep nosuchmap "$scratch/map.out" | grep -q 'playing "oasis"; maps: oasis, ' || fail "the line names no maps"
[ -f "$scratch/map.png" ] || fail "--map=nosuchmap saved no picture"
# Runs only taps end say so at once instead of waiting for ever; any other
# run's first line says what ends it.
for taps in --tutorial --cutscene --arena; do
  name=taps${taps#--}
  timeout 120 env -i HOME="$scratch" TMPDIR="$scratch" PATH=/usr/bin:/bin "$game" "$taps" --user-dir="$scratch/$name" \
    > "$scratch/$name.out" 2>&1 && fail "$taps without --frames exited 0"
  grep -q "waits for the player's taps, which nobody gives offscreen; --frames=<n>" "$scratch/$name.out" ||
    fail "$taps without --frames: $(tail -3 "$scratch/$name.out")"
done
run mini --minishot=nosuch || true
# A minigame there is not gets no round promised, only its refusal.
grep -q "^MINIGAME nosuch: no such minigame" "$scratch/mini.out" || fail "--minishot=nosuch: $(head -5 "$scratch/mini.out")"
if grep -q "until" "$scratch/mini.out"; then fail "--minishot=nosuch promised: $(grep until "$scratch/mini.out")"; fi
echo "ok"
