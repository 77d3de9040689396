#!/bin/sh
# The UI self-check run as a developer starts it, in folders of its own: the
# header, one line per check (69; one fewer when the fighter its card arrow
# reaches is already unlocked), the verdict and the exit code.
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
echo "$out" | grep -a -q '^  ok    PLAY with the Gem Mine opens the arena' || fail "PLAY with the Gem Mine opened no arena view"
want=$((68 + locked))
[ "$checks" = "$want" ] || fail "$checks check lines, wanted $want (locked fighter $locked)"
echo "$out" | grep -a -q '^UI TEST PASSED$' || fail "no UI TEST PASSED"
[ "$code" = 0 ] || fail "exit code $code, wanted 0"
exit 0
