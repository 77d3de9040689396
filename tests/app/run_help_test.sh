#!/bin/sh
# `scripts/run --help` prints the list before anything is set up or built:
# the built game's own list, and without a build the README's copy, the
# same lines. A copy of the script runs beside stand-ins of setup and build
# that say when they were called.
#   sh tests/app/run_help_test.sh <source dir> <qorvane>
set -eu
src=$1 game=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
mkdir -p "$scratch/scripts"
cp "$src/scripts/run" "$scratch/scripts/run"
cp "$src/README.md" "$scratch/README.md"
for s in setup build; do
  printf 'echo called >> "%s/%s.called"\n' "$scratch" "$s" > "$scratch/scripts/$s"
done
"$game" --help > "$scratch/want.out"

# No build yet: the README's list.
bash "$scratch/scripts/run" --help > "$scratch/readme.out" || fail "--help without a build exited $?"
for s in setup build; do [ ! -e "$scratch/$s.called" ] || fail "--help without a build ran scripts/$s"; done
cmp -s "$scratch/want.out" "$scratch/readme.out" ||
  fail "the README's list differs from qorvane --help: $(diff "$scratch/want.out" "$scratch/readme.out" | head -5)"

# A build there: its own list, -h as well, still nothing set up.
mkdir -p "$scratch/build"
ln -s "$game" "$scratch/build/qorvane"
bash "$scratch/scripts/run" --en -h > "$scratch/built.out" || fail "-h with a build exited $?"
for s in setup build; do [ ! -e "$scratch/$s.called" ] || fail "-h with a build ran scripts/$s"; done
cmp -s "$scratch/want.out" "$scratch/built.out" || fail "-h printed something else than qorvane --help"
echo "ok"
