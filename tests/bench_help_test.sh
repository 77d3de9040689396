#!/bin/sh
# `scripts/bench --help` lists the bench's flags before anything is set up
# or built: the built bench's own list (from build-release/, else build/),
# and without one a line that says where it builds. A copy of the script
# runs with stand-ins of cmake and ninja that say when they were called.
#   sh tests/bench_help_test.sh <source dir> <qorvane-bench>
set -eu
src=$1 bench=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
mkdir -p "$scratch/scripts" "$scratch/bin"
cp "$src/scripts/bench" "$scratch/scripts/bench"
for s in cmake ninja; do
  printf '#!/bin/sh\necho called >> "%s/%s.called"\n' "$scratch" "$s" > "$scratch/bin/$s"
  chmod +x "$scratch/bin/$s"
done
printf 'echo called >> "%s/setup.called"\n' "$scratch" > "$scratch/scripts/setup"
called() { for s in cmake ninja setup; do [ ! -e "$scratch/$s.called" ] || fail "$1 ran $s"; done; }
"$bench" --help > "$scratch/want.out"

PATH="$scratch/bin:$PATH" bash "$scratch/scripts/bench" --help > "$scratch/none.out" || fail "--help without a build exited $?"
called "--help without a build"
grep -q 'build-release/' "$scratch/none.out" || fail "--help without a build names no tree: $(cat "$scratch/none.out")"

mkdir -p "$scratch/build"
ln -s "$bench" "$scratch/build/qorvane-bench"
PATH="$scratch/bin:$PATH" bash "$scratch/scripts/bench" --seed=3 -h > "$scratch/built.out" || fail "-h with a build exited $?"
called "-h with a build"
cmp -s "$scratch/want.out" "$scratch/built.out" || fail "-h printed something else than qorvane-bench --help"
echo "ok"
