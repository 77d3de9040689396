#!/bin/sh
# scripts/home-check watches the folders the programs use, by their own rule
# (core/folders.inc): a change behind a linked save folder is named, and so
# is one in the folder where the servers make their keys (~/.config/talvek,
# whatever XDG_CONFIG_HOME says), and in the save's and the servers' folders
# named by their overrides. An untouched home passes.
#   sh tests/home_check_test.sh <source tree>
set -u
check="$1/scripts/home-check"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
mkdir -p "$t/home/.local/share" "$t/elsewhere" "$t/linked/save"
echo '{}' > "$t/linked/save/profile.json"
ln -s "$t/linked/save" "$t/home/.local/share/qorvane"
# run <command...>: home-check in the made-up home, XDG_CONFIG_HOME elsewhere.
run() {
  env -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_PICTURES_DIR -u QORVANE_USER_DIR -u QORVANE_SERVER_DIR \
    HOME="$t/home" XDG_CONFIG_HOME="$t/elsewhere" "$@"
}
# changed <what> <file> [VAR=value ...]: a list, a change made by `change`,
# then a check that must fail and name the file.
changed() {
  what=$1 file=$2
  shift 2
  run env "$@" bash "$check" list "$t/before" || fail "$what: the list failed"
  run env "$@" bash "$check" same "$t/before" > "$t/out" 2>&1 || fail "$what: an untouched home failed: $(cat "$t/out")"
  change
  run env "$@" bash "$check" same "$t/before" > "$t/out" 2>&1 && fail "$what: the change passed"
  grep -qxF "  $file" "$t/out" || fail "$what: $file not named: $(cat "$t/out")"
}
later() { touch -m -d '@4000000000' "$1"; }

change() { echo '{"v":3}' > "$t/linked/save/profile.json"; later "$t/linked/save/profile.json"; }
changed "behind the linked save folder" "$t/home/.local/share/qorvane/profile.json"

change() { mkdir -p "$t/home/.config/talvek"; echo 'HTTP_KEY=x' > "$t/home/.config/talvek/nakama.env"; }
changed "the servers' keys folder" "$t/home/.config/talvek"

mkdir -p "$t/own/save" "$t/own/server"
change() { echo '{}' > "$t/own/save/profile.json"; }
changed "the save's override" "$t/own/save/profile.json" QORVANE_USER_DIR="$t/own/save"
change() { mkdir -p "$t/own/server/logs"; }
changed "the servers' override" "$t/own/server/logs" QORVANE_SERVER_DIR="$t/own/server"
# The override's folder is watched, and so is the one it stands in for.
change() { echo '{}' > "$t/linked/save/other.json"; }
changed "the save folder under an override" "$t/home/.local/share/qorvane/other.json" QORVANE_USER_DIR="$t/own/save"
echo "home-check names each change"
