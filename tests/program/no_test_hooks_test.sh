#!/bin/sh
# The test hooks (every area's Testing.h: failures to inject, observers, a backend swapped in) are linked
# into test binaries only. In a program they would be a way to make it fail that no user asked for, and
# code that is never run: none of them may be defined there. The programs' calls into the hooks are weak
# references that stay unresolved ("w" in nm), which is what they should be.
# Usage: no_test_hooks_test.sh PROGRAM...
status=0
for program in "$@"; do
  symbols=$(nm -C --defined-only "$program" 2>/dev/null) || symbols=""
  if [ -z "$symbols" ]; then
    echo "cannot tell: $program has no symbol table"
    status=1
    continue
  fi
  hooks=$(printf '%s\n' "$symbols" | grep -E 'plat::[a-z]+::testing::|::faults::hook::|plat::bluetooth::Hooks' || true)
  if [ -n "$hooks" ]; then
    echo "$program holds test hooks:"
    printf '%s\n' "$hooks" | sed 's/^/  /'
    status=1
  else
    echo "$program: no test hooks"
  fi
done
exit $status
