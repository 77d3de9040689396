#!/bin/sh
# Every mode that reads a save starts from the same device settings, by one
# rule: the language of --en or --ar, else the save's, else the locale's
# (none here: English); the drawing quality the save's. Each run has no
# LANG, a user folder of its own and 30 frames; its "ended" line says what
# it drew with. A mode that keeps no progress leaves the save as it was.
#   sh tests/app/settings_modes_test.sh <qorvane>
set -eu
game=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
# The save of a player who picked Arabic and the lowest quality.
low='{"v":3,"settings":{"lang":"ar","quality":0}}'
n=0
# run <save|-> <wanted "ended" line> <argument ...>
run() {
  save=$1 want=$2
  shift 2
  n=$((n + 1))
  dir="$scratch/$n"
  mkdir -p "$dir/user"
  [ "$save" = - ] || printf '%s' "$save" > "$dir/user/profile.json"
  env -u LANG -u LC_ALL -u LC_MESSAGES -u LANGUAGE SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$game" --user-dir="$dir/user" --frames=30 "$@" > "$dir/out" 2>&1 || fail "$* exited $?: $(tail -5 "$dir/out")"
  got=$(sed -n 's/^APP ended: //p' "$dir/out")
  [ "$got" = "$want" ] || fail "$* with save $save: \"$got\", wanted \"$want\""
  start=$(sed -n 's/^APP language //p' "$dir/out")
  [ "language $start" = "${want%%,*}" ] || fail "$* started in \"$start\", ended in \"${want%%,*}\""
}
top="language en, 3d scale 1.00, msaa 4"
lowest="language ar, 3d scale 0.62, msaa 0"
# The normal start and the runs asked for keep progress; --autoplay, --shots
# and --perf keep none, yet read the settings.
for mode in "" --tutorial --match --arena "--arena --autoplay" --autoplay --shots --perf; do
  # shellcheck disable=SC2086
  run - "$top" $mode
  # shellcheck disable=SC2086
  run "$low" "$lowest" $mode
done
# A flag says otherwise: the language given wins over the save's.
run "$low" "language en, 3d scale 0.62, msaa 0" --autoplay --en
# A mode that keeps no progress never writes the save.
[ "$(cat "$scratch/$n/user/profile.json")" = "$low" ] || fail "--autoplay changed the save"
echo "ok"
