#!/bin/sh
# The program links the C++ run time in (app/CMakeLists.txt) because it uses a small part of it. A
# stream (std::cerr, an ostringstream) anywhere in its code would bring the whole of the run time's
# locale machinery with it, a megabyte more in every start: write such lines with fprintf instead.
# Usage: runtime_link_test.sh PROGRAM
program=$1
if ldd "$program" | grep -q 'libstdc++'; then
  echo "not linked in: $program loads libstdc++.so"
  exit 1
fi
symbols=$(nm -C "$program" 2>/dev/null) || symbols=""
if [ -z "$symbols" ]; then
  echo "cannot tell: $program has no symbol table"
  exit 1
fi
streams=$(printf '%s\n' "$symbols" | grep -c 'std::basic_ostream<char')
if [ "$streams" -ne 0 ]; then
  echo "$program holds $streams pieces of std::basic_ostream: some code of the program writes to a stream"
  exit 1
fi
echo "$program: C++ run time linked in, no streams"
