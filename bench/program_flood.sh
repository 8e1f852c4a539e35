#!/usr/bin/env bash
# A whole-program flood: the program in a terminal (tmux, 100 x 30) dials a loopback host
# through the virtual modem; that host answers nothing the login understands, so the
# program ends in its terminal window, and then sends a fixed ANSI stream (32 MiB by
# default) ending in a marker. Measured: bytes a second shown (until the marker is on the
# screen) and CPU seconds per MB of the program and of the terminal (the tmux server),
# next to socat writing the same stream into the same kind of terminal.
#
#   bench/program_flood.sh [build folder] [MiB]     (defaults: build, 32)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
mib=${2:-32}
work=$(mktemp -d)
sock=vantrel-flood-$$
trap 'tmux -L $sock kill-server 2>/dev/null || true; kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# The host: listens on a free loopback port (written to $work/port) and, for each call,
# in a process of its own waits until $work/go exists, then sends the stream and keeps the call open.
cat >"$work/host.py" <<'EOF'
import os, socket, sys, time
work, size = sys.argv[1], int(sys.argv[2]) << 20
colours = ["\x1b[0;1;33m", "\x1b[36;44m", "\x1b[0m", "\x1b[1;31;40m"]
parts, n, i = [], 0, 0
while n < size:
    s = ""
    if i % 50 == 0: s += "\x1b[2J"
    if i % 7 == 0: s += "\x1b[%d;%dH" % (1 + i % 25, 1 + i % 60)
    s += colours[i % 4] + "Line %d: the quick brown fox jumps over the lazy dog.\r\n" % i
    parts.append(s); n += len(s); i += 1
stream = ("".join(parts)[:size] + "\x1b[0m\x1b[2J\x1b[HEND OF FLOOD\r\n").encode()
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0)); srv.listen(4)
open(work + "/port.tmp", "w").write(str(srv.getsockname()[1])); os.rename(work + "/port.tmp", work + "/port")
while True:
    c, _ = srv.accept()
    if os.fork() != 0:
        c.close()
        continue
    c.setblocking(False)
    while not os.path.exists(work + "/go"):
        try: c.recv(4096)  # what the caller sends is dropped
        except BlockingIOError: pass
        time.sleep(0.05)
    c.setblocking(True)
    c.sendall(stream)
    while c.recv(4096):  # until the caller hangs up
        pass
    os._exit(0)
EOF
python3 "$work/host.py" "$work" "$mib" &
for _ in $(seq 1 100); do [ -e "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

snapshot() {  # nanoseconds run by all threads of a process
  local ns=0 t a
  for t in /proc/"$1"/task/*; do
    read -r a _ <"$t/schedstat" || continue
    ns=$((ns + a))
  done
  echo "$ns"
}
screen() { tmux -L "$sock" capture-pane -p -t bench; }
wait_for() {  # wait_for TEXT [tenths of a second]
  for _ in $(seq 1 "${2:-600}"); do
    screen | grep -q -- "$1" && return 0
    sleep 0.1
  done
  echo "never saw \"$1\"" >&2
  screen >&2
  return 1
}
start() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  while tmux -L "$sock" has-session 2>/dev/null; do sleep 0.1; done
  tmux -L "$sock" new-session -d -s bench -x 100 -y 30 "$@"
  sleep 0.3
}
server_pid() { tmux -L "$sock" display-message -p '#{pid}'; }
pane_pid() { tmux -L "$sock" list-panes -t bench -F '#{pane_pid}'; }

# flood NAME PID: starts the stream and reports once the marker is shown.
flood() {
  local p0 t0 s0 p1 t1 s1
  p0=$(snapshot "$2")
  s0=$(snapshot "$(server_pid)")
  t0=$(date +%s%N)
  touch "$work/go"
  local shown=0
  for _ in $(seq 1 6000); do
    screen | grep -q "END OF FLOOD" && shown=1 && break
    sleep 0.05
  done
  t1=$(date +%s%N)
  p1=$(snapshot "$2")
  s1=$(snapshot "$(server_pid)")
  rm -f "$work/go"
  [ $shown = 1 ] || { echo "$1: the end of the stream never showed" >&2; return 1; }
  awk -v name="$1" -v mb=$((mib << 20)) -v t=$((t1 - t0)) -v p=$((p1 - p0)) -v s=$((s1 - s0)) 'BEGIN {
    printf "%-28s %6.2f MB/s shown  %7.4f CPU s/MB  (terminal: %6.4f CPU s/MB)\n",
           name, mb / 1e6 / (t / 1e9), p / 1e9 / (mb / 1e6), s / 1e9 / (mb / 1e6) }'
}

echo "flood of $mib MiB, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

rm -rf "$work/demo"
"$build/vantrel-make-demo" "$work/demo" "127.0.0.1:$port" >/dev/null
start "cd $work/demo && env -u VANTREL_DEVICE TERM=xterm $build/vantrel /DIAL:DEMO"
wait_for "Terminal Mode" 1200
sleep 1
flood "vantrel, terminal window" "$(pane_pid)"

start "socat -u TCP:127.0.0.1:$port STDOUT"
sleep 1
flood "socat into the terminal" "$(pane_pid)"
