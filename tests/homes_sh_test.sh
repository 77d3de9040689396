#!/bin/sh
# scripts/homes.sh, which every phase of the test command sources: own_home
# moves the home and every XDG folder into the given folder, drops the
# user's own folder overrides, names the compiler cache the user's (so it
# stays where it was), and keeps the user's settings for the home check; a
# nested script moves again but keeps the first settings.
#   sh tests/homes_sh_test.sh <source tree>
set -u
src=$1
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
mkdir -p "$t/user"
out=$(env -u CCACHE_DIR -u QV_USER_ENV -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_PICTURES_DIR \
  HOME="$t/user" XDG_DATA_HOME="$t/user/data" QORVANE_USER_DIR="$t/user/save" QORVANE_SERVER_DIR="$t/user/server" bash -c '
  set -eu
  source "$1/scripts/homes.sh"
  own_home "$2/run"
  echo "home=$HOME data=$XDG_DATA_HOME config=$XDG_CONFIG_HOME cache=$XDG_CACHE_HOME state=$XDG_STATE_HOME pics=$XDG_PICTURES_DIR"
  echo "over=${QORVANE_USER_DIR-unset},${QORVANE_SERVER_DIR-unset} ccache=${CCACHE_DIR-unset}"
  env "${user_env[@]}" sh -c "echo back=\$HOME,\${XDG_DATA_HOME-unset},\${XDG_CONFIG_HOME-unset},\${QORVANE_USER_DIR-unset}"
  bash -c "source \"$1/scripts/homes.sh\"; own_home \"$2/nested\"; echo nested=\$HOME; env \"\${user_env[@]}\" sh -c \"echo nested_back=\\\$HOME\""
' sh "$src" "$t")
echo "$out"
r="$t/run"
echo "$out" | grep -qxF "home=$r data=$r/.local/share config=$r/.config cache=$r/.cache state=$r/.local/state pics=$r/Pictures" ||
  fail "the folders did not all move"
echo "$out" | grep -qxF "over=unset,unset ccache=$t/user/.cache/ccache" || fail "the overrides stayed or the cache moved"
echo "$out" | grep -qxF "back=$t/user,$t/user/data,unset,$t/user/save" || fail "the user's settings were not kept"
echo "$out" | grep -qxF "nested=$t/nested" || fail "a nested script did not move"
echo "$out" | grep -qxF "nested_back=$t/user" || fail "a nested script lost the user's settings"
echo "ok"
