#!/bin/sh
# Runs the program in a tmux pane as a user would from a shell: the terminal's mode is taken
# before and after it, its standard error kept, and its exit code handed to the test through a
# FIFO the test reads. Usage: terminal_run.sh DIR PROGRAM [ARGS...]
dir=$1
shift
stty -a > "$dir/stty-before"
"$@" 2> "$dir/stderr"
code=$?
stty -a > "$dir/stty-after"
echo "$code" > "$dir/exit"
