#!/bin/sh
# The programs and the window backend modules take the system's libraries as shared objects: no
# static copy of libstdc++, libgcc or ncurses is linked in, so a fix to one of them reaches Radiolet
# with the library's own update. A copy shows as a strong definition, in the binary's own symbol
# table, of a symbol that the library exports. And no stream of the C++ run time is used: a
# std::cerr or an ostringstream brings the run time's locale machinery into every start.
# Usage: system_libraries_test.sh BINARY...
failed=0
# The linker's own symbols, which every object defines.
own='^(_init|_fini|_edata|_end|__bss_start|_IO_stdin_used)$'
exports() {
  path=$(ldconfig -p | awk -v name="$1" '$1 == name && /x86-64|64bit/ { print $NF; exit }')
  [ -n "$path" ] || path=$(ldconfig -p | awk -v name="$1" '$1 == name { print $NF; exit }')
  [ -n "$path" ] || { echo "cannot find the system's $1" >&2; exit 1; }
  nm -D --defined-only "$path" | awk '{ sub(/@.*/, "", $3); print $3 }' | sort -u
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for library in libstdc++.so.6 libgcc_s.so.1 libncursesw.so.6 libtinfo.so.6; do
  exports "$library" > "$tmp/$library" || exit 1
done
for binary in "$@"; do
  wrong=0
  if ! nm "$binary" > "$tmp/symbols" 2>/dev/null || [ ! -s "$tmp/symbols" ]; then
    echo "cannot tell: $binary has no symbol table"
    failed=1
    continue
  fi
  # Strong definitions only: an inline function or a template the code instantiates is a weak one.
  awk '$2 ~ /^[TDBR]$/ { print $3 }' "$tmp/symbols" | grep -Ev "$own" | sort -u > "$tmp/defined"
  for library in libstdc++.so.6 libgcc_s.so.1 libncursesw.so.6 libtinfo.so.6; do
    copies=$(comm -12 "$tmp/defined" "$tmp/$library")
    if [ -n "$copies" ]; then
      count=$(printf '%s\n' "$copies" | wc -l)
      echo "$binary: a static copy of $library, $count of its symbols defined inside, such as:"
      printf '%s\n' "$copies" | head -n 5 | sed 's/^/  /'
      wrong=1
    fi
    # A library whose symbols the binary uses is one it names in its dynamic section.
    used=$(nm -D --undefined-only "$binary" | awk '{ sub(/@.*/, "", $2); print $2 }' | sort -u |
      comm -12 - "$tmp/$library" | head -n 1)
    if [ -n "$used" ] && ! readelf -d "$binary" | grep -q "(NEEDED).*\[$library\]"; then
      echo "$binary: uses $used of $library without naming $library in its dynamic section"
      wrong=1
    fi
  done
  streams=$(nm -C "$binary" | grep -c 'std::basic_ostream<char')
  if [ "$streams" -ne 0 ]; then
    echo "$binary uses $streams pieces of std::basic_ostream: some code writes to a stream"
    wrong=1
  fi
  if [ "$wrong" -eq 0 ]; then
    echo "$binary: the system's libraries shared, no streams"
  fi
  [ "$wrong" -eq 0 ] || failed=1
done
exit $failed
