#!/usr/bin/env bash
# Idle cost of the real program in a terminal (tmux): CPU share and wake-ups (context
# switches of all its threads, from /proc) over a stretch of seconds at the main menu,
# the phone book, the host main menu of the simulated host DEMO and the terminal window
# with the host silent. Anchors on a silent pty: picocom and minicom when installed, and
# a loop that sleeps one clock tick at a time (the floor for "one wake-up a tick").
#
#   bench/program_idle.sh [build folder] [seconds]     (defaults: build, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build}" && pwd)
secs=${2:-10}
work=$(mktemp -d)
sock=vantrel-idle-$$
trap 'tmux -L $sock kill-server 2>/dev/null || true; kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# Nanoseconds run and context switches, summed over the threads of a process; with
# SKIP set, not those of the thread of that name (the simulated host's, in process).
snapshot() {
  local ns=0 sw=0 t a v
  for t in /proc/"$1"/task/*; do
    [ -n "${SKIP:-}" ] && [ "$(cat "$t/comm" 2>/dev/null)" = "$SKIP" ] && continue
    read -r a _ <"$t/schedstat" || continue
    v=$(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status")
    ns=$((ns + a))
    sw=$((sw + v))
  done
  echo "$ns $sw"
}

# sample NAME PID: one result row.
sample() {
  local n0 s0 n1 s1
  read -r n0 s0 < <(snapshot "$2")
  sleep "$secs"
  read -r n1 s1 < <(snapshot "$2")
  awk -v name="$1" -v n=$((n1 - n0)) -v s=$((s1 - s0)) -v t="$secs" 'BEGIN {
    printf "%-34s %8.3f %% of a core  %6d wake-ups in %d s (%5.1f a second)\n",
           name, n / 1e9 / t * 100, s, t, s / t }'
}

screen() { tmux -L "$sock" capture-pane -p -t bench; }
wait_for() {
  for _ in $(seq 1 300); do
    screen | grep -q -- "$1" && return 0
    sleep 0.1
  done
  echo "never saw \"$1\"" >&2
  screen >&2
  return 1
}
start() {  # start COMMAND...: in a fresh tmux window of 100 x 30
  tmux -L "$sock" kill-server 2>/dev/null || true
  while tmux -L "$sock" has-session 2>/dev/null; do sleep 0.1; done
  tmux -L "$sock" new-session -d -s bench -x 100 -y 30 "$@"
  sleep 0.3
}
pane_pid() { tmux -L "$sock" list-panes -t bench -F '#{pane_pid}'; }
keys() { tmux -L "$sock" send-keys -t bench "$@"; }
settle() { sleep 2; }

demo_folder() {
  rm -rf "$work/demo"
  "$build/vantrel-make-demo" "$work/demo" >/dev/null
}
program() {  # program [ARG]: the program in the demo folder
  demo_folder
  start "cd $work/demo && env -u VANTREL_DEVICE TERM=xterm $build/vantrel $*"
}

only=${ONLY:-program anchors}
echo "idle over $secs s, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

if [[ $only == *program* ]]; then
program
wait_for "~Ok\|► Ok ◄"
keys Enter
wait_for "Main Menu"
settle
sample "vantrel: main menu" "$(pane_pid)"
keys Enter
wait_for "Phone Book"
settle
sample "vantrel: phone book" "$(pane_pid)"

program /DIAL:DEMO
wait_for "Press LOGIN"
keys Enter
wait_for "System News"
keys Escape
wait_for "System Information"
settle
sample "vantrel: host main menu (DEMO)" "$(pane_pid)"
SKIP=host sample "  the same without the host's thread" "$(pane_pid)"
keys M-o
sleep 0.5
keys t
wait_for "Terminal Mode"
wait_for "Command?"
settle
sample "vantrel: terminal, host silent" "$(pane_pid)"
SKIP=host sample "  the same without the host's thread" "$(pane_pid)"
fi
[[ $only == *anchors* ]] || exit 0

# A silent pty: its far end is held open and never writes.
cat >"$work/silent.py" <<'EOF'
import os, pty, sys, time
master, slave = pty.openpty()
os.symlink(os.ttyname(slave), sys.argv[1])
time.sleep(10**6)
EOF
python3 "$work/silent.py" "$work/tty" &
for _ in $(seq 1 50); do [ -e "$work/tty" ] && break; sleep 0.1; done

if command -v picocom >/dev/null; then
  start "picocom -q $work/tty"
  settle
  sample "picocom, silent pty" "$(pane_pid)"
else
  echo "picocom: not installed"
fi
if command -v minicom >/dev/null; then
  start "env HOME=$work TERM=xterm minicom -o -D $work/tty"
  settle
  sample "minicom, silent pty" "$(pane_pid)"
else
  echo "minicom: not installed"
fi

# The floor: a process that wakes once a clock tick and does nothing else.
cat >"$work/ticker.c" <<'EOF'
#include <poll.h>
int main(void) { for (;;) poll(0, 0, 55); }
EOF
if cc -O2 -o "$work/ticker" "$work/ticker.c" 2>/dev/null; then
  "$work/ticker" &
  ticker=$!
  sleep 0.5
  sample "a loop waking once a tick" "$ticker"
  kill "$ticker"
fi
