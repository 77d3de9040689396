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
# Every other mode of the developer table speaks the save's language too, and
# says so first and last; the lobby shots' sample player and a minigame's
# shots draw at the save's quality as well.
run "$low" "$lowest" --lobbyshot
run "$low" "$lowest" --minishot=rami
run "$low" "$lowest" --showcase
# run_lang <save> <language> <argument ...>: only the language of both lines.
run_lang() {
  save=$1 lang=$2
  shift 2
  n=$((n + 1))
  dir="$scratch/$n"
  mkdir -p "$dir/user"
  printf '%s' "$save" > "$dir/user/profile.json"
  env -u LANG -u LC_ALL -u LC_MESSAGES -u LANGUAGE SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    "$game" --user-dir="$dir/user" --shotdir="$dir/shots" --frames=30 "$@" > "$dir/out" 2>&1 || true  # their own tests judge the exit
  got=$(sed -n 's/^APP ended: language \([a-z]*\),.*/\1/p' "$dir/out")
  start=$(sed -n 's/^APP language //p' "$dir/out")
  [ "$got" = "$lang" ] && [ "$start" = "$lang" ] || fail "$* with save $save: started in \"$start\", ended in \"$got\""
}
for mode in --uitest --arenashot=a.png --sharecard=c.png --hudshot --introshot --pickshot --clip --uxclip \
  --tutorialtest --trainingtest --trailtest --titleshot --netshot --miniclip=rami --cutsceneshot --cutscenetest \
  --cutsceneclip --cutscene --minishot=nobody; do
  run_lang "$low" ar "$mode"
done
# The attract run plays in a folder of its own, in the player's language and
# at their quality, and leaves their save as it was.
n=$((n + 1))
dir="$scratch/$n"
mkdir -p "$dir/user"
printf '%s' "$low" > "$dir/user/profile.json"
env -u LANG -u LC_ALL -u LC_MESSAGES -u LANGUAGE TMPDIR="$dir" SDL_AUDIODRIVER=dummy \
  "$game" --attract --user-dir="$dir/user" > "$dir/out" 2>&1 || fail "--attract exited $?: $(tail -5 "$dir/out")"
[ "$(sed -n 's/^APP language //p' "$dir/out")" = ar ] || fail "--attract started in \"$(sed -n 's/^APP language //p' "$dir/out")\""
got=$(sed -n 's/^APP ended: //p' "$dir/out")
[ "$got" = "$lowest" ] || fail "--attract with save $low ended \"$got\", wanted \"$lowest\""
[ "$(cat "$dir/user/profile.json")" = "$low" ] || fail "--attract changed the player's save"
# With no display --arena --autoplay plays (its own bot picks the hero)
# rather than asking for a pick.
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u LANG SDL_AUDIODRIVER=dummy "$game" "$@"; }
first=$(nodisplay --user-dir="$scratch/nd2" --arena --autoplay 2>&1 | head -1)
case "$first" in
  *"playing offscreen"*"until its battle ends") ;;
  *) fail "--arena --autoplay with no display: \"$first\"" ;;
esac
# A flag says otherwise: the language given wins over the save's.
run "$low" "language en, 3d scale 0.62, msaa 0" --autoplay --en
# A mode that keeps no progress never writes the save.
[ "$(cat "$scratch/$n/user/profile.json")" = "$low" ] || fail "--autoplay changed the save"
echo "ok"
