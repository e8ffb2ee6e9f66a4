#!/bin/sh
# Runs the program in a tmux pane as a user would from a shell: the terminal's mode is taken
# before and after it and its standard error kept; its process id and then its exit code are
# handed to the test through FIFOs the test reads. Usage: terminal_run.sh DIR PROGRAM [ARGS...]
dir=$1
shift
stty -a > "$dir/stty-before"
# A signal that dumps core leaves no file behind in the test's folder.
ulimit -c 0
# The process that writes its id becomes the program.
sh -c 'echo $$ > "$0/pid"; exec "$@"' "$dir" "$@" 2> "$dir/stderr"
code=$?
stty -a > "$dir/stty-after"
echo "$code" > "$dir/exit"
# Asked for (a FIFO "hold"), the pane is kept with the modes the program left: a line after the
# program's tells that the terminal has read all the program wrote, and the runner waits on the
# FIFO, which nobody writes, until the test ends the terminal.
if [ -p "$dir/hold" ]; then
  printf '\r\nterminal_run: ended\r\n'
  read -r _ < "$dir/hold"
fi
