#!/usr/bin/env bash
# Records a program's output as a terminal test stream: NAME.bytes holds the
# bytes the program wrote to its 80x24 terminal (TERM=vt100), NAME.screen the
# rows a reference terminal (tmux, from Debian) showed at the end, and the
# cursor (column and row from 1).
#   wextn/tests/streams/record.sh pager     # runs pager.py beside this script
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=$1
work=$(mktemp -d)
trap 'tmux kill-session -t "stream-$name" 2>/dev/null || true; rm -rf "$work"' EXIT
export STREAM_DONE=$work/done
tmux new-session -d -s "stream-$name" -x 80 -y 24 -e STREAM_DONE="$STREAM_DONE" \
  "python3 '$here/recpty.py' '$work/out.bytes' python3 '$here/$name.py'; sleep 60"
for _ in $(seq 1 300); do [ -e "$STREAM_DONE" ] && break; sleep 0.1; done
[ -e "$STREAM_DONE" ] || { echo "$name did not finish" >&2; exit 1; }
sleep 0.5
cp "$work/out.bytes" "$here/$name.bytes"
{
  tmux capture-pane -p -t "stream-$name" | sed 's/ *$//'
  tmux display -p -t "stream-$name" 'cursor #{e|+:#{cursor_x},1} #{e|+:#{cursor_y},1}'
} > "$here/$name.screen"
