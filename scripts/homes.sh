# Sourced by the test scripts: `own_home <dir>` runs the rest of the script
# with a home and XDG folders of its own in <dir> (made if missing), and none
# of the user's own folders by their overrides, so nothing it starts can
# reach the user's home. The compiler cache stays where it is: CCACHE_DIR is
# named from the user's own settings before the home moves. The first call
# keeps the user's settings in `user_env` (`env "${user_env[@]}" cmd` runs a
# command with them again, as scripts/home-check must); a nested script,
# already in a home of its own, moves on to its own folder.
home_vars=(HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_PICTURES_DIR
           QORVANE_USER_DIR QORVANE_SERVER_DIR)
own_home() {
  local dir v
  mkdir -p "$1"
  dir=$(cd "$1" && pwd)
  if [ -z "${QV_USER_ENV:-}" ]; then
    # env takes its -u options before any setting.
    local unset_vars=() set_vars=()
    for v in "${home_vars[@]}"; do
      if [ -n "${!v+set}" ]; then set_vars+=("$v=${!v}"); else unset_vars+=(-u "$v"); fi
    done
    user_env=("${unset_vars[@]}" "${set_vars[@]}")
    # Handed to nested scripts, which move the home again but keep this.
    QV_USER_ENV=$(printf '%q ' "${user_env[@]}")
    export QV_USER_ENV
  else
    eval "user_env=($QV_USER_ENV)"
  fi
  # ccache's own answer, or (before the setup installs it) its default.
  if [ -z "${CCACHE_DIR:-}" ]; then
    if command -v ccache >/dev/null; then CCACHE_DIR=$(ccache -k cache_dir)
    elif [ -d "$HOME/.ccache" ]; then CCACHE_DIR=$HOME/.ccache
    else CCACHE_DIR=${XDG_CACHE_HOME:-$HOME/.cache}/ccache; fi
    export CCACHE_DIR
  fi
  # With the folder named, ccache reads its settings there: the user's own
  # settings file, when there is one, stays theirs.
  local conf=${XDG_CONFIG_HOME:-$HOME/.config}/ccache/ccache.conf
  if [ -z "${CCACHE_CONFIGPATH:-}" ] && [ -f "$conf" ]; then
    export CCACHE_CONFIGPATH=$conf
  fi
  export HOME="$dir" XDG_DATA_HOME="$dir/.local/share" XDG_CONFIG_HOME="$dir/.config" \
    XDG_CACHE_HOME="$dir/.cache" XDG_STATE_HOME="$dir/.local/state" XDG_PICTURES_DIR="$dir/Pictures"
  unset QORVANE_USER_DIR QORVANE_SERVER_DIR
}
