#!/usr/bin/env bash
# One line per step: a step's own output (compiler, apt, dpkg, debhelper) goes to its log, and
# only when the step fails are the log's last 40 lines shown. V=1 shows everything as it comes
# (and still keeps the log).
#   scripts/step.sh LOG TITLE COMMAND...     or, sourced:   step LOG TITLE COMMAND...
# The log is started afresh by each step that names it.

step() {
  local log=$1 title=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  echo "$title"
  local status=0
  if [ "${V:-0}" = 1 ]; then
    # The command's status, not tee's, through a file beside the log.
    { "$@" 2>&1 && echo 0 >"$log.status" || echo $? >"$log.status"; } | tee "$log"
    status=$(cat "$log.status")
    rm -f "$log.status"
  else
    "$@" >"$log" 2>&1 </dev/null || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    {
      echo "$title: failed (exit $status); the last 40 lines of $log:"
      tail -n 40 "$log"
    } >&2
    return "$status"
  fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  if [ $# -lt 3 ]; then
    echo "usage: scripts/step.sh LOG TITLE COMMAND..." >&2
    exit 2
  fi
  step "$@"
fi
