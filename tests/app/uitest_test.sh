#!/bin/sh
# The UI self-check run as a developer starts it, in folders of its own: the
# header, one line per check (69; one fewer when the fighter its card arrow
# reaches is already unlocked; three fewer when PLAY opened no arena view),
# the verdict and the exit code.
#   uitest_test.sh <qorvane> <dir> [argument ...]
exe=$1 dir=$2
shift 2
rm -rf "$dir" "$dir.user"
mkdir -p "$dir.user"
out=$("$exe" --uitest "$@" --shotdir="$dir" --user-dir="$dir.user" 2>&1)
code=$?
echo "$out" | grep -a -v '^\(SFX\|ART\|MAP\|AUDIO\|CHANT\) '
fail() { echo "FAILED: $*"; exit 1; }
checks=$(echo "$out" | grep -a -c '^  \(ok  \|FAIL\)  ')
echo "$out" | grep -a -q '^UI test at window [0-9]*x[0-9]*, canvas [0-9]*x[0-9]*$' || fail "no header line"
locked=0
echo "$out" | grep -a -q "^  \(ok  \|FAIL\)  a locked fighter's Unlock now asks first" && locked=1
arena=0
echo "$out" | grep -a -q '^  ok    PLAY with the Gem Mine opens the arena' && arena=1
want=$((65 + locked + 3 * arena))
[ "$checks" = "$want" ] || fail "$checks check lines, wanted $want (locked fighter $locked, arena view $arena)"
if [ "$arena" = 1 ]; then
  echo "$out" | grep -a -q '^UI TEST PASSED$' || fail "no UI TEST PASSED"
  [ "$code" = 0 ] || fail "exit code $code, wanted 0"
  exit 0
fi
# Without an arena screen to open, only what needs one may fail: the arena
# kinds stay shut in the picker, so the battles they choose stay the squad's.
failed=$(echo "$out" | grep -a -c '^  FAIL  ')
echo "$out" | grep -a -q "^UI TEST FAILED: $failed$" || fail "no UI TEST FAILED: $failed"
[ "$code" = 1 ] || fail "exit code $code, wanted 1"
echo "$out" | grep -a '^  FAIL  ' | grep -a -v \
  -e '^  FAIL  picking the Gem Mine card' \
  -e '^  FAIL  PLAY with the Gem Mine' \
  -e '^  FAIL  a test run plays the arena battle' \
  -e '^  FAIL  back in the lobby the Gem Mine' \
  -e "^  FAIL  the Last Knight's duo switch" \
  -e '^  FAIL  PLAY with the Last Knight in pairs' \
  -e '^  FAIL  a party of three opens its page' \
  -e "^  FAIL  a party member's chip shows" \
  -e "^  FAIL  a new player's first match from PLAY" >"$dir.other" && fail "failed without the arena's part: $(cat "$dir.other")"
exit 0
