#!/bin/sh
# Runs the program in a tmux pane as a user would from a shell: the terminal's mode is taken
# before and after it and its standard error kept; its process id and then its exit code are
# handed to the test through FIFOs the test reads. Usage: terminal_run.sh DIR PROGRAM [ARGS...]
dir=$1
shift
stty -a > "$dir/stty-before"
# The process that writes its id becomes the program.
sh -c 'echo $$ > "$0/pid"; exec "$@"' "$dir" "$@" 2> "$dir/stderr"
code=$?
stty -a > "$dir/stty-after"
echo "$code" > "$dir/exit"
