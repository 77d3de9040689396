# Sourced by the scripts whose long builds write to a log: `quiet_build <log>
# <command...>` runs the command with its output appended to the log and,
# while it runs, prints a phase line every 30 s with the build's step count
# (ninja's "[done/total]"), so a cold build is never minutes of silence. The
# caller defines `phase`. Answers the command's exit status.
quiet_build() {
  local log="$1" pid rc=0 next
  shift
  "$@" >>"$log" 2>&1 &
  pid=$!
  next=$(( SECONDS + 30 ))
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if [ "$SECONDS" -ge "$next" ]; then
      next=$(( SECONDS + 30 ))
      phase "building: step $(tail -c 65536 "$log" | grep -o '^\[[0-9]*/[0-9]*\]' | tail -n 1 | tr -d '[]' || true)"
    fi
  done
  wait "$pid" || rc=$?
  return "$rc"
}
