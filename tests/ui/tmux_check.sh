#!/bin/sh
# Runs ui_demo in a detached tmux window and checks after each step that the terminal
# shows exactly the cells the kit composed (UI_DEMO_DUMP), including a resize.
# Usage: tests/ui/tmux_check.sh BUILD_DIR
set -eu
build=${1:?build folder}
dump=$(mktemp) cap=$(mktemp)
name=ui_check_$$
trap 'tmux kill-session -t $name 2>/dev/null; rm -f "$dump" "$cap"' EXIT
tmux new-session -d -s $name -x 100 -y 30 \
  "env UI_DEMO_DUMP=$dump VANTREL_DATA=$(dirname "$0")/../../data $build/ui_demo; sleep 5"
step() {
  sleep 0.5
  tmux capture-pane -p -t $name > "$cap"
  # capture-pane drops trailing blanks; compare without them.
  if sed 's/ *$//' "$dump" | diff -q - "$cap" > /dev/null; then
    echo "ok   $1"
  else
    echo "FAIL $1"; sed 's/ *$//' "$dump" | diff - "$cap" | head -10; exit 1
  fi
}
mouse() {  # xterm mouse report: button, column, row (0-based)
  s=$(printf '\033[M%b%b%b' "\\0$(printf %o $((32 + $1)))" "\\0$(printf %o $((33 + $2)))" \
      "\\0$(printf %o $((33 + $3)))")
  tmux send-keys -t $name -l "$s"
}
step "opening window"
grep -q "Vantrel Version 1.0 BETA" "$cap"
tmux send-keys -t $name Enter;            step "main menu"
tmux send-keys -t $name Enter;            step "sample controls"
mouse 0 52 17; mouse 3 52 17;                step "scroll bar arrow"
grep -q "Entry 2 " "$cap"
mouse 0 52 11; mouse 32 52 16; mouse 3 52 16; step "thumb drag"
grep -q "Entry 33" "$cap"
mouse 65 30 14;                              step "wheel"
tmux send-keys -t $name -l "vantrel";     step "upper-case field"
grep -q "VANTREL" "$cap"
tmux resize-window -t $name -x 120 -y 35; step "resize"
tmux resize-window -t $name -x 70 -y 20;  sleep 0.5
tmux capture-pane -p -t $name | grep -q "at least 80 x 25" && echo "ok   too small"
tmux resize-window -t $name -x 100 -y 30; step "back to size"
tmux send-keys -t $name M-c;              step "cancel by Alt hot key"
tmux send-keys -t $name M-q;              sleep 0.5
tmux capture-pane -p -t $name | grep -q "Main Menu" && { echo "FAIL quit"; exit 1; }
echo "ok   quit"
