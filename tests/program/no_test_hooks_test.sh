#!/usr/bin/env bash
# Nothing of the tests is in the programs: no symbol defined under any testing/ folder of the platform
# (the test hooks, the headless window backend and its remote console, the ranges tests register), in
# the programs as built and in every file of an install. In a program they would be a way to drive or
# break it that no user asked for, and code that is never run. The programs' calls into the hooks are
# weak references that stay unresolved ("w" in nm), which is what they should be.
#
# Each program is checked four ways:
#   1. none of the global symbols that the testing libraries define (functions and data, not the weak
#      copies of inline functions and instantiations that any object may hold) is defined in it;
#   2. no symbol of it is placed by its own debugging information in a testing/ folder, whichever
#      library its object came from (this catches the inline functions of a testing/ header);
#   3. no name of the hooks' namespaces (testing::, faults::hook::, plat::bluetooth::Hooks);
#   4. no RADIOLET_HEADLESS_ variable is named in it, so none is read.
# A file of the install without a symbol table (stripped) gets 1 and 3 on its dynamic symbols, and 4;
# the line says so.
#
# Usage: no_test_hooks_test.sh SOURCE_DIR BUILD_DIR CMAKE LIBRARY... -- PROGRAM...
#   LIBRARY...: the testing libraries (archives, and objects linked as they are). Every source file of every testing/ folder of the
#   platform must be compiled into one of them, and nothing else may be (their debugging information
#   names each object's source), so that a testing library left out of the list fails the check.
#   PROGRAM...: the programs (and window modules) as built; the install is made from BUILD_DIR with
#   CMAKE into a temporary prefix, and each of these must be in it.
set -u
source_dir=$1
build_dir=$2
cmake=$3
shift 3
libraries=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  libraries+=("$1")
  shift
done
shift

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

# A path in a testing/ folder of the platform, as the debugging information gives it (absolute in a
# build tree).
testing_path='/platform/[^/]+/testing/'

# 1. What the testing libraries define; first, that they are all of testing/ and only that.
folders=$(cd "$source_dir" && find platform -type d -name testing | sort)
if [ -z "$folders" ] || [ ${#libraries[@]} = 0 ]; then
  echo "cannot tell: no testing/ folder under $source_dir/platform, or no testing library given"
  exit 1
fi
compiled=$(readelf --debug-dump=info --dwarf-depth=1 "${libraries[@]}" 2>/dev/null |
  awk '/DW_TAG_compile_unit/ { unit = 1; next }
       unit && /DW_AT_name/ { sub(/^[^:]*: (\([^)]*\): )?/, ""); print; unit = 0 }' | sort -u)
for folder in $folders; do
  for source in $(cd "$source_dir/$folder" && ls -- *.cpp *.c 2>/dev/null); do
    if ! printf '%s\n' "$compiled" | grep -qxF "$source_dir/$folder/$source"; then
      echo "cannot tell: $folder/$source is compiled into none of the testing libraries given"
      status=1
    fi
  done
done
others=$(printf '%s\n' "$compiled" | grep -vE "^$source_dir/platform/[^/]+/testing/[^/]+\$")
if [ -n "$others" ]; then
  echo "cannot tell: the testing libraries given hold other sources too:"
  printf '%s\n' "$others" | sed 's/^/  /'
  status=1
fi
nm --defined-only "${libraries[@]}" 2>/dev/null | awk '$2 ~ /^[TDBRGS]$/ { print $3 }' | sort -u >"$tmp/testing-symbols"
if [ ! -s "$tmp/testing-symbols" ]; then
  echo "cannot tell: the testing libraries define nothing"
  exit 1
fi
echo "$(wc -l <"$tmp/testing-symbols") symbols defined by the testing libraries of: $(echo $folders)"

# Reports what `found` lists (a line each) for `name` under `what`, the first ten of them; sets status
# when it is not empty.
report() {
  local name=$1 what=$2 found=$3 count
  if [ -z "$found" ]; then
    return 0
  fi
  count=$(printf '%s\n' "$found" | wc -l)
  echo "$name holds $what ($count):"
  printf '%s\n' "$found" | head -10 | cut -c1-200 | sed 's/^/  /'
  if [ "$count" -gt 10 ]; then
    echo "  ..."
  fi
  status=1
  return 1
}

# check FILE NAME TABLE: TABLE "" for the symbol table, -D for the dynamic symbols only.
check() {
  local file=$1 name=$2 table=$3 symbols placed named variables
  symbols=$(nm $table --defined-only "$file" 2>/dev/null | awk '{ print $NF }' | sort -u)
  if [ -z "$symbols" ]; then
    echo "cannot tell: $name has no symbols"
    status=1
    return
  fi
  local ok=0
  report "$name" "symbols the testing libraries define" \
    "$(printf '%s\n' "$symbols" | comm -12 - "$tmp/testing-symbols" | c++filt)" || ok=1
  if [ -z "$table" ]; then
    placed=$(nm -l --defined-only "$file" | awk -F'\t' -v testing="$testing_path" '
      $2 ~ testing { split($1, f, " "); sub(/.*\/platform\//, "platform/", $2); print f[3] "  (" $2 ")" }' | c++filt)
    report "$name" "code placed in a testing/ folder" "$placed" || ok=1
  fi
  named=$(printf '%s\n' "$symbols" | c++filt | grep -E 'plat::[a-z]+::testing::|::faults::hook::|plat::bluetooth::Hooks')
  report "$name" "test hooks" "$named" || ok=1
  variables=$(grep -a -o 'RADIOLET_HEADLESS_[A-Z_]*' "$file" | sort -u)
  report "$name" "the headless backend's variables" "$variables" || ok=1
  if [ $ok = 0 ]; then
    if [ -z "$table" ]; then
      echo "$name: nothing of the tests"
    else
      echo "$name: nothing of the tests in its dynamic symbols and strings (stripped: no symbol table)"
    fi
  fi
}

for program in "$@"; do
  check "$program" "$program" ""
done

# The same of everything an install puts in place.
prefix=$tmp/prefix
if ! "$cmake" --install "$build_dir" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  echo "cannot tell: the install failed:"
  sed 's/^/  /' "$tmp/install.log"
  exit 1
fi
installed=$(find "$prefix" -type f | sort)
for program in "$@"; do
  if ! printf '%s\n' "$installed" | grep -q "/$(basename "$program")\$"; then
    echo "cannot tell: $(basename "$program") is not in the install"
    status=1
  fi
done
for file in $installed; do
  if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" != '177ELF' ]; then
    continue
  fi
  if [ -n "$(nm "$file" 2>/dev/null | head -1)" ]; then
    check "$file" "installed ${file#"$prefix"/}" ""
  else
    check "$file" "installed ${file#"$prefix"/}" -D
  fi
done
exit $status
